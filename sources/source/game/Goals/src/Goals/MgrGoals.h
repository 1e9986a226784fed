#pragma once
// MgrGoals: the star goals of the current run (gameplay levels only). At the level's
// initialisation it builds one goal per star goal of the current mission, marks the ones whose star
// is already stored, fails the ones the running character does not meet, and then hears of every
// statistic a goal watches (it is the statistics' goal listener while it lives) until the level
// ends. The game mode reads its overall status, countdown mode and longest time limit; the mission
// manager reads the goals' states after the run. Reachable process-wide while it exists.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameLevel/LevelManagerBase.h"
#include "Goals/Goal.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"

class MgrGoals : public LevelManagerBase, public GoalStatListener {
  DECLARE_TYPE_IDENTITY(MgrGoals, "MgrGoals", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x40;

  // Sets the flags, becomes the process-wide manager and the statistics' goal listener.
  MgrGoals();
  // Clears the process-wide pointer and the listener when they are this one.
  ~MgrGoals() override;
  MgrGoals(const MgrGoals&) = delete;
  MgrGoals& operator=(const MgrGoals&) = delete;

  // The manager of the current level, or null.
  static MgrGoals* Instance();

  // Status of the goals: 0 while the manager is inactive for the run (no mission, or nothing left
  // to play for), 1 while one is open, 2 when every goal is decided and none failed, 3 when all are
  // decided and one failed.
  enum Status : std::int32_t { kInactive = 0, kOpen = 1, kAllCompleted = 2, kFailed = 3 };
  // Values of the goals' mode: 0 when a goal needs a countdown, 1 when none does.
  enum CountdownMode : std::int32_t { kCountdown = 0, kNoCountdown = 1 };

  // Builds the goals of the current mission: the mission manager's level definition of the running
  // level (else the current mission's), with the stars its mission has stored.
  void OnPostInit() override;
  // The goals of a mission definition: its star goals in order; stored marks the stars earned in
  // earlier runs (bit i for star i).
  void Init(const LevelDefinition* mission, std::uint32_t stored);
  // Hands an event to every open goal; true when one changed (the status is then updated).
  bool OnEvent(const GoalEvent& event);
  void UpdateOverallState();
  // Every failed goal with a time limit is open again.
  void ResetFailedTimedGoals();

  // GoalStatListener: the statistics' changes become goal events.
  void OnGoalStat(std::int32_t eventKind, std::uint32_t count, float amount) override;
  void OnRunTimeRestarted() override { ResetFailedTimedGoals(); }
  void OnLevelEnded() override { levelEnded = true; }

  const std::vector<std::shared_ptr<Goal>>& Goals() const { return goals_; }
  // The goals as the mission manager stores a finished run's stars from them.
  std::vector<MissionManager::FinishedGoal> FinishedGoals() const;

  std::int32_t status = kInactive;
  // Set when the level-end statistic arrived; no event is handled afterwards.
  bool levelEnded = false;
  // The goals' mode (the countdown mode); while it is 1 the run has no countdown and the TimeFreeze
  // booster boxes' cooldown does not run.
  std::int32_t mode = kNoCountdown;
  // The largest time limit among the goals that need a countdown, seconds (0 when none).
  float timeLimitS = 0.0f;

 private:
  std::vector<std::shared_ptr<Goal>> goals_;
};
