/*
 * Reads set descriptions from descriptors and keeps them as named lists of member uids.
 * ReadSetField fills a SetDescription that owns its uid array, AddSet copies it into a Set owned
 * by the registry, and Find returns that Set by exact name.
 */
#include "pell_sets.h"

#include <cstring>

namespace pell {

namespace {
constexpr const char* kFile = "pell_sets";
}  // namespace

const char* const kSetTargetFields[2] = {"label", "set_members"};

void ReleaseSetDescription(SetDescription& description) {
  PellFree(description.memberUids);
  description.memberUids = nullptr;
  description.memberCount = 0;
}

void ReadSetField(DescriptorCursor& cursor, void* destination, const DescriptorField&,
                  const DescriptorFieldMapping& entry) {
  auto* set = static_cast<SetDescription*>(destination);
  if (entry.index == 0) {
    set->name = cursor.ReadString();
    return;
  }
  if (entry.index != 1) return;
  // Frees any earlier array first, so a repeated field does not leak it.
  ReleaseSetDescription(*set);
  // "sets" names the folder of sets, which has no members of its own.
  if (set->name && PellEqualsIgnoreCase(set->name, "sets")) return;
  // With 12 bytes left after the count, three members fit; a count of four leaves the set empty.
  const std::uint32_t count = cursor.ReadVarint();
  // Never more members than the field holds bytes for.
  if (count == 0 || count > static_cast<std::size_t>(cursor.End() - cursor.Position()) / 4) return;
  auto* uids = static_cast<std::int32_t*>(PellAlloc(count * sizeof(std::int32_t), 0, kFile, "MembersSetter", __LINE__));
  if (!uids) return;
  for (std::uint32_t i = 0; i < count; ++i) uids[i] = static_cast<std::int32_t>(cursor.ReadU32());
  set->memberUids = uids;
  set->memberCount = static_cast<std::int32_t>(count);
}

// The count stays 0 for empty input or a failed allocation, so it never promises members that were
// not copied.
Set::Set(std::int32_t count, const std::int32_t* members, std::int32_t packUid) : count_(0), packUid_(packUid) {
  if (count <= 0 || !members) return;
  members_ = static_cast<std::int32_t*>(
      PellAlloc(static_cast<std::size_t>(count) * sizeof(std::int32_t), 0, kFile, "Set", __LINE__));
  if (!members_) return;
  std::memcpy(members_, members, static_cast<std::size_t>(count) * sizeof(std::int32_t));
  count_ = count;
}

Set::~Set() { PellFree(members_); }

SetsRegistry::~SetsRegistry() {
  for (Entry& entry : entries_) PellDelete(entry.set);
}

const Set* SetsRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  for (const Entry& entry : entries_) {
    if (std::strcmp(entry.name.CStr(), name) == 0) return entry.set;
  }
  return nullptr;
}

void AddSet(SetsRegistry& registry, const SetDescription& description, std::int32_t packUid) {
  if (!description.name) return;
  // Built before the registry is touched, so a failed allocation leaves an existing set of that
  // name in place.
  Set* set = PellNew<Set>(PELL_SITE(kFile, "AddSet"), description.memberCount, description.memberUids, packUid);
  if (!set) return;
  auto& entries = registry.entries_;
  std::size_t at = 0;
  while (at < entries.Size() && std::strcmp(entries[at].name.CStr(), description.name) < 0) ++at;
  if (at < entries.Size() && std::strcmp(entries[at].name.CStr(), description.name) == 0) {
    // Pointers that Find returned for this name become invalid here.
    PellDelete(entries[at].set);
    entries[at].set = set;
    return;
  }
  SetsRegistry::Entry entry;
  if (!entry.name.Assign(description.name) || !entries.PushBack(std::move(entry))) {
    PellDelete(set);
    return;
  }
  // Handed over only once the entry is stored, so the failure path above deletes the set exactly
  // once.
  entries.Back().set = set;
  // Moves the new entry down to its sorted place: adding b to a, c, d swaps it past d, then past
  // c.
  for (std::size_t i = entries.Size() - 1; i > at; --i) std::swap(entries[i], entries[i - 1]);
}

}  // namespace pell
