/*
 * Builds and copies the values of an in-memory tree of named, typed records, and finds, stores and
 * removes records by path. Calls that take text parse it first and pass the path on to the form
 * that does the work. Lookup and removal share one walk down to the tree holding the last
 * component, while storing and adding recurse one component at a time. A find or store that misses
 * returns a scratch record owned by a tree, so callers check the type of what they get. File work
 * is left to the storage object that each tree creates with itself.
 */
#include "mirel/RecordDB.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "ios/PlatformQueries.h"
#include "mirel/RecordStorage.h"

namespace {

mirel::Path ParsePath(const kiv::String& text) {
  mirel::Path path;
  path.Parse(text.CStr(), text.Length());
  return path;
}

template <class T>
T ReadScalar(const std::uint8_t (&scalar)[8]) {
  // The scalar is a plain byte array, so it is copied out with memcpy rather than cast: that needs
  // no alignment and breaks no aliasing rule. T may be at most 8 bytes.
  T value;
  std::memcpy(&value, scalar, sizeof value);
  return value;
}

template <class T>
void WriteScalar(std::uint8_t (&scalar)[8], T value) {
  // Zeroing first keeps bytes of an earlier, wider value from surviving: a 4-byte write over an
  // 8-byte value leaves bytes 4 to 7 zero.
  std::memset(scalar, 0, sizeof scalar);
  std::memcpy(scalar, &value, sizeof value);
}

void SwapBuffers(kiv::Buffer& a, kiv::Buffer& b) {
  // The three fields must change hands together, or a size or capacity would describe the other
  // buffer's block.
  std::swap(a.data, b.data);
  std::swap(a.size, b.size);
  std::swap(a.capacity, b.capacity);
}

template <class T>
RecordDB::Record ScalarRecord(std::uint32_t type, T value) {
  RecordDB::Record record;
  record.type = type;
  WriteScalar(record.scalar, value);
  return record;
}

}  // namespace

// --- Record ------------------------------------------------------------------------------------

RecordDB::Record::Record(const kiv::Buffer& source) : type(kBinary) {
  if (source.size) bytes.Append(source.data, source.size);
}

RecordDB::Record::Record(const Record& other) : type(other.type) { CopyValue(other); }

RecordDB::Record& RecordDB::Record::operator=(const Record& other) {
  // Needed for correctness, not only speed: CopyValue sets bytes.size to 0 before it reads the
  // source's size, so a self-copy would lose the bytes.
  if (this != &other) {
    type = other.type;
    CopyValue(other);
  }
  return *this;
}

// The source keeps its type and scalar but gives up its tree, so a moved-from tree record has a
// null tree and must be assigned again before it is used as one.
RecordDB::Record::Record(Record&& other) noexcept
    : type(other.type), tree(std::move(other.tree)), text(std::move(other.text)) {
  std::memcpy(scalar, other.scalar, sizeof scalar);
  SwapBuffers(bytes, other.bytes);
}

RecordDB::Record& RecordDB::Record::operator=(Record&& other) noexcept {
  if (this != &other) {
    type = other.type;
    std::memcpy(scalar, other.scalar, sizeof scalar);
    SwapBuffers(bytes, other.bytes);  // other frees what this held
    tree = std::move(other.tree);
    text = std::move(other.text);
  }
  return *this;
}

void RecordDB::Record::CopyValue(const Record& other) {
  std::memcpy(scalar, other.scalar, sizeof scalar);
  // Resetting only the size lets the allocated block be used again; an empty source then leaves
  // this buffer empty too. The type is not set here, both callers copy it themselves.
  bytes.size = 0;
  if (other.bytes.size) bytes.Append(other.bytes.data, other.bytes.size);
  tree = other.tree;
  text = other.text;
}

