/*
 * Gives typed access to the records of a tree and packs lists and numbers into binary records. The
 * lookups check the stored type and return a fallback on a mismatch, without converting. Writer
 * appends values with the low byte first, and Reader takes them back in the same order, checking
 * the bytes left before each access. A Reader method returns false when the data runs short, and
 * callers are expected to stop there.
 */
#include "Profile/ProfileRecordIO.h"

#include <cstring>

#include "core/Log.h"

namespace profile_records {

// Returns a reference, so a caller can change the limit for the whole process; Reader::Count
// consults it on each call.
std::uint32_t& MaxListEntries() {
  static std::uint32_t limit = 4096;
  return limit;
}

namespace {
const RecordDB::Record& Find(const RecordDB& tree, const char* key) { return tree.Find(kiv::String(key)); }
}  // namespace

// Only an exact kInt32 record counts: a number stored as kInt64 under the key gives the fallback,
// just as a missing one does.
std::int32_t Int32(const RecordDB& tree, const char* key, std::int32_t fallback) {
  const RecordDB::Record& record = Find(tree, key);
  return record.type == RecordDB::kInt32 ? record.AsInt32() : fallback;
}

std::int64_t Int64(const RecordDB& tree, const char* key, std::int64_t fallback) {
  const RecordDB::Record& record = Find(tree, key);
  return record.type == RecordDB::kInt64 ? record.AsInt64() : fallback;
}

bool IsTrue(const RecordDB& tree, const char* key) {
  const RecordDB::Record& record = Find(tree, key);
  return record.type == RecordDB::kBool && record.AsBool();
}

// The counterpart of IsTrue for flags that default to on: a missing or mistyped record answers
// true here and false there.
bool IsNotFalse(const RecordDB& tree, const char* key) {
  const RecordDB::Record& record = Find(tree, key);
  return !(record.type == RecordDB::kBool && !record.AsBool());
}

std::string Text(const RecordDB& tree, const char* key) {
  const RecordDB::Record& record = Find(tree, key);
  return record.type == RecordDB::kString ? record.text : std::string();
}

bool Exists(const RecordDB& tree, const char* key) { return tree.Exists(kiv::String(key)); }

// The present flag tells an empty binary record from a missing one, as both have size 0. The data
// pointer refers to the record's own bytes, so it must not be used after the record is changed or
// removed.
Bytes Binary(const RecordDB& tree, const char* key) {
  const RecordDB::Record& record = Find(tree, key);
  Bytes bytes;
  if (record.type != RecordDB::kBinary) return bytes;
  bytes.present = true;
  bytes.data = record.bytes.data;
  bytes.size = record.bytes.data ? static_cast<std::size_t>(record.bytes.size) : 0;
  return bytes;
}

// The tree stays owned by its record; the pointer is valid only as long as that record is.
const RecordDB* Tree(const RecordDB& tree, const char* key) {
  const RecordDB::Record& record = Find(tree, key);
  return record.type == RecordDB::kTree ? record.tree.get() : nullptr;
}

// Removed first so that a record of another type under the key cannot keep Set from replacing it.
void Put(RecordDB& tree, const char* key, const RecordDB::Record& record) {
  const kiv::String name(key);
  tree.Remove(name);
  tree.Set(name, record);
}

// Low byte first: 0x1234 is stored as 34 12.
void Writer::U16(std::uint16_t value) {
  U8(static_cast<std::uint8_t>(value));
  U8(static_cast<std::uint8_t>(value >> 8));
}

void Writer::I32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(bits >> shift));
}

void Writer::I64(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) U8(static_cast<std::uint8_t>(bits >> shift));
}

// Copies the bit pattern, so the exact float comes back, with no rounding through text or
// integers.
void Writer::F32(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  U32(bits);
}

// The length prefix has 16 bits, so a longer text is cut to 65535 bytes; prefix and bytes use the
// same clipped length and stay in step.
void Writer::Text(std::string_view text) {
  const auto length = static_cast<std::uint16_t>(text.size() > 0xffff ? 0xffff : text.size());
  U16(length);
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + length);
}

