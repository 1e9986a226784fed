#pragma once
// Goal events: what the run statistics tell the star goals. Each class carries its kind number and,
// for the counted ones, the statistic's running total (a goal copies it; it is no increment). Goals
// recognise an event by its class.
#include <cstdint>

#include "core/TypeIdentity.h"

class GoalEvent {
  DECLARE_ROOT_TYPE_IDENTITY(GoalEvent, "GoalEvent")
 public:
  explicit GoalEvent(std::int32_t kind) : kind(kind) {}
  virtual ~GoalEvent() = default;

  std::int32_t kind;
};

// A count: rings collected (0), enemies defeated (8), special coins collected (10) and found in the
// level (11).
template <std::int32_t Kind>
class GoalEventCount : public GoalEvent {
 public:
  explicit GoalEventCount(std::uint32_t value) : GoalEvent(Kind), value(value) {}
  std::uint32_t value;
};

// A measure: the run time in seconds (1), the metres passed (5).
template <std::int32_t Kind>
class GoalEventAmount : public GoalEvent {
 public:
  explicit GoalEventAmount(float value) : GoalEvent(Kind), value(value) {}
  float value;
};

template <std::int32_t Kind>
class GoalEventFlag : public GoalEvent {
 public:
  GoalEventFlag() : GoalEvent(Kind) {}
};

#define GOAL_EVENT_CLASS_(Name, Base, Kind)       \
  class Name : public Base<Kind> {                \
    DECLARE_TYPE_IDENTITY(Name, #Name, GoalEvent) \
   public:                                        \
    using Base<Kind>::Base;                       \
    static constexpr std::int32_t kKind = Kind;   \
  };

GOAL_EVENT_CLASS_(GoalEventRingsCollected, GoalEventCount, 0)
GOAL_EVENT_CLASS_(GoalEventTimeReached, GoalEventAmount, 1)
GOAL_EVENT_CLASS_(GoalEventDamaged, GoalEventFlag, 2)
GOAL_EVENT_CLASS_(GoalEventDied, GoalEventFlag, 3)
GOAL_EVENT_CLASS_(GoalEventLevelFinished, GoalEventFlag, 4)
GOAL_EVENT_CLASS_(GoalEventDistancePassed, GoalEventAmount, 5)
GOAL_EVENT_CLASS_(GoalEventFinishLine, GoalEventFlag, 6)
GOAL_EVENT_CLASS_(GoalEventBossDefeated, GoalEventFlag, 7)
GOAL_EVENT_CLASS_(GoalEventEnemiesDefeated, GoalEventCount, 8)
GOAL_EVENT_CLASS_(GoalEventBonusLevelTriggered, GoalEventFlag, 9)
GOAL_EVENT_CLASS_(GoalEventRingsCollectibleCollected, GoalEventCount, 10)
GOAL_EVENT_CLASS_(GoalEventRingsCollectibleTotalFinded, GoalEventCount, 11)

#undef GOAL_EVENT_CLASS_