// A bool is held as a 32-bit 1 or 0, so it fills the same four bytes as an Int32 and the file code
// can treat the two alike.
RecordDB::Record RecordDB::Record::Bool(bool value) { return ScalarRecord<std::uint32_t>(kBool, value ? 1u : 0u); }
RecordDB::Record RecordDB::Record::Int32(std::int32_t value) { return ScalarRecord(kInt32, value); }
RecordDB::Record RecordDB::Record::Int64(std::int64_t value) { return ScalarRecord(kInt64, value); }
RecordDB::Record RecordDB::Record::Float(float value) { return ScalarRecord(kFloat, value); }
RecordDB::Record RecordDB::Record::Double(double value) { return ScalarRecord(kDouble, value); }

RecordDB::Record RecordDB::Record::String(std::string value) {
  Record record;
  record.type = kString;
  record.text = std::move(value);
  return record;
}

RecordDB::Record RecordDB::Record::Binary(const void* data, std::uint64_t size) {
  Record record;
  record.type = kBinary;
  if (size) record.bytes.Append(data, size);
  return record;
}

RecordDB::Record RecordDB::Record::Tree(std::shared_ptr<RecordDB> value) {
  Record record;
  record.type = kTree;
  // A null argument becomes a new empty tree, because the size and save code follows the pointer
  // of a tree record without testing it.
  record.tree = value ? std::move(value) : std::make_shared<RecordDB>();
  return record;
}

RecordDB::Record RecordDB::Record::Typed(std::uint32_t code) {
  // A tree code still gets a real, empty tree, which keeps the rule that Tree() sets up.
  if (code == kTree) return Tree(nullptr);
  Record record;
  record.type = code;
  return record;
}

kiv::String RecordDB::Record::GetString(const kiv::String& defaultValue) const {
  if (type != kString) return defaultValue;
  return kiv::String(std::string_view(text));
}

bool RecordDB::Record::AsBool() const { return ReadScalar<std::uint32_t>(scalar) != 0; }
std::int32_t RecordDB::Record::AsInt32() const { return ReadScalar<std::int32_t>(scalar); }
std::int64_t RecordDB::Record::AsInt64() const { return ReadScalar<std::int64_t>(scalar); }
float RecordDB::Record::AsFloat() const { return ReadScalar<float>(scalar); }
double RecordDB::Record::AsDouble() const { return ReadScalar<double>(scalar); }
void RecordDB::Record::SetBool(bool value) { WriteScalar<std::uint32_t>(scalar, value ? 1u : 0u); }
void RecordDB::Record::SetInt32(std::int32_t value) { WriteScalar(scalar, value); }
void RecordDB::Record::SetInt64(std::int64_t value) { WriteScalar(scalar, value); }
void RecordDB::Record::SetFloat(float value) { WriteScalar(scalar, value); }
void RecordDB::Record::SetDouble(double value) { WriteScalar(scalar, value); }

// --- Tree --------------------------------------------------------------------------------------

RecordDB::RecordDB() : directory(ios::GetDocumentsDirectory()), storage_(std::make_unique<RecordFileStorage>()) {}

// Defined here because the header only forward-declares RecordStorage, and destroying the
// unique_ptr needs the complete type.
RecordDB::~RecordDB() = default;

// Each tree has one such record, so a reference from an earlier miss is reset by the next miss on
// the same tree. Even const lookups write to it, so threads sharing a tree need a lock around
// them.
RecordDB::Record& RecordDB::Empty() const {
  // Handed out by reference: whatever a caller wrote into it last time is forgotten.
  empty_ = Record();
  return empty_;
}

kiv::String RecordDB::GetFullPath() const {
  kiv::String path = directory;
  // No separator is added between the two parts, so the directory has to end with one.
  path.Append(name);
  return path;
}

const RecordDB* RecordDB::Walk(const mirel::Path& path, const RecordDB*& stoppedAt) const {
  const StringArray& c = path.components;
  const RecordDB* tree = this;
  stoppedAt = this;
  // Writing k + 1 < Count() avoids an unsigned wrap on an empty path. For a/b/c the loop enters a
  // and then b and returns tree b; if b is missing, it returns null with stoppedAt at a.
  for (std::uint32_t k = 0; k + 1 < c.Count(); ++k) {
    const auto it = tree->records_.find(c[k]);
    if (it == tree->records_.end() || it->second.type != kTree || !it->second.tree) return nullptr;
    tree = it->second.tree.get();
    stoppedAt = tree;
  }
  return tree;
}