void Writer::TextList(const std::vector<kiv::String>& texts) {
  I32(static_cast<std::int32_t>(texts.size()));
  for (const kiv::String& text : texts) Text(text.View());
}

void Writer::Int32List(const std::vector<std::int32_t>& values) {
  I32(static_cast<std::int32_t>(values.size()));
  for (std::int32_t value : values) I32(value);
}

// Returns false so that callers can fail in one statement, and logs once per reader however many
// reads fail.
bool Reader::Damaged() {
  if (!logged_) {
    logged_ = true;
    KIV_LOG(kiv::kLogWarning, "[Profile] the record '%s' is damaged; what it lacks keeps its default", name_);
  }
  return false;
}

bool Reader::U8(std::uint8_t& value) {
  if (Left() < 1) return Damaged();
  value = data_[position_++];
  return true;
}

bool Reader::U16(std::uint16_t& value) {
  if (Left() < 2) return Damaged();
  value = static_cast<std::uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
  position_ += 2;
  return true;
}

bool Reader::I32(std::int32_t& value) {
  if (Left() < 4) return Damaged();
  std::uint32_t bits = 0;
  // Starts at the highest byte and shifts it up: 78 56 34 12 gives 0x12345678.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | data_[position_ + static_cast<std::size_t>(i)];
  position_ += 4;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool Reader::I64(std::int64_t& value) {
  if (Left() < 8) return Damaged();
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | data_[position_ + static_cast<std::size_t>(i)];
  position_ += 8;
  value = static_cast<std::int64_t>(bits);
  return true;
}

bool Reader::F32(float& value) {
  std::int32_t bits = 0;
  if (!I32(bits)) return false;
  std::memcpy(&value, &bits, 4);
  return true;
}

bool Reader::Text(std::string& text) {
  std::uint16_t length = 0;
  if (!U16(length)) return false;
  if (Left() < length) return Damaged();
  text.assign(reinterpret_cast<const char*>(data_ + position_), length);
  position_ += length;
  return true;
}

// Checks a stored count before any memory is reserved for it. Dividing the bytes left avoids the
// overflow a multiplication could have: with 20 bytes left and 4 per entry, 5 entries pass and 6
// are damage. A count that fits but exceeds the limit is cut to it and still succeeds.
bool Reader::Count(std::int64_t stored, std::size_t minEntryBytes, std::uint32_t& count) {
  count = 0;
  if (stored < 0) return Damaged();
  const std::uint64_t wanted = static_cast<std::uint64_t>(stored);
  if (minEntryBytes != 0 && wanted > Left() / minEntryBytes) return Damaged();
  if (wanted > MaxListEntries()) {
    KIV_LOG(kiv::kLogWarning, "[Profile] the record '%s' holds %llu entries; the first %u are kept", name_,
            static_cast<unsigned long long>(wanted), MaxListEntries());
    count = MaxListEntries();
    return true;
  }
  count = static_cast<std::uint32_t>(wanted);
  return true;
}

bool Reader::TextList(std::vector<kiv::String>& texts) {
  std::int32_t stored = 0;
  std::uint32_t count = 0;
  // Two bytes is the least an entry can take: the length prefix of an empty text.
  if (!I32(stored) || !Count(stored, 2, count)) return false;
  texts.reserve(count);
  std::string text;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!Text(text)) return false;
    texts.emplace_back(text);
  }
  return true;
}

// Appends to the caller's list, and entries read before a failure stay in it.
bool Reader::Int32List(std::vector<std::int32_t>& values) {
  std::int32_t stored = 0;
  std::uint32_t count = 0;
  if (!I32(stored) || !Count(stored, 4, count)) return false;
  values.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t value = 0;
    if (!I32(value)) return false;
    values.push_back(value);
  }
  return true;
}

}  // namespace profile_records
