#pragma once
// RecordDB: an in-memory tree of named, typed records, the store of everything the game keeps
// between runs (settings, save game, local settings, inbox messages). Lists and sub-objects are
// nested trees held by tree records. Each tree is loaded and saved whole through its storage
// object, as one file in the Documents folder (RecordStorage.h gives the file layouts).
//
//   RecordDB settings;
//   settings.name = "settings";
//   settings.GetOrAdd("MusicVolume", RecordDB::Record::Float(1.0f));
//   settings.Set("video/quality", RecordDB::Record::Int32(2));  // creates the tree "video"
//   settings.GetStorage().Save(settings);
//
// Names and path components compare without regard to ASCII case; a record keeps the spelling it
// was created with. A reference to a record stays valid until that record is removed or its tree is
// cleared or destroyed, however many records are added meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/KivString.h"
#include "core/Memory.h"
#include "mirel/Path.h"

namespace kiv {
class IStream;
class IWritableStream;
namespace scene {
class CheckedReader;
}
}  // namespace kiv
namespace pugi {
class xml_node;
}
class RecordStorage;

class RecordDB {
 public:
  // Record type codes. Codes above kTree are kept as read, with no value.
  enum Type : std::uint32_t {
    kNone = 0,
    kBool = 1,
    kInt64 = 2,
    kInt32 = 3,
    kFloat = 4,
    kDouble = 5,
    kString = 6,
    kBinary = 7,
    kTree = 8,
  };
  // Storage types: how the tree's file is laid out.
  enum StorageType : std::uint32_t {
    kStorageUnset = 0,  // the first save writes binary; the first load takes the file's layout
    kStorageBinary = 1,
    kStorageXml = 2,
  };
  // Cipher modes of the binary layout.
  enum CipherMode : std::uint32_t {
    kCipherNone = 0,
    kCipherXtea = 1,
  };
  // The deepest nesting of tree records that a file may bring.
  static constexpr int kMaxDepth = 256;

  // The value of one record. Only the member of its type carries a value. Copying copies the
  // scalar, bytes and text and shares the nested tree.
  class Record {
   public:
    Record() = default;
    // A binary record holding a copy of the buffer's bytes.
    explicit Record(const kiv::Buffer& bytes);
    Record(const Record& other);
    Record& operator=(const Record& other);
    Record(Record&& other) noexcept;
    Record& operator=(Record&& other) noexcept;
    ~Record() = default;

    static Record Bool(bool value);
    static Record Int32(std::int32_t value);
    static Record Int64(std::int64_t value);
    static Record Float(float value);
    static Record Double(double value);
    static Record String(std::string text);
    static Record Binary(const void* bytes, std::uint64_t size);
    static Record Tree(std::shared_ptr<RecordDB> tree);
    // A record of any type code with no value (what files bring for codes without one).
    static Record Typed(std::uint32_t type);

    // The text of a string record interned (the empty text gives the null handle); for any other
    // type the default.
    kiv::String GetString(const kiv::String& defaultValue) const;

    // The scalar as each type holds it; callers check the type first.
    bool AsBool() const;
    std::int32_t AsInt32() const;
    std::int64_t AsInt64() const;
    float AsFloat() const;
    double AsDouble() const;
    // Write the scalar in place (the type stays; a record kept by reference is updated this way).
    void SetBool(bool value);
    void SetInt32(std::int32_t value);
    void SetInt64(std::int64_t value);
    void SetFloat(float value);
    void SetDouble(double value);

    std::uint32_t type = kNone;
    std::uint8_t scalar[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    kiv::Buffer bytes;
    std::shared_ptr<RecordDB> tree;
    std::string text;

   private:
    void CopyValue(const Record& other);
  };

  using Records = std::unordered_map<kiv::String, Record>;

  // An empty tree: storage type unset, no redundancy, plain, the Documents folder, file storage.
  RecordDB();
  // Releases the records (a nested tree lives on while another copy of its record holds it). It
  // does not save.
  ~RecordDB();
  RecordDB(const RecordDB&) = delete;
  RecordDB& operator=(const RecordDB&) = delete;

  // The record at the path, or an empty record (type kNone) of the tree where the search stopped:
  // a missing component, an intermediate record that is not a tree, or an empty path.
  Record& Find(const mirel::Path& path);
  const Record& Find(const mirel::Path& path) const;
  Record& Find(const kiv::String& path);
  const Record& Find(const kiv::String& path) const;
  // Whether Find would find a record.
  bool Exists(const mirel::Path& path) const;
  bool Exists(const kiv::String& path) const;
  // Stores a copy of record at the path and returns the stored record. An existing record of the
  // same type takes the value; one of another type is left alone (an empty record is returned), as
  // it is when an intermediate record is not a tree. Missing intermediate trees are created. An
  // empty path stores nothing.
  Record& Set(const mirel::Path& path, const Record& record);
  Record& Set(const kiv::String& path, const Record& record);
  // The record at the path whatever its type; the default is added there when nothing is there.
  Record& GetOrAdd(const mirel::Path& path, const Record& defaultRecord);
  Record& GetOrAdd(const kiv::String& path, const Record& defaultRecord);
  // Removes the one record the path names; false when there is none (or the path is empty).
  bool Remove(const mirel::Path& path);
  bool Remove(const kiv::String& path);
  // Removes every record of this tree; nested trees that other copies hold are not touched.
  void Clear();

  const Records& GetRecords() const { return records_; }
  RecordStorage& GetStorage() { return *storage_; }
  // The directory followed by the name.
  kiv::String GetFullPath() const;

  // Stores the layout; the XML layout with a redundancy count is refused with an error line and
  // the binary layout kept.
  void SetStorageType(std::uint32_t type);
  // Empties the tree and reads it from the stream in its layout (binary or XML, see
  // RecordStorage.h); false when the stream is empty, the layout is refused or the data is damaged
  // (what was read before the damage stays).
  bool Load(kiv::IStream& stream);
  // Writes the tree to the stream in its layout (an unset layout becomes binary).
  void Save(kiv::IWritableStream& stream);

  // Storage settings, set by the owner before loading or saving.
  kiv::String name;
  kiv::String directory;
  std::uint32_t storageType = kStorageUnset;
  std::uint32_t redundancyCount = 0;
  std::uint32_t cipherMode = kCipherNone;
  kiv::String cipherKey;

 private:
  // The tree that holds the record the path's last component names (null when an intermediate
  // record is missing or is not a tree), and the tree where the walk stopped.
  const RecordDB* Walk(const mirel::Path& path, const RecordDB*& stoppedAt) const;
  Record& Empty() const;
  // One component of a path: a record of this tree.
  Record& SetHere(const kiv::String& key, const Record& record);

  bool LoadBody(kiv::IStream& stream);
  bool LoadBinary(kiv::scene::CheckedReader& reader, int depth);
  bool LoadXml(const pugi::xml_node& element, int depth);
  void SaveBinary(kiv::IWritableStream& stream);
  void SaveXml(pugi::xml_node& element);
  // The sum the size field of a tree record announces.
  std::uint32_t TreeSizeField() const;

  Records records_;
  mutable Record empty_;
  std::unique_ptr<RecordStorage> storage_;
};