const RecordDB::Record& RecordDB::Find(const mirel::Path& path) const {
  if (path.components.Empty()) return Empty();
  const RecordDB* stopped = nullptr;
  const RecordDB* holder = Walk(path, stopped);
  if (!holder) return stopped->Empty();
  const auto it = holder->records_.find(path.components[path.components.Count() - 1]);
  return it == holder->records_.end() ? holder->Empty() : it->second;
}

RecordDB::Record& RecordDB::Find(const mirel::Path& path) {
  // The cast is sound because this overload runs only on a non-const tree, whose records are not
  // const either.
  return const_cast<Record&>(static_cast<const RecordDB*>(this)->Find(path));
}

const RecordDB::Record& RecordDB::Find(const kiv::String& path) const { return Find(ParsePath(path)); }
RecordDB::Record& RecordDB::Find(const kiv::String& path) { return Find(ParsePath(path)); }

bool RecordDB::Exists(const mirel::Path& path) const {
  if (path.components.Empty()) return false;
  const RecordDB* stopped = nullptr;
  const RecordDB* holder = Walk(path, stopped);
  return holder && holder->records_.count(path.components[path.components.Count() - 1]) != 0;
}

bool RecordDB::Exists(const kiv::String& path) const { return Exists(ParsePath(path)); }

RecordDB::Record& RecordDB::SetHere(const kiv::String& key, const Record& record) {
  const auto it = records_.find(key);
  if (it == records_.end()) return records_.emplace(key, record).first->second;
  // A record's type is fixed once stored: to change it, remove the record first. The caller sees a
  // refusal as a record of type kNone.
  if (it->second.type != record.type) return Empty();
  it->second = record;
  return it->second;
}

RecordDB::Record& RecordDB::Set(const mirel::Path& path, const Record& record) {
  const StringArray& c = path.components;
  if (c.Empty()) return Empty();
  if (c.Count() == 1) return SetHere(c[0], record);
  auto it = records_.find(c[0]);
  if (it == records_.end()) it = records_.emplace(c[0], Record::Tree(nullptr)).first;
  Record& first = it->second;
  if (first.type != kTree || !first.tree) return Empty();
  // Each call deals with the first component and hands on the rest: a/b/c is stored as b/c in tree
  // a, then as c in tree b.
  return first.tree->Set(StringArray::Slice(path, 1, 0), record);
}

RecordDB::Record& RecordDB::Set(const kiv::String& path, const Record& record) { return Set(ParsePath(path), record); }

RecordDB::Record& RecordDB::GetOrAdd(const mirel::Path& path, const Record& defaultRecord) {
  const StringArray& c = path.components;
  if (c.Empty()) return Empty();
  const auto it = records_.find(c[0]);
  if (c.Count() == 1) return it != records_.end() ? it->second : SetHere(c[0], defaultRecord);
  // With the first component missing nothing below it can exist, so Set creates the whole chain
  // and stores the default at its end.
  if (it == records_.end()) return Set(path, defaultRecord);
  if (it->second.type != kTree || !it->second.tree) return Empty();
  return it->second.tree->GetOrAdd(StringArray::Slice(path, 1, 0), defaultRecord);
}

RecordDB::Record& RecordDB::GetOrAdd(const kiv::String& path, const Record& defaultRecord) {
  return GetOrAdd(ParsePath(path), defaultRecord);
}

bool RecordDB::Remove(const mirel::Path& path) {
  if (path.components.Empty()) return false;
  const RecordDB* stopped = nullptr;
  RecordDB* holder = const_cast<RecordDB*>(Walk(path, stopped));
  // Only the last component's record goes; the trees leading to it stay, even when this empties
  // them.
  return holder && holder->records_.erase(path.components[path.components.Count() - 1]) != 0;
}

bool RecordDB::Remove(const kiv::String& path) { return Remove(ParsePath(path)); }

void RecordDB::Clear() { records_.clear(); }
