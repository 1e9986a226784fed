#pragma once
// ConsumablesDB: what the game knows of each booster type. For now the least of it that the
// collectibles read, set by code (tests and the demo): whether a type is activated "Manual",
// the types whose "Spawn" is "Yes" in the order given, and each type's chunk icon ("IconChunk").
// One instance, reachable process-wide while it exists.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

class ConsumablesDB {
 public:
  struct Booster {
    std::int32_t type = 0;
    bool manual = false;    // "Activation" "Manual"
    bool spawn = false;     // "Spawn" "Yes"
    kiv::String iconChunk;  // "IconChunk": the sprite path of the booster box's icon
  };

  ConsumablesDB();
  ~ConsumablesDB();
  ConsumablesDB(const ConsumablesDB&) = delete;
  ConsumablesDB& operator=(const ConsumablesDB&) = delete;

  static ConsumablesDB* Instance();

  // Adds a booster, or replaces the one of the same type in its place.
  void SetBooster(const Booster& booster);
  // Null for a type it does not know.
  const Booster* Find(std::int32_t type) const;
  bool IsManual(std::int32_t type) const;
  // The types whose "Spawn" is "Yes", in order.
  std::vector<std::int32_t> SpawnList() const;

 private:
  std::vector<Booster> boosters_;
};
