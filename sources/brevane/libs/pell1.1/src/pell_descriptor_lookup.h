#pragma once
// The descriptor manager's index of its packs: a sound name to the first pack (in load order)
// whose "sounds" table holds it, and a UID to the first pack whose sheet holds it (a sound first,
// then the other types in the sheet's order), with the same answers as asking the packs one by
// one. A pack's name table keeps only the two hashes of each name under its seeds, so names are
// indexed by those hashes: a name is hashed once per distinct pair of seeds among the packs.
#include <cstdint>

#include "pell_descriptor_pack.h"

namespace pell {

class DescriptorLookup {
 public:
  // Where a name or a UID is found: the pack's index in load order and the item's position.
  struct Place {
    std::int32_t pack = -1;
    std::int32_t position = -1;
  };

  // Indexes the packs (in load order); false when memory is short, and the index then stays empty.
  bool Build(const PellArray<DescriptorPack*>& packs);
  void Clear();
  bool IsBuilt() const { return built_; }

  // The name's place, or pack -1. `uid` (when given) receives GetUid's answer when the index
  // knows it (the place's UID, or -1 for a hidden sound), or -2 when the pack is to be asked.
  Place FindName(const char* name, std::int32_t* uid = nullptr) const;
  // The place of the item with the UID, or pack -1.
  Place FindUid(std::int32_t uid) const;

 private:
  struct NameSlot {
    std::uint32_t h1 = 0;
    std::uint32_t h2 = 0;
    std::int32_t seeds = -1;  // index into seeds_; -1: empty
    Place place;
    std::int32_t uid = -2;  // as FindName gives it
  };
  struct UidSlot {
    std::int32_t uid = 0;
    Place place;  // pack -1: empty
  };
  struct Seeds {
    std::uint32_t seed1;
    std::uint32_t seed2;
  };

  bool AddName(std::int32_t seeds, std::uint32_t h1, std::uint32_t h2, Place place, std::int32_t uid);
  bool AddUid(std::int32_t uid, Place place);

  PellArray<Seeds> seeds_;
  PellArray<NameSlot> names_;  // open addressing, a power of two long
  PellArray<UidSlot> uids_;
  bool built_ = false;
};

}  // namespace pell
