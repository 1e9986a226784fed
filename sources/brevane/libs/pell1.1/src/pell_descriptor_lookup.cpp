/*
 * Builds and searches two hash tables, one for names and one for UIDs, with open addressing and
 * linear probing. Build counts the entries first, fills both tables with empty slots, then adds
 * the packs in load order; AddName and AddUid keep an entry that is already there, so the earliest
 * pack wins. The tables do not grow after that: at least half of the slots stay empty, and an
 * empty slot is what ends a probe for a missing key. Places hold indexes into the array given to
 * Build, so the index must be cleared whenever that array changes.
 */
#include "pell_descriptor_lookup.h"

#include <cstring>

#include "pell_filesystem.h"

namespace pell {
namespace {

// A table of at least twice `entries` slots, a power of two.
std::size_t TableSize(std::size_t entries) {
  // Nine entries need 18 slots and get 32; no entries still get 16.
  std::size_t size = 16;
  while (size < 2 * entries) size *= 2;
  return size;
}

std::size_t UidHash(std::int32_t uid) {
  // The shift moves higher bits of the product down to where the callers' mask takes them; the
  // unsigned product may wrap.
  return static_cast<std::size_t>((static_cast<std::uint32_t>(uid) * 0x9E3779B1u) >> 7);
}

std::size_t NameHashOf(std::int32_t seeds, std::uint32_t h1) {
  // Mixing in the seeds index spreads equal h1 values of different seed pairs; index 0 leaves h1
  // as it is.
  return static_cast<std::size_t>(h1 ^ static_cast<std::uint32_t>(seeds) * 0x85EBCA6Bu);
}

}  // namespace

void DescriptorLookup::Clear() {
  seeds_.Clear();
  names_.Clear();
  uids_.Clear();
  built_ = false;
}

bool DescriptorLookup::AddName(std::int32_t seeds, std::uint32_t h1, std::uint32_t h2, Place place, std::int32_t uid) {
  const std::size_t mask = names_.Size() - 1;
  for (std::size_t i = NameHashOf(seeds, h1) & mask;; i = (i + 1) & mask) {
    NameSlot& slot = names_[i];
    // Entries are not removed one by one, so the first empty slot proves that the key is absent.
    if (slot.seeds < 0) {
      slot = NameSlot{h1, h2, seeds, place, uid};
      return true;
    }
    if (slot.seeds == seeds && slot.h1 == h1 && slot.h2 == h2) return false;  // an earlier pack has it
  }
}

bool DescriptorLookup::AddUid(std::int32_t uid, Place place) {
  const std::size_t mask = uids_.Size() - 1;
  for (std::size_t i = UidHash(uid) & mask;; i = (i + 1) & mask) {
    UidSlot& slot = uids_[i];
    // A free slot is told by its pack, not by its UID, since 0 could also be an item's UID.
    if (slot.place.pack < 0) {
      slot = UidSlot{uid, place};
      return true;
    }
    if (slot.uid == uid) return false;  // an earlier pack, or an earlier type or position, has it
  }
}

bool DescriptorLookup::Build(const PellArray<DescriptorPack*>& packs) {
  Clear();
  std::size_t names = 0;
  std::size_t items = 0;
  for (const DescriptorPack* pack : packs) {
    const DescriptorSheet* sheet = pack->Sheet();
    if (!sheet) continue;
    if (const DescriptorNameTable* table = pack->SoundsTable()) names += table->count;
    items += static_cast<std::size_t>(sheet->GetItemCount());
  }
  // Both counts include duplicates, so they are upper bounds for what the tables will hold.
  const std::size_t nameSlots = TableSize(names);
  const std::size_t uidSlots = TableSize(items);
  if (!names_.Reserve(nameSlots) || !uids_.Reserve(uidSlots) || !seeds_.Reserve(packs.Size() + 1)) {
    Clear();
    return false;
  }
  // The room is reserved, so the pushes are not checked; probing needs all slots to exist
  // beforehand.
  for (std::size_t i = 0; i < nameSlots; ++i) names_.PushBack(NameSlot{});
  for (std::size_t i = 0; i < uidSlots; ++i) uids_.PushBack(UidSlot{});

  for (std::size_t index = 0; index < packs.Size(); ++index) {
    const DescriptorPack* pack = packs[index];
    const DescriptorSheet* sheet = pack->Sheet();
    if (!sheet) continue;  // a pack without a sheet answers nothing
    // The index counts packs without a sheet too, because callers use it on the same array.
    const auto packIndex = static_cast<std::int32_t>(index);

    // Names: each key of the table with the position the table's own search gives it; a key
    // without a position is left to the packs after this one.
    if (const DescriptorNameTable* table = pack->SoundsTable()) {
      std::int32_t seeds = -1;
      for (std::size_t s = 0; s < seeds_.Size(); ++s) {
        if (seeds_[s].seed1 == table->seed1 && seeds_[s].seed2 == table->seed2) seeds = static_cast<std::int32_t>(s);
      }
      if (seeds < 0) {
        seeds_.PushBack(Seeds{table->seed1, table->seed2});
        seeds = static_cast<std::int32_t>(seeds_.Size()) - 1;
      }
      for (std::uint32_t k = 0; k < table->count; ++k) {
        std::uint32_t h1;
        std::uint32_t h2;
        // Each name takes two elements, copied as raw bits: name 3 has its hashes at 6 and 7.
        std::memcpy(&h1, &table->keys[2 * static_cast<std::size_t>(k)], 4);
        std::memcpy(&h2, &table->keys[2 * static_cast<std::size_t>(k) + 1], 4);
        const std::int32_t position = sheet->FindPositionByHash(table, h1, h2);
        if (position < 0) continue;
        // A sound's rules were read at load and do not change: its answer is known now.
        const PlayRules* rules = pack->SoundRules(position);
        // Without rules the answer is -2, which makes the manager's GetUid ask the pack; -1 for a
        // hidden sound is final.
        const std::int32_t uid = !rules ? -2 : rules->hidden ? -1 : sheet->GetUid(position);
        AddName(seeds, h1, h2, Place{packIndex, position}, uid);
      }
    }

    // UIDs: the sounds first, then the other types in the sheet's order, each by position.
    const DescriptorType* sound = pack->SoundType();
    const auto addType = [&](const DescriptorType& type) {
      for (std::int32_t i = 0; i < type.itemCount; ++i) {
        const std::int32_t position = type.firstPosition + i;
        AddUid(sheet->GetUid(position), Place{packIndex, position});
      }
    };
    // Sounds go first because AddUid keeps the first entry: a UID shared with another type then
    // leads to the sound.
    if (sheet->GetTypeIndex(sound) >= 0) addType(*sound);
    for (std::size_t t = 0; t < sheet->GetTypeCount(); ++t) {
      if (&sheet->GetTypeAt(t) != sound) addType(sheet->GetTypeAt(t));
    }
  }
  built_ = true;
  return true;
}

DescriptorLookup::Place DescriptorLookup::FindName(const char* name, std::int32_t* uid) const {
  Place found;
  std::int32_t foundUid = -2;
  // This return leaves *uid as the caller set it.
  if (!built_ || !name || names_.Empty()) return found;
  const std::size_t length = std::strlen(name);
  const std::size_t mask = names_.Size() - 1;
  for (std::size_t s = 0; s < seeds_.Size(); ++s) {
    const NameHash key = PellHashName(name, length, seeds_[s].seed1, seeds_[s].seed2);
    const auto seeds = static_cast<std::int32_t>(s);
    for (std::size_t i = NameHashOf(seeds, key.h1) & mask;; i = (i + 1) & mask) {
      const NameSlot& slot = names_[i];
      if (slot.seeds < 0) break;
      if (slot.seeds == seeds && slot.h1 == key.h1 && slot.h2 == key.h2) {
        // Seed pairs are numbered by first use, not by the pack of the match: pair 0 may find the
        // name in pack 3 and pair 1 in pack 1, and pack 1 must win.
        if (found.pack < 0 || slot.place.pack < found.pack) {
          found = slot.place;
          foundUid = slot.uid;
        }
        break;
      }
    }
  }
  if (uid) *uid = foundUid;
  return found;
}

DescriptorLookup::Place DescriptorLookup::FindUid(std::int32_t uid) const {
  if (!built_ || uids_.Empty()) return Place{};
  const std::size_t mask = uids_.Size() - 1;
  for (std::size_t i = UidHash(uid) & mask;; i = (i + 1) & mask) {
    const UidSlot& slot = uids_[i];
    if (slot.place.pack < 0) return Place{};
    if (slot.uid == uid) return slot.place;
  }
}

}  // namespace pell
