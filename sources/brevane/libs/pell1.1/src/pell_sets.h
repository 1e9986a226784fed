#pragma once
// Sets: named lists of item UIDs that a descriptor pack's sound designer groups together. When a
// pack loads, each of its "set" items is read into a description and registered under its name,
// tagged with the UID of the pack's own item; a later set of the same name replaces the earlier.
// Nothing of the engine reads the registry back: it only records what the packs declared.
#include <cstdint>

#include "pell_descriptor_sheet.h"
#include "pell_memory.h"

namespace pell {

// What a "set" item gives: its label (text inside the sheet) and its members (allocated by the
// reader; ReleaseSetDescription frees them).
struct SetDescription {
  const char* name = nullptr;
  std::int32_t memberCount = 0;
  std::int32_t* memberUids = nullptr;
};
void ReleaseSetDescription(SetDescription& description);

// The target fields a set is read through, and the reader (a set labelled "sets", in any case,
// has no members whatever its list holds).
extern const char* const kSetTargetFields[2];
void ReadSetField(DescriptorCursor& cursor, void* destination, const DescriptorField& field,
                  const DescriptorFieldMapping& entry);

class Set : public PellAllocated {
 public:
  // Copies the members (none for a count of 0 or less, or when memory runs out: the count is then 0).
  Set(std::int32_t count, const std::int32_t* members, std::int32_t packUid);
  virtual ~Set();
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  std::int32_t Count() const { return count_; }
  const std::int32_t* Members() const { return members_; }
  std::int32_t PackUid() const { return packUid_; }

 private:
  std::int32_t count_;
  std::int32_t* members_ = nullptr;
  std::int32_t packUid_;
};

// Set name (exact bytes) -> set, ordered by name.
class SetsRegistry {
 public:
  SetsRegistry() = default;
  ~SetsRegistry();
  SetsRegistry(const SetsRegistry&) = delete;
  SetsRegistry& operator=(const SetsRegistry&) = delete;

  const Set* Find(const char* name) const;
  std::size_t Size() const { return entries_.Size(); }

 private:
  friend void AddSet(SetsRegistry& registry, const SetDescription& description, std::int32_t packUid);
  struct Entry {
    PellText name;
    Set* set = nullptr;
  };
  PellArray<Entry> entries_;
};

// Registers the set (a description without a name is ignored), replacing one of the same name.
void AddSet(SetsRegistry& registry, const SetDescription& description, std::int32_t packUid);

}  // namespace pell
