#pragma once
// Goal: one star goal of the current run, built from the mission's StarGoal by GoalFactory. It
// copies the running totals of the goal events it watches into its parameters, and Evaluate
// decides it: completed (1) once its progress is complete and every condition of the definition
// holds (time limit, character, team, character type), failed (3) as soon as one of the conditions
// does not hold. A goal whose star was stored in an earlier run is achieved (2) from the start.
#include <cstdint>
#include <memory>

#include "GameLevel/LevelDefinition.h"
#include "Goals/GoalEvent.h"
#include "core/TypeIdentity.h"

enum GoalState : std::int32_t {
  kGoalInProgress = 0,
  kGoalCompleted = 1,
  kGoalAchievedBefore = 2,
  kGoalFailed = 3,
};

// The goal types of StarGoal::type.
enum GoalType : std::int32_t {
  kGoalCollect = 0,
  kGoalPerfectRun = 1,
  kGoalPerfectBoss = 2,
  kGoalDistance = 3,
  kGoalFinishLine = 4,
  kGoalDefeat = 5,
  kGoalBonusLevelTriggered = 6,
  kGoalCollectAll = 7,
  kGoalBossDefeated = 8,
  kGoalNone = 10,
};

// What a goal knows: its definition (with the star it earns and the mission it belongs to), the run
// time it heard of and its state; the per-kind classes add their progress.
class GoalParams {
  DECLARE_ROOT_TYPE_IDENTITY(GoalParams, "GoalParams")
 public:
  virtual ~GoalParams() = default;
  std::shared_ptr<const StarGoal> definition;
  float elapsedS = 0.0f;
  std::int32_t state = kGoalInProgress;
};

class GoalCollectParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalCollectParams, "GoalCollectParams", GoalParams)
 public:
  std::uint32_t ringsCollected = 0;
};
class GoalPerfectRunParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalPerfectRunParams, "GoalPerfectRunParams", GoalParams)
 public:
  bool levelFinished = false, damaged = false, died = false;
};
class GoalPerfectBossParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalPerfectBossParams, "GoalPerfectBossParams", GoalParams)
 public:
  bool bossDefeated = false, damaged = false, died = false;
};
class GoalDistanceParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalDistanceParams, "GoalDistanceParams", GoalParams)
 public:
  float distancePassed = 0.0f;
};
class GoalFinishLineParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalFinishLineParams, "GoalFinishLineParams", GoalParams)
 public:
  bool reached = false;
};
class GoalDefeatParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalDefeatParams, "GoalDefeatParams", GoalParams)
 public:
  std::uint32_t enemiesDefeated = 0;
};
class GoalBonusLevelTriggeredParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalBonusLevelTriggeredParams, "GoalBonusLevelTriggeredParams", GoalParams)
 public:
  bool triggered = false;
};
class GoalCollectAllParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalCollectAllParams, "GoalCollectAllParams", GoalParams)
 public:
  bool totalReported = false;
  std::uint32_t found = 0;
  std::uint32_t collected = 0;
};
class GoalBossDefeatedParams : public GoalParams {
  DECLARE_TYPE_IDENTITY(GoalBossDefeatedParams, "GoalBossDefeatedParams", GoalParams)
 public:
  bool defeated = false;
};

class Goal {
  DECLARE_ROOT_TYPE_IDENTITY(Goal, "Goal")
 public:
  explicit Goal(std::shared_ptr<GoalParams> params) : params_(std::move(params)) {}
  virtual ~Goal() = default;
  Goal(const Goal&) = delete;
  Goal& operator=(const Goal&) = delete;

  // The state, for callers to read and write.
  virtual std::int32_t& GetState() { return params_->state; }
  // Decides an open goal (above); a goal that is not open stays as it is.
  virtual void Evaluate();
  // True when the event changed the goal: the base takes the run time of a timed goal.
  virtual bool OnEvent(const GoalEvent& event);
  virtual bool HasProgressCondition() const { return true; }
  virtual bool HasCharacterCondition() const { return Definition().characterId != 10; }
  virtual bool HasTeamCondition() const { return Definition().team != 4; }
  virtual bool HasTimeLimit() const { return Definition().timeS != 0; }
  virtual bool HasTypeCondition() const { return Definition().characterType != 4; }
  virtual bool IsProgressComplete() const { return false; }
  // Each check that does not hold fails the goal (state 3) and answers false. The runner is the
  // roster's current character.
  virtual bool CheckCharacter();
  virtual bool CheckTeam();
  // Passes while the elapsed run time is within the limit.
  virtual bool CheckTime();
  virtual bool CheckType();

