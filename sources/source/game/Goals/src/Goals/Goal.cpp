/*
 * Carries star goals through a run: GoalFactory pairs a definition with empty progress, OnEvent
 * copies totals and flags from the events a goal watches into its parameters, and Evaluate turns
 * those into a state. OnEvent only records, so the caller has to call Evaluate after an event that
 * returned true. The character, team and type conditions are read from the roster at every
 * evaluation rather than stored. Completing a goal also queues a row on the current level's HUD,
 * if there is one.
 */
#include "Goals/Goal.h"

#include "Characters/CharactersManager.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "core/Log.h"

namespace {

// The roster's current character; null without a roster or with an unknown id.
const CharacterInfo* RunningCharacter() {
  const CharactersManager* roster = CharactersManager::Instance();
  return roster ? roster->GetCharacterInfo(roster->GetCurrentCharacterId()) : nullptr;
}

// Null when the event is of another class; the goals use that to tell events apart, without
// looking at the kind number.
template <class Event>
const Event* As(const GoalEvent& event) {
  return kiv::Cast<Event>(&event);
}

// A goal of the kind over fresh progress for the definition.
template <class GoalClass, class Params>
std::shared_ptr<Goal> MakeGoal(const std::shared_ptr<const StarGoal>& definition) {
  // The parameters must be of the kind's own class, because the goal's Progress() casts params_
  // down to it with an unchecked static_cast.
  auto params = std::make_shared<Params>();
  params->definition = definition;
  return std::make_shared<GoalClass>(std::move(params));
}

}  // namespace

// Only a goal in progress is decided, so completed, achieved and failed states stick. Unfinished
// progress alone leaves the goal open, while a condition that does not hold fails it even when the
// progress is complete.
void Goal::Evaluate() {
  if (GetState() != kGoalInProgress) return;
  bool ok = IsProgressComplete();
  // Every check runs, so a condition that does not hold fails the goal at once.
  if (HasTimeLimit()) ok = CheckTime() && ok;
  // The check stands left of && on purpose: with ok first, unfinished progress would short-circuit
  // it and the goal would stay open instead of failing.
  if (HasCharacterCondition()) ok = CheckCharacter() && ok;
  if (HasTeamCondition()) ok = CheckTeam() && ok;
  if (HasTypeCondition()) ok = CheckType() && ok;
  if (ok) SetState(kGoalCompleted, true);
}

// The base part, shared by every kind: it takes the run time, and only when the goal has a limit.
// For an untimed goal a time event returns false, which spares the caller an evaluation.
bool Goal::OnEvent(const GoalEvent& event) {
  if (!HasTimeLimit()) return false;
  const GoalEventTimeReached* time = As<GoalEventTimeReached>(event);
  if (!time) return false;
  // The event holds the total run time, so it replaces the old value instead of adding to it.
  params_->elapsedS = time->value;
  return true;
}

// Returns false so that a check can use it as its failing branch. It writes the state without
// looking at the old one; the guard in Evaluate is what keeps finished goals from being
// overwritten.
bool Goal::Fail() {
  params_->state = kGoalFailed;
  return false;
}

// Without a roster or a known current character the condition counts as not met and the goal
// fails. The team and type checks do the same.
bool Goal::CheckCharacter() {
  const CharacterInfo* runner = RunningCharacter();
  return runner && runner->id == Definition().characterId ? true : Fail();
}

bool Goal::CheckTeam() {
  const CharacterInfo* runner = RunningCharacter();
  return runner && runner->team == Definition().team ? true : Fail();
}

// The limit itself still passes: with timeS 60, an elapsed time of 60.0 holds and 60.1 fails.
bool Goal::CheckTime() { return params_->elapsedS <= static_cast<float>(Definition().timeS) ? true : Fail(); }

bool Goal::CheckType() {
  const CharacterInfo* runner = RunningCharacter();
  return runner && runner->type == Definition().characterType ? true : Fail();
}

// The state is stored before the HUD is looked up, so a goal completes even with no current level
// or no HUD.
void Goal::SetState(std::int32_t state, bool announce) {
  params_->state = state;
  if (state != kGoalCompleted || !announce) return;
  const GameLevel* level = GameLevel::Current();
  if (LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr) hud->QueueObjectiveRow(Definition().starId);
}

