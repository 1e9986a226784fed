#pragma once
// MgrAnimals: the animals that defeated enemies release.
// For now the level's manager with its flags, reachable process-wide while it exists; it keeps the
// release requests (how many, and where the last one was) until the animals themselves arrive.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class MgrAnimals : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrAnimals, "MgrAnimals", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x40;

  // Sets the flags and becomes the process-wide manager.
  MgrAnimals();
  // Clears the process-wide pointer when it is this one.
  ~MgrAnimals() override;
  MgrAnimals(const MgrAnimals&) = delete;
  MgrAnimals& operator=(const MgrAnimals&) = delete;

  // The manager of the current level, or null.
  static MgrAnimals* Instance();

  // A defeated enemy at the position lets an animal go.
  void ReleaseAnimal(const float position[3]);

  std::uint32_t releaseCount = 0;
  float lastReleasePosition[3] = {0, 0, 0};
};
