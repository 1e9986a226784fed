#include "GameStates/InLevelHooks.h"

#include <atomic>

#include "GUI/HUD/GameModeGUIBase.h"
#include "core/Log.h"

namespace {

class AbsentInLevelHooks final : public InLevelHooks {
 public:
  bool IsLevelPaused() const override {
    Absent();
    return false;
  }
  void SetLevelPaused(bool) override { Absent(); }
  void RequestRestart() override { Absent(); }
  TimeScaleState GetTimeScale() const override {
    Absent();
    return {};
  }
  void SetTimeScale(const TimeScaleState&) override { Absent(); }

 private:
  void Absent() const {
    // exchange returns the previous value, so only the first call through any method logs.
    if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no game hooks: the in-level pause and restart are off");
  }
  mutable std::atomic<bool> logged_ = false;
};

AbsentInLevelHooks g_absent;
InLevelHooks* g_hooks = nullptr;

}  // namespace

void InLevelHooks::Install(InLevelHooks* hooks) { g_hooks = hooks; }

InLevelHooks& InLevelHooks::Get() { return g_hooks ? *g_hooks : g_absent; }

void SetLevelPause(bool paused) {
  InLevelHooks& hooks = InLevelHooks::Get();
  if (hooks.IsLevelPaused() == paused) return;
  hooks.SetLevelPaused(paused);
  if (GameModeGUIBase* hud = GameModeGUIBase::Instance())
    if (const auto& mark = hud->GetPauseResult()) *mark = paused ? 1 : 0;
}
