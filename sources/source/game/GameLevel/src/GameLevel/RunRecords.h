#pragma once
// RunRecords: what the level, its entities and the chunk streaming read of the player's progress and
// what they credit the run with: the current mission's level definition and zone, the level data's
// sequences, the run statistics, the currencies earned and the run's rewards. The profile library
// serves it; the level holds it from its construction (GameLevel::Records). A level handed a
// NullRunRecords reads no mission and credits nothing, and says so once in the log.
#include <atomic>
#include <cstdint>
#include <memory>

#include "GameLevel/LevelDefinition.h"

class RunRecords {
 public:
  virtual ~RunRecords() = default;

  // A restart: the run's record store emptied and marked reset, and the run information reset.
  virtual void ResetRunRecords() = 0;
  virtual void ResetRunInfo() = 0;

  // The current mission's level definition, or null when the level has none.
  virtual const LevelDefinition* CurrentLevelDefinition() const = 0;
  // The level data's sequence of a level name, or null.
  virtual std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const = 0;
  // Every mission has its three stars.
  virtual bool AllMissionsCompleted() const = 0;
  // The zone index of the current mission's location (0 to 3 name the zone codes "mvl", "dnw",
  // "pyx" and "vqt"); false when the mission table has no current mission.
  virtual bool CurrentZoneIndex(std::int32_t& zone) const = 0;

  // A run statistic's value (0 without statistics).
  virtual float RunStatistic(std::int32_t kind) const = 0;
  // A run statistic raised by the amount.
  virtual void AddStat(std::int32_t kind, float amount) = 0;
  // A run statistic reset, then raised by the value.
  virtual void SetRunStatistic(std::int32_t kind, float value) = 0;
  // Currency earned (a currency type, the amount and the reason the currency manager books).
  virtual void EarnCurrency(std::int32_t currency, std::int32_t amount, std::int32_t reason) = 0;
  // The run's special-ring reward raised by a collectible's score.
  virtual void AddSpecialRings(std::uint32_t score) = 0;
  // A booster box of the type among the run's rewards.
  virtual void AddBoosterReward(std::int32_t boosterType) = 0;
};

// The records left out: no mission, no sequence, no zone, statistics that stay 0, nothing credited.
// The first call says so in the log ("no run records service: records off"), once per object.
class NullRunRecords : public RunRecords {
 public:
  void ResetRunRecords() override { Absent(); }
  void ResetRunInfo() override { Absent(); }
  const LevelDefinition* CurrentLevelDefinition() const override {
    Absent();
    return nullptr;
  }
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String&) const override {
    Absent();
    return nullptr;
  }
  bool AllMissionsCompleted() const override { return Absent(); }
  bool CurrentZoneIndex(std::int32_t&) const override { return Absent(); }
  float RunStatistic(std::int32_t) const override {
    Absent();
    return 0.0f;
  }
  void AddStat(std::int32_t, float) override { Absent(); }
  void SetRunStatistic(std::int32_t, float) override { Absent(); }
  void EarnCurrency(std::int32_t, std::int32_t, std::int32_t) override { Absent(); }
  void AddSpecialRings(std::uint32_t) override { Absent(); }
  void AddBoosterReward(std::int32_t) override { Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
