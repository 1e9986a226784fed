#pragma once
// RunRecordsService: the profile's side of the level (RunRecords): the mission manager's current
// level definition, zone and level data, the statistics manager's run statistics, the currency
// manager's earnings and the inventory's run information. Each call reads or credits the manager
// that exists at the time; without it, it reads nothing and credits nothing. The game's
// composition makes one.
#include "GameLevel/RunRecords.h"

class RunRecordsService : public RunRecords {
 public:
  // The profile keeps no run record store apart from the statistics: nothing to empty.
  void ResetRunRecords() override;
  void ResetRunInfo() override;
  const LevelDefinition* CurrentLevelDefinition() const override;
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const override;
  bool AllMissionsCompleted() const override;
  bool CurrentZoneIndex(std::int32_t& zone) const override;
  float RunStatistic(std::int32_t kind) const override;
  void AddStat(std::int32_t kind, float amount) override;
  void SetRunStatistic(std::int32_t kind, float value) override;
  void EarnCurrency(std::int32_t currency, std::int32_t amount, std::int32_t reason) override;
  void AddSpecialRings(std::uint32_t score) override;
  void AddBoosterReward(std::int32_t boosterType) override;
};
