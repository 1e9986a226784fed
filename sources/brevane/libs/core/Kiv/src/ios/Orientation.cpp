/*
 * Translates between the engine's orientation codes and the platform's values, and swaps the list
 * of allowed orientations while reporting at most one resulting change. The platform is reached
 * through a replaceable provider, with a fixed landscape one as the fallback. The allowed list and
 * the listeners belong to kiv::System; this code keeps the provider pointer and the notification
 * switch.
 */
#include "ios/Orientation.h"

#include <algorithm>

#include "KivSystem/System.h"

namespace ios {
namespace {

// A desktop window does not rotate: the interface stays landscape right.
class FixedLandscape final : public OrientationProvider {
 public:
  int InterfaceOrientation() override { return kPlatformLandscapeRight; }
  void AttemptRotationToDeviceOrientation() override {}
  bool IsPhone() override { return false; }
};

struct State {
  bool notifications = true;
  OrientationProvider* provider = nullptr;
};

// Created on first use and never destroyed, so it can be used while static objects are being made
// or torn down.
State& TheState() {
  static State* state = new State();
  return *state;
}

}  // namespace

std::int32_t EngineOrientationOf(int platformValue) {
  switch (platformValue) {
    case kPlatformLandscapeLeft:
      return kLandscapeLeft;
    case kPlatformLandscapeRight:
      return kLandscapeRight;
    case kPlatformPortrait:
      return kPortrait;
    case kPlatformPortraitUpsideDown:
      return kPortraitUpsideDown;
    default:
      return kLandscapeRight;
  }
}

int PlatformOrientationOf(std::int32_t engineCode) {
  switch (engineCode) {
    case kLandscapeLeft:
      return kPlatformLandscapeLeft;
    case kPortrait:
      return kPlatformPortrait;
    case kPortraitUpsideDown:
      return kPlatformPortraitUpsideDown;
    default:
      return kPlatformLandscapeRight;
  }
}

std::uint32_t OrientationMaskBit(std::int32_t engineCode) {
  switch (engineCode) {
    case kLandscapeLeft:
      return 16;
    case kLandscapeRight:
      return 8;
    case kPortrait:
      return 2;
    case kPortraitUpsideDown:
      return 4;
    default:
      return 0;
  }
}

std::uint32_t OrientationMask(const std::vector<std::int32_t>& codes) {
  if (codes.empty()) return kAllOrientationsMask;
  std::uint32_t mask = 0;
  // Codes 0 and 1 give 16 | 8 = 24. Unknown codes add no bit, so a list holding nothing else
  // yields 0, unlike the empty list.
  for (std::int32_t c : codes) mask |= OrientationMaskBit(c);
  return mask;
}

void SetOrientationProvider(OrientationProvider* provider) { TheState().provider = provider; }

OrientationProvider& CurrentOrientationProvider() {
  static FixedLandscape* desktop = new FixedLandscape();
  OrientationProvider* p = TheState().provider;
  return p ? *p : *desktop;
}

std::int32_t GetInterfaceOrientation() {
  return EngineOrientationOf(CurrentOrientationProvider().InterfaceOrientation());
}

const std::vector<std::int32_t>& AllowedOrientations() { return kiv::System::AllowedOrientations(); }

bool IsOrientationAllowed(std::int32_t engineCode) {
  const auto& allowed = AllowedOrientations();
  return allowed.empty() || std::find(allowed.begin(), allowed.end(), engineCode) != allowed.end();
}

void SetAllowedOrientations(const std::vector<std::int32_t>& codes) {
  State& s = TheState();
  // Stored before the rotation attempt, because the provider decides by the allowed list whether
  // it may turn.
  kiv::System::AllowedOrientations() = codes;
  const std::int32_t oldCode = GetInterfaceOrientation();
  // The switch only affects code that asks RotationNotificationsEnabled;
  // NotifyOrientationListeners sends whatever its state.
  s.notifications = false;
  CurrentOrientationProvider().AttemptRotationToDeviceOrientation();
  s.notifications = true;
  const std::int32_t newCode = GetInterfaceOrientation();
  // Comparing the codes from before and after keeps listeners quiet when nothing turned, as with
  // the fixed landscape provider, where both are 1.
  if (oldCode != newCode) NotifyOrientationListeners(oldCode, newCode);
}

bool RotationNotificationsEnabled() { return TheState().notifications; }

void NotifyOrientationListeners(std::int32_t oldCode, std::int32_t newCode) {
  kiv::System::OrientationListeners().Notify(static_cast<std::uint32_t>(oldCode), static_cast<std::uint32_t>(newCode));
}

}  // namespace ios
