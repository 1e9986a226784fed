#pragma once
// MissionGoalHooks: what the goal rows tell the tutorial above them: a goal with a time limit was
// shown (the tutorial keeps a flag of it). The tutorial installs its manager at the game's start;
// without one the absent hooks log once and do nothing.
class MissionGoalHooks {
 public:
  virtual ~MissionGoalHooks() = default;
  virtual void OnTimedGoalShown() = 0;

  // The tutorial's hooks (null: the absent ones).
  static void Install(MissionGoalHooks* hooks);
  static MissionGoalHooks& Get();
};