  // Stores the state; a completion with announce set is told to the run's HUD.
  void SetState(std::int32_t state, bool announce);

  const StarGoal& Definition() const { return *params_->definition; }
  GoalParams& Params() { return *params_; }
  const GoalParams& Params() const { return *params_; }

 protected:
  bool Fail();
  std::shared_ptr<GoalParams> params_;
};

// Builds the goal of a definition's type with no progress, in progress; a definition of type 10
// logs "GoalFactory: Level id - %d, star id - %d . Goal unexist." and gives none, as does any other
// unknown type (silently).
std::shared_ptr<Goal> GoalFactory(std::shared_ptr<const StarGoal> definition);

// The per-kind goals: what each takes from its events and when its progress is complete.
class GoalCollect : public Goal {
  DECLARE_TYPE_IDENTITY(GoalCollect, "GoalCollect", Goal)
 public:
  explicit GoalCollect(std::shared_ptr<GoalCollectParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalCollectParams& Progress() const { return static_cast<GoalCollectParams&>(*params_); }
};

class GoalDefeat : public Goal {
  DECLARE_TYPE_IDENTITY(GoalDefeat, "GoalDefeat", Goal)
 public:
  explicit GoalDefeat(std::shared_ptr<GoalDefeatParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalDefeatParams& Progress() const { return static_cast<GoalDefeatParams&>(*params_); }
};

class GoalDistance : public Goal {
  DECLARE_TYPE_IDENTITY(GoalDistance, "GoalDistance", Goal)
 public:
  explicit GoalDistance(std::shared_ptr<GoalDistanceParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalDistanceParams& Progress() const { return static_cast<GoalDistanceParams&>(*params_); }
};

class GoalCollectAll : public Goal {
  DECLARE_TYPE_IDENTITY(GoalCollectAll, "GoalCollectAll", Goal)
 public:
  explicit GoalCollectAll(std::shared_ptr<GoalCollectAllParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalCollectAllParams& Progress() const { return static_cast<GoalCollectAllParams&>(*params_); }
};

class GoalFinishLine : public Goal {
  DECLARE_TYPE_IDENTITY(GoalFinishLine, "GoalFinishLine", Goal)
 public:
  explicit GoalFinishLine(std::shared_ptr<GoalFinishLineParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalFinishLineParams& Progress() const { return static_cast<GoalFinishLineParams&>(*params_); }
};

class GoalBonusLevelTriggered : public Goal {
  DECLARE_TYPE_IDENTITY(GoalBonusLevelTriggered, "GoalBonusLevelTriggered", Goal)
 public:
  explicit GoalBonusLevelTriggered(std::shared_ptr<GoalBonusLevelTriggeredParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalBonusLevelTriggeredParams& Progress() const { return static_cast<GoalBonusLevelTriggeredParams&>(*params_); }
};

class GoalBossDefeated : public Goal {
  DECLARE_TYPE_IDENTITY(GoalBossDefeated, "GoalBossDefeated", Goal)
 public:
  explicit GoalBossDefeated(std::shared_ptr<GoalBossDefeatedParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalBossDefeatedParams& Progress() const { return static_cast<GoalBossDefeatedParams&>(*params_); }
};

class GoalPerfectBoss : public Goal {
  DECLARE_TYPE_IDENTITY(GoalPerfectBoss, "GoalPerfectBoss", Goal)
 public:
  explicit GoalPerfectBoss(std::shared_ptr<GoalPerfectBossParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalPerfectBossParams& Progress() const { return static_cast<GoalPerfectBossParams&>(*params_); }
};

// A timed perfect run passes while its run time is within the limit: the time check every other
// timed goal takes.
class GoalPerfectRun : public Goal {
  DECLARE_TYPE_IDENTITY(GoalPerfectRun, "GoalPerfectRun", Goal)
 public:
  explicit GoalPerfectRun(std::shared_ptr<GoalPerfectRunParams> params) : Goal(std::move(params)) {}
  bool OnEvent(const GoalEvent& event) override;
  bool IsProgressComplete() const override;
  GoalPerfectRunParams& Progress() const { return static_cast<GoalPerfectRunParams&>(*params_); }
};