// Callers must expect null: for a null definition, for the type that stands for no goal and for
// types not listed here.
std::shared_ptr<Goal> GoalFactory(std::shared_ptr<const StarGoal> definition) {
  if (!definition) return nullptr;
  switch (definition->type) {
    case kGoalCollect:
      return MakeGoal<GoalCollect, GoalCollectParams>(definition);
    case kGoalPerfectRun:
      return MakeGoal<GoalPerfectRun, GoalPerfectRunParams>(definition);
    case kGoalPerfectBoss:
      return MakeGoal<GoalPerfectBoss, GoalPerfectBossParams>(definition);
    case kGoalDistance:
      return MakeGoal<GoalDistance, GoalDistanceParams>(definition);
    case kGoalFinishLine:
      return MakeGoal<GoalFinishLine, GoalFinishLineParams>(definition);
    case kGoalDefeat:
      return MakeGoal<GoalDefeat, GoalDefeatParams>(definition);
    case kGoalBonusLevelTriggered:
      return MakeGoal<GoalBonusLevelTriggered, GoalBonusLevelTriggeredParams>(definition);
    case kGoalCollectAll:
      return MakeGoal<GoalCollectAll, GoalCollectAllParams>(definition);
    case kGoalBossDefeated:
      return MakeGoal<GoalBossDefeated, GoalBossDefeatedParams>(definition);
    case kGoalNone:
      KIV_LOG(kiv::kLogInfo72, "GoalFactory: Level id - %d, star id - %d . Goal unexist.", definition->levelIndex,
              definition->starId);
      return nullptr;
    default:
      return nullptr;
  }
}

// ---- the per-kind goals

bool GoalCollect::OnEvent(const GoalEvent& event) {
  // The base runs first so that a timed goal still gets its run time; its answer is returned when
  // the event is not one this kind watches. The other kinds follow the same pattern.
  const bool base = Goal::OnEvent(event);
  const auto* rings = As<GoalEventRingsCollected>(event);
  if (!rings) return base;
  Progress().ringsCollected = rings->value;
  return true;
}
bool GoalCollect::IsProgressComplete() const {
  // Widening to signed 64 bits keeps every unsigned count non-negative in the comparison. With n =
  // 50, 49 rings leave the goal open and 50 complete it.
  return static_cast<std::int64_t>(Progress().ringsCollected) >= Definition().n;
}

bool GoalDefeat::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  const auto* enemies = As<GoalEventEnemiesDefeated>(event);
  if (!enemies) return base;
  Progress().enemiesDefeated = enemies->value;
  return true;
}
bool GoalDefeat::IsProgressComplete() const {
  return static_cast<std::int64_t>(Progress().enemiesDefeated) >= Definition().n;
}

bool GoalDistance::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  const auto* distance = As<GoalEventDistancePassed>(event);
  if (!distance) return base;
  Progress().distancePassed = distance->value;
  return true;
}
bool GoalDistance::IsProgressComplete() const {
  return Progress().distancePassed >= static_cast<float>(Definition().n);
}

bool GoalCollectAll::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (const auto* total = As<GoalEventRingsCollectibleTotalFinded>(event)) {
    // Without this flag a fresh goal would compare 0 >= 0 and complete at its first evaluation,
    // before the level's total is known.
    Progress().totalReported = true;
    Progress().found = total->value;
    return true;
  }
  if (const auto* collected = As<GoalEventRingsCollectibleCollected>(event)) {
    Progress().collected = collected->value;
    return true;
  }
  return base;
}
bool GoalCollectAll::IsProgressComplete() const {
  // The two totals may arrive in either order. A reported total of 0 completes the goal with
  // nothing collected.
  return Progress().totalReported && Progress().collected >= Progress().found;
}

bool GoalFinishLine::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (!As<GoalEventFinishLine>(event)) return base;
  // The flag is never cleared here, so a repeated event changes nothing.
  Progress().reached = true;
  return true;
}
bool GoalFinishLine::IsProgressComplete() const { return Progress().reached; }

bool GoalBonusLevelTriggered::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (!As<GoalEventBonusLevelTriggered>(event)) return base;
  Progress().triggered = true;
  return true;
}
bool GoalBonusLevelTriggered::IsProgressComplete() const { return Progress().triggered; }

bool GoalBossDefeated::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (!As<GoalEventBossDefeated>(event)) return base;
  Progress().defeated = true;
  return true;
}
bool GoalBossDefeated::IsProgressComplete() const { return Progress().defeated; }

bool GoalPerfectBoss::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (As<GoalEventDamaged>(event)) {
    Progress().damaged = true;
  } else if (As<GoalEventDied>(event)) {
    Progress().died = true;
  } else if (As<GoalEventBossDefeated>(event)) {
    Progress().bossDefeated = true;
  } else {
    return base;
  }
  return true;
}
bool GoalPerfectBoss::IsProgressComplete() const {
  // Damage or death does not set the failed state; it keeps the progress from ever completing,
  // since no event clears those flags. The perfect run works alike.
  return Progress().bossDefeated && !Progress().damaged && !Progress().died;
}

bool GoalPerfectRun::OnEvent(const GoalEvent& event) {
  const bool base = Goal::OnEvent(event);
  if (As<GoalEventLevelFinished>(event)) {
    Progress().levelFinished = true;
  } else if (As<GoalEventDamaged>(event)) {
    Progress().damaged = true;
  } else if (As<GoalEventDied>(event)) {
    Progress().died = true;
  } else {
    return base;
  }
  return true;
}
bool GoalPerfectRun::IsProgressComplete() const {
  return Progress().levelFinished && !Progress().damaged && !Progress().died;
}
