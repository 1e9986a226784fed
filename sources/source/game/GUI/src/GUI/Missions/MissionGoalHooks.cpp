/*
 * Keeps one unowned pointer shared by the whole program to the installed hooks, and answers with a
 * local fallback object that warns once while none are installed, so callers need no null check.
 */
#include "GUI/Missions/MissionGoalHooks.h"

#include "core/Log.h"

namespace {

class AbsentMissionGoalHooks final : public MissionGoalHooks {
 public:
  void OnTimedGoalShown() override {
    if (logged_) return;
    logged_ = true;
    KIV_LOG(kiv::kLogWarning, "[MissionGoalRow] no tutorial manager: a timed goal shown is not kept");
  }

 private:
  bool logged_ = false;
};

MissionGoalHooks* g_hooks = nullptr;

}  // namespace

void MissionGoalHooks::Install(MissionGoalHooks* hooks) { g_hooks = hooks; }

MissionGoalHooks& MissionGoalHooks::Get() {
  static AbsentMissionGoalHooks absent;
  return g_hooks ? *g_hooks : absent;
}
