#pragma once
// ScriptApiHooks: what the script functions ask of the parts above the script API: the Game's
// speed and application mode, and the tutorial. The game installs them at start; tests their own.
// An empty hook leaves its step out (the question answers false).
#include <cstdint>
#include <functional>

#include "core/KivString.h"

struct ScriptApiHooks {
  // The Game's speed: whether its tween runs or its ramp has not reached its end; "_StartSlowMotion"
  // (base and target scale of the ramp, ramp not started); "_StopSlowMotion" (the ramp back to 1
  // over the time in and out); "TimeOverride" (the tween to the scale over the duration, while
  // the Game accepts speed changes).
  std::function<bool()> isTimeSpeedChanging;
  std::function<void(float scale)> setSlowMotionScale;
  std::function<void(std::int32_t transitionMs)> stopSlowMotion;
  std::function<void(float scale, std::uint32_t durationMs)> timeOverride;
  // The Game's cinematic flag, then its application mode recomputed.
  std::function<void(bool on)> setCinematic;
  // The tutorial manager.
  std::function<void(const kiv::String& id)> showTutorialPopUp;
  std::function<void(const kiv::String& id, std::uint32_t count, float value)> showBoosterTutorialPopUp;
  std::function<void()> hideTutorialPopUp;
  std::function<void()> showTapHint;
  std::function<void(const kiv::String& name)> startGimmickChapter;

  // The process-wide hooks.
  static ScriptApiHooks& Instance();
};
