#pragma once
// The data file of a descriptor pack ("<name>.pelldata", magic "Pelpack1"): a self-describing
// binary database of typed items (sounds, waves, groups, banks, sets, configuration records,
// folders) with UIDs, parents to inherit from, and hashed name tables. DescriptorSheet loads one
// file into a compact form sorted by type and UID, answers UID and name lookups, and reads items
// into program structures through targets: a target names the fields it wants, reads each of them,
// and gives the values of its enumerations, so the program does not depend on the order or the
// presence of fields in the file.
#include <cstdint>

#include "pell_memory.h"

namespace pell {

// Results of the data layer.
constexpr std::int32_t kDescriptorNotLoaded = static_cast<std::int32_t>(0x80010000u);
constexpr std::int32_t kDescriptorNotFound = static_cast<std::int32_t>(0x80010001u);
// Also a sound member that is neither a wave nor a sound.
constexpr std::int32_t kDescriptorBadVersion = static_cast<std::int32_t>(0x80010002u);
constexpr std::int32_t kDescriptorBadMagic = static_cast<std::int32_t>(0x80010003u);
constexpr std::int32_t kDescriptorDamaged = static_cast<std::int32_t>(0x80010004u);
constexpr std::int32_t kDescriptorNoTarget = static_cast<std::int32_t>(0x80010005u);
constexpr std::int32_t kDescriptorNoPath = static_cast<std::int32_t>(0x80010006u);
constexpr std::int32_t kDescriptorNoMemory = static_cast<std::int32_t>(0x80010007u);
constexpr std::int32_t kDescriptorNoItem = static_cast<std::int32_t>(0x80010009u);
constexpr std::int32_t kDescriptorArrayTooSmall = static_cast<std::int32_t>(0x80010008u);
constexpr std::int32_t kDescriptorUnknownCodec = static_cast<std::int32_t>(0x8001000au);
constexpr std::int32_t kDescriptorNoRecord = static_cast<std::int32_t>(0x8001000bu);
constexpr std::int32_t kDescriptorNoMembers = static_cast<std::int32_t>(0x8001000cu);
constexpr std::int32_t kDescriptorNotNow = static_cast<std::int32_t>(0x8001000du);
constexpr std::int32_t kDescriptorArchiveAbove = static_cast<std::int32_t>(0x8001000eu);
constexpr std::int32_t kDescriptorNoArchive = static_cast<std::int32_t>(0x8001000fu);
constexpr std::int32_t kDescriptorNotInitialised = static_cast<std::int32_t>(0x80010010u);
constexpr std::int32_t kDescriptorNoSetupPack = static_cast<std::int32_t>(0x80010011u);
constexpr std::int32_t kDescriptorNoPackInfo = static_cast<std::int32_t>(0x80010012u);
constexpr std::int32_t kDescriptorSetupPackStays = static_cast<std::int32_t>(0x80010013u);
constexpr std::int32_t kDescriptorDeviceTooLow = static_cast<std::int32_t>(0x80010015u);

// Field kinds: how a value is encoded (and stepped over).
enum DescriptorKind : std::uint32_t {
  kKindFlag = 1,  // nothing
  kKindVarint = 2,
  kKindVarints = 3,  // varint count, varints
  kKindByte = 4,
  kKindBytes = 5,  // varint count, bytes
  kKindShort = 6,
  kKindShorts = 7,
  kKindWord = 8,  // 4 bytes
  kKindWords = 9,
  kKindLong = 10,  // 8 bytes
  kKindLongs = 11,
  kKindString = 12,  // NUL-terminated
  kKindStrings = 13,
  kKindNumber = 14,  // compact number
  kKindNumbers = 15,
  kKindBlob = 16,  // u32 length, bytes
};

struct DescriptorField {
  const char* name = "";
  std::uint32_t kind = 0;
  const char* kindName = "";
  std::uint32_t extraLength = 0;
  const std::uint8_t* extra = nullptr;
  // A "set_members" array link after loading: a varint count, then 4-byte UIDs.
  bool setMembers = false;
};

struct DescriptorType {
  const char* name = "";
  std::uint32_t fieldCount = 0;
  const DescriptorField* fields = nullptr;
  std::int32_t firstPosition = 0;
  std::int32_t itemCount = 0;
};

struct DescriptorNameTable {
  const char* name = "";
  std::uint32_t count = 0;
  std::uint32_t seed1 = 0;
  std::uint32_t seed2 = 0;
  const std::uint32_t* keys = nullptr;  // two hashes per entry, sorted
  std::int32_t* values = nullptr;       // positions after loading (-1: none)
};

// A (name, program value) pair of a target field's value table; the entry with no name ends the
// table and gives the default.
struct DescriptorValueName {
  const char* name;
  std::int32_t value;
};

// How one field of a type maps onto a target.
struct DescriptorFieldMapping {
  std::int32_t index = -1;  // the target field, or -1 when the target does not want it
  bool convertedLink = false;
  const std::int32_t* values = nullptr;  // enumerations: the program value of each file name
  std::uint32_t valueCount = 0;
  std::int32_t defaultValue = 0;
};

// A bounded reading position inside an item's value. Reads past the end give zeros and mark the
// cursor failed; nothing outside the bytes is read.
class DescriptorCursor {
 public:
  DescriptorCursor(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}

