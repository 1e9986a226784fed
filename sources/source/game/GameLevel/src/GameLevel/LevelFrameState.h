#pragma once
// LevelFrameState: the game's per-frame values as the level and its entities read them. The game
// fills it at the start of each frame (the level's libraries do not reach the game itself); tests
// fill it by hand. One process-wide state.
//
// Time-sliced work (container spawning, resets and activation, pool returns, chunk streaming) is
// measured on the budget clock, a monotonic microsecond clock that tests replace to charge a fixed
// cost per unit of work.
#include <cstdint>
#include <functional>
#include <memory>

#include "TogglesManager/RenderToggles.h"
#include "core/KivString.h"

namespace kiv::video {
class Painter;
class RenderTarget;
}  // namespace kiv::video

struct LevelFrameState {
  using Clock = std::function<std::int64_t()>;

  // The frame time of the current frame, scaled by the game speed.
  std::uint32_t frameTimeUs = 0;
  std::uint32_t frameTimeMs = 0;
  float frameTimeS = 0.0f;  // the milliseconds x 0.001
  // The frame time before the game speed, in seconds (purely visual effects run on it).
  float unscaledFrameTimeS = 0.0f;
  // The game clock in milliseconds.
  std::int64_t clockMs = 0;
  // The game's target frame rate, and the frame period the level derives from it (microseconds, 0
  // for no target).
  std::uint32_t targetFrameRate = 60;
  std::int64_t framePeriodUs = 16666;
  // Per-frame budgets of time-sliced work, microseconds.
  std::int32_t containerSpawnBudgetUs = 1000;
  std::int32_t containerActivationBudgetUs = 1000;
  std::int32_t chunkBuildBudgetUs = 1000;
  std::int32_t chunkTeardownBudgetUs = 1000;
  std::int32_t otherTrackTeardownBudgetUs = 1500;
  std::int32_t collectibleConversionBudgetUs = 1000;
  // The physics world steps on its own thread.
  bool physicsThreads = true;
  // The game's application mode (kiv::Application::AppMode).
  std::int32_t applicationMode = 0;
  // An in-level screen is open (pause menu, countdown, result screen, revive pop-up).
  bool inLevelScreen = false;
  // The game is resetting its per-level classes: the pre-render manager goes with the level.
  bool resettingClasses = false;
  // Defeated enemies release no animals.
  bool suppressAnimalRelease = false;
  // The game's 2-D painter (screen icons are drawn with it); null when there is none.
  kiv::video::Painter* painter2D = nullptr;
  // The game's 3-D painter (the level render's debug lines); null when there is none.
  kiv::video::Painter* painter3D = nullptr;
  // The game's render targets the level render draws into: the shadow map and the downsampled main
  // target (empty when the game made none).
  std::shared_ptr<kiv::video::RenderTarget> shadowMapTarget;
  std::shared_ptr<kiv::video::RenderTarget> downsampleTarget;
  // Binds the game's main render target (with the linear-depth attachment when the game uses one);
  // empty: nothing to bind.
  std::function<void()> bindMainRenderTarget;
  // The settings' "GPU" text; empty: no such setting.
  std::function<kiv::String()> gpuSetting;
  // The game's copy of the per-device rendering switches.
  RenderToggles toggles;

  // Microseconds of the budget clock (a monotonic clock unless replaced).
  std::int64_t NowUs() const;
  // Replaces the budget clock; empty restores the monotonic clock.
  void SetBudgetClock(Clock clock) { budgetClock_ = std::move(clock); }

  // The effective shadow cast group: the special group when it is set, else the plain one.
  std::int32_t EffectiveShadowCastGroup() const {
    return toggles.specialShadowsCastGroup != 0 ? toggles.specialShadowsCastGroup : toggles.shadowsCastGroup;
  }

  // The process-wide state.
  static LevelFrameState& Instance();
  // Back to the defaults (tests).
  static void Reset();

 private:
  Clock budgetClock_;
};

// Time-sliced work: each unit is measured on the budget clock and its time is taken off a budget;
// the work stops once the budget is no longer positive.
class BudgetMeter {
 public:
  BudgetMeter() : start_(LevelFrameState::Instance().NowUs()) {}
  // Subtracts the time since the last charge (or the construction) from budget.
  void Charge(std::int64_t& budget) {
    const std::int64_t now = LevelFrameState::Instance().NowUs();
    budget -= now - start_;
    start_ = now;
  }

 private:
  std::int64_t start_;
};
