/*
 * Runs the star goals of the current mission: Init builds them and marks the stars already earned,
 * then each statistics notification becomes a typed event that is offered to the open goals. A
 * goal that took the event is evaluated at once, and the overall status is worked out again from
 * all of them. OnPostInit has to run before events count for anything, since it fills the goal
 * list. An inactive status or an ended level shuts events out.
 */
#include "Goals/MgrGoals.h"

#include <algorithm>

#include "Profile/MissionManager.h"

namespace {
// The manager built last; not owned here.
MgrGoals* g_instance = nullptr;

// Hands the event of a statistics notification to the manager; unknown kinds hand nothing.
bool Dispatch(MgrGoals& goals, std::int32_t kind, std::uint32_t count, float amount) {
  // Counted kinds use count, measured kinds use amount, and flag kinds ignore both.
  switch (kind) {
    case GoalEventRingsCollected::kKind:
      return goals.OnEvent(GoalEventRingsCollected(count));
    case GoalEventTimeReached::kKind:
      return goals.OnEvent(GoalEventTimeReached(amount));
    case GoalEventDamaged::kKind:
      return goals.OnEvent(GoalEventDamaged());
    case GoalEventDied::kKind:
      return goals.OnEvent(GoalEventDied());
    case GoalEventLevelFinished::kKind:
      return goals.OnEvent(GoalEventLevelFinished());
    case GoalEventDistancePassed::kKind:
      return goals.OnEvent(GoalEventDistancePassed(amount));
    case GoalEventFinishLine::kKind:
      return goals.OnEvent(GoalEventFinishLine());
    case GoalEventBossDefeated::kKind:
      return goals.OnEvent(GoalEventBossDefeated());
    case GoalEventEnemiesDefeated::kKind:
      return goals.OnEvent(GoalEventEnemiesDefeated(count));
    case GoalEventBonusLevelTriggered::kKind:
      return goals.OnEvent(GoalEventBonusLevelTriggered());
    case GoalEventRingsCollectibleCollected::kKind:
      return goals.OnEvent(GoalEventRingsCollectibleCollected(count));
    case GoalEventRingsCollectibleTotalFinded::kKind:
      return goals.OnEvent(GoalEventRingsCollectibleTotalFinded(count));
    default:
      return false;
  }
}
}  // namespace

MgrGoals::MgrGoals() : LevelManagerBase(kFlags) {
  g_instance = this;
  MgrStatistics::GoalListener() = this;
}

// Each registration is cleared only if it still points here, so destroying an old manager after a
// new one was built leaves the new one registered.
MgrGoals::~MgrGoals() {
  if (g_instance == this) g_instance = nullptr;
  if (MgrStatistics::GoalListener() == this) MgrStatistics::GoalListener() = nullptr;
}

MgrGoals* MgrGoals::Instance() { return g_instance; }

// Falls back to the current mission's state when no current level definition is set. The star bits
// of the mission's state win over the definition's completedGoals, which serves only when there is
// no such state.
void MgrGoals::OnPostInit() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  if (missions && !mission) {
    const MissionState* current = missions->GetMissionState(missions->GetCurrentMission());
    if (current) mission = current->definition.get();
  }
  const MissionState* state = missions && mission ? missions->GetMissionState(mission->index) : nullptr;
  Init(mission, state ? static_cast<std::uint32_t>(state->stars) : mission ? mission->completedGoals : 0u);
}

void MgrGoals::Init(const LevelDefinition* mission, std::uint32_t stored) {
  levelEnded = false;
  goals_.clear();
  if (mission) {
    const std::uint32_t count = std::min<std::uint32_t>(mission->starGoalCount, 3);
    for (std::uint32_t i = 0; i < count; ++i) {
      const StarGoal& definition = mission->starGoals[i];
      std::shared_ptr<Goal> goal = GoalFactory(std::make_shared<const StarGoal>(definition));
      if (!goal) continue;
      goals_.push_back(goal);
      // Bit starId of stored tells whether that star was earned: 5 (binary 101) marks stars 0 and
      // 2. The range test also keeps the shift valid. Marking comes before Evaluate, which then
      // leaves the goal alone.
      if (definition.starId >= 0 && definition.starId < 3 && (stored >> definition.starId & 1u) != 0)
        goal->GetState() = kGoalAchievedBefore;
      // Fails the goals whose character, team or type the running character does not meet.
      goal->Evaluate();
    }
  }
  UpdateOverallState();
  // Nothing left to play for: the manager stays inactive for the run.
  if (status == kAllCompleted || status == kFailed) status = kInactive;
  // The mode and the limit are taken before failed goals are dropped, so a timed goal that failed
  // on its character still counts. The longest limit wins: 60 and 90 give 90.
  for (const std::shared_ptr<Goal>& goal : goals_) {
    if (goal->HasTimeLimit()) mode = kCountdown;
  }
  timeLimitS = 0.0f;
  for (const std::shared_ptr<Goal>& goal : goals_) {
    if (goal->HasTimeLimit()) timeLimitS = std::max(timeLimitS, static_cast<float>(goal->Definition().timeS));
  }
  // An active manager has at least one goal in progress, so this cannot empty the list. An
  // inactive one keeps its failed goals, and FinishedGoals still reports them.
  if (status != kInactive) {
    std::erase_if(goals_, [](const std::shared_ptr<Goal>& goal) { return goal->GetState() == kGoalFailed; });
  }
}

std::vector<MissionManager::FinishedGoal> MgrGoals::FinishedGoals() const {
  std::vector<MissionManager::FinishedGoal> finished;
  for (const std::shared_ptr<Goal>& goal : goals_) {
    const StarGoal& definition = goal->Definition();
    finished.push_back({definition.levelIndex, definition.starId, definition.type, goal->Params().state});
  }
  return finished;
}

void MgrGoals::UpdateOverallState() {
  if (goals_.empty()) {
    status = kAllCompleted;
    return;
  }
  bool decided = true, failed = false;
  for (const std::shared_ptr<Goal>& goal : goals_) {
    decided = decided && goal->GetState() != kGoalInProgress;
    failed = failed || goal->GetState() == kGoalFailed;
  }
  // One open goal keeps the whole set open even if another has failed; failure shows only once
  // every goal is decided.
  status = !decided ? kOpen : failed ? kFailed : kAllCompleted;
}

bool MgrGoals::OnEvent(const GoalEvent& event) {
  if (status == kInactive || levelEnded) return false;
  bool changed = false;
  for (const std::shared_ptr<Goal>& goal : goals_) {
    // Decided goals are skipped, so their progress and time freeze at the event that decided them.
    if (goal->GetState() != kGoalInProgress || !goal->OnEvent(event)) continue;
    goal->Evaluate();
    changed = true;
  }
  if (changed) UpdateOverallState();
  return changed;
}

// Reopens any failed goal that has a limit, whichever condition failed it. Progress and elapsed
// time are kept, and status stays as it was until an event changes a goal.
void MgrGoals::ResetFailedTimedGoals() {
  for (const std::shared_ptr<Goal>& goal : goals_) {
    if (goal->HasTimeLimit() && goal->GetState() == kGoalFailed) goal->GetState() = kGoalInProgress;
  }
}

void MgrGoals::OnGoalStat(std::int32_t eventKind, std::uint32_t count, float amount) {
  Dispatch(*this, eventKind, count, amount);
}