  std::uint32_t ReadVarint();
  std::uint8_t ReadU8();
  std::uint16_t ReadU16();
  std::uint32_t ReadU32();
  std::uint64_t ReadU64();
  // The NUL-terminated text at the cursor (empty when unterminated).
  const char* ReadString();
  // A compact number as a float, and as an integer.
  float ReadFloat();
  std::int32_t ReadInteger();
  // An enumeration index through the mapping's program values (its default beyond them).
  std::int32_t ReadEnum(const DescriptorFieldMapping& entry);
  // A link: a position when the mapping says the link was converted, else a UID.
  std::int32_t ReadLink(const DescriptorFieldMapping& entry);
  // Steps over one value of the kind; false when it does not fit (or the kind is unknown).
  bool Skip(const DescriptorField& field);
  bool Skip(std::uint32_t kind, bool setMembers = false);
  // Steps over n bytes; false when they do not fit.
  bool Advance(std::size_t n);

  const std::uint8_t* Position() const { return at_; }
  const std::uint8_t* End() const { return end_; }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return at_ >= end_; }

 private:
  bool Take(std::size_t n);

  const std::uint8_t* at_;
  const std::uint8_t* end_;
  bool failed_ = false;
};

// Reads one field whose value starts at the cursor into the destination structure.
using DescriptorTargetReader = void (*)(DescriptorCursor& cursor, void* destination, const DescriptorField& field,
                                        const DescriptorFieldMapping& entry);

// A program-side view of items. A list of targets ends with an entry without a reader.
struct DescriptorTarget {
  DescriptorTargetReader reader = nullptr;
  // The field names it wants; none: every field whose name starts with '#'.
  const char* const* fields = nullptr;
  std::size_t fieldCount = 0;
  // Per wanted field, its value table or null.
  const DescriptorValueName* const* valueTables = nullptr;
};

struct DescriptorMapping {
  DescriptorTargetReader reader = nullptr;
  PellArray<DescriptorFieldMapping> entries;  // one per field of the type
  PellArray<std::int32_t> values;             // the enumerations' program values
};

// What ReadItem needs of an item and a target.
struct DescriptorItemData {
  const DescriptorType* type = nullptr;
  std::int32_t parent = -1;
  const std::uint8_t* bitmap = nullptr;
  DescriptorCursor fields{nullptr, nullptr};
  const DescriptorMapping* mapping = nullptr;
};

class DescriptorSheet {
 public:
  // `targets` is the descriptor layer's target list (ended by an entry without a reader); it must
  // outlive the sheet.
  explicit DescriptorSheet(const DescriptorTarget* targets = nullptr);
  ~DescriptorSheet();
  DescriptorSheet(const DescriptorSheet&) = delete;
  DescriptorSheet& operator=(const DescriptorSheet&) = delete;

  // Reads the file through the engine's file system: 0, or the data layer's code. Every offset,
  // size and count is checked against the file; a damaged file gives kDescriptorDamaged and leaves
  // the sheet empty.
  std::int32_t Load(const char* path);
  // The same over bytes in memory.
  std::int32_t LoadBytes(const std::uint8_t* bytes, std::size_t size);

  // The item's fields and the mapping of its type onto the target; false when there is no such
  // item, or the mapping cannot be built.
  bool GetTargetData(std::int32_t position, std::int32_t target, DescriptorItemData& data);
  // 0; kDescriptorNoItem; kDescriptorNoTarget when the mapping cannot be built.
  std::int32_t ReadItem(std::int32_t position, void* destination, std::int32_t target);

  const DescriptorNameTable* FindNameTable(const char* name) const;
  std::int32_t FindPosition(const DescriptorNameTable* table, const char* name) const;
  // The same for a name whose two hashes under the table's seeds are known.
  std::int32_t FindPositionByHash(const DescriptorNameTable* table, std::uint32_t h1, std::uint32_t h2) const;
  const DescriptorType* FindType(const char* name) const;
  std::int32_t GetTypeIndex(const DescriptorType* type) const;
  const DescriptorType* GetItemType(std::int32_t position) const;
  std::int32_t GetItemParent(std::int32_t position) const;
  std::int32_t GetUid(std::int32_t position) const;
  std::int32_t GetPosition(std::int32_t uid, const DescriptorType* type) const;
  std::int32_t GetItemCount() const { return static_cast<std::int32_t>(uids_.Size()); }
  std::uintptr_t GetSlot(std::int32_t position) const;
  void SetSlot(std::int32_t position, std::uintptr_t value);
  std::size_t GetTypeCount() const { return types_.Size(); }
  const DescriptorType& GetTypeAt(std::size_t i) const { return types_[i]; }

 private:
  void Clear();
  // Position of the item record, or null.
  const std::uint8_t* Record(std::int32_t position, const std::uint8_t** end) const;
  std::int32_t BuildMapping(std::size_t target, std::size_t type, DescriptorMapping** out);

  const DescriptorTarget* targets_;
  std::size_t targetCount_ = 0;
  PellArray<std::uint8_t> nameBlock_;
  PellArray<std::uint8_t> keyBlock_;
  PellArray<std::uint8_t> schemaBlock_;
  PellArray<std::uint8_t> items_;     // compact records
  PellArray<std::uint32_t> offsets_;  // per position, and one past the last
  PellArray<std::int32_t> uids_;      // per position
  PellArray<DescriptorType> types_;
  PellArray<DescriptorField> fields_;
  PellArray<DescriptorNameTable> tables_;
  PellArray<std::uintptr_t> slots_;
  PellArray<DescriptorMapping*> cache_;  // target x type
};

}  // namespace pell
