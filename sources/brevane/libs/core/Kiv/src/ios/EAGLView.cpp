/*
 * Connects platform view events to the engine. Touches are scaled and handed to
 * GameBridge::ForwardTouch, a hiding keyboard closes the current KeyboardInput, and rotation
 * questions are answered from the allowed orientations. The latest view and controller constructed
 * are the shared instances, held in plain pointers that own nothing.
 */
#include "ios/EAGLView.h"

#include <utility>

#include "KivSystem/System.h"
#include "ios/Display.h"
#include "ios/Orientation.h"
#include "ios/KeyboardInput.h"

namespace ios {
namespace {
EAGLView* g_shared_view = nullptr;
EAGLViewController* g_shared_controller = nullptr;

ViewEnvironment& Environment() {
  // Never deleted, so it remains usable while other statics are destroyed at exit.
  static ViewEnvironment* environment = new ViewEnvironment();
  return *environment;
}
}  // namespace

void SetViewEnvironment(ViewEnvironment environment) { Environment() = std::move(environment); }

std::int32_t ScaleTouchCoordinate(double points, float scale) {
  // The fraction is dropped before scaling: 10.9 points at scale 2.5 become 10, then 25, not 27.
  const auto whole = static_cast<std::int32_t>(points);
  return static_cast<std::int32_t>(static_cast<float>(whole) * scale);
}

EAGLView::EAGLView() { g_shared_view = this; }

EAGLView::~EAGLView() {
  // A newer view may have taken over the pointer, and destroying an older one must not clear it.
  if (g_shared_view == this) g_shared_view = nullptr;
}

EAGLView* EAGLView::SharedInstance() { return g_shared_view; }

void EAGLView::TouchesChangedWithEvent(const std::vector<Touch>& touches) {
  const ViewEnvironment& env = Environment();
  const bool hasApplication = env.hasApplication ? env.hasApplication() : kiv::System::GetApplication() != nullptr;
  if (!hasApplication) return;
  // Read once per call, so all touches of one event share the same scale.
  float scale = 1.0f;
  if (env.touchScale) {
    scale = env.touchScale();
  } else if (const kiv::Display* display = kiv::System::GetDisplay()) {
    scale = display->GetTouchScale();
  }
  for (const Touch& t : touches) {
    GameBridge::ForwardTouch(t, ScaleTouchCoordinate(t.x, scale), ScaleTouchCoordinate(t.y, scale));
  }
}

void EAGLView::KeyboardWillHide() {
  if (KeyboardInput* input = KeyboardInput::Current()) input->Close();
}

EAGLViewController::EAGLViewController() { g_shared_controller = this; }

EAGLViewController::~EAGLViewController() {
  if (g_shared_controller == this) g_shared_controller = nullptr;
}

EAGLViewController* EAGLViewController::SharedInstance() { return g_shared_controller; }

std::uint32_t EAGLViewController::SupportedInterfaceOrientations() const {
  return OrientationMask(AllowedOrientations());
}

bool EAGLViewController::ShouldAutorotateToInterfaceOrientation(int platformValue) const {
  if (AllowedOrientations().empty()) return true;
  if (IsOrientationAllowed(EngineOrientationOf(platformValue))) return true;
  // A landscape value that is not allowed ends here; only the two portrait values go on to the
  // phone exception below.
  if (platformValue != kPlatformPortrait && platformValue != kPlatformPortraitUpsideDown) return false;
  if (!CurrentOrientationProvider().IsPhone()) return false;
  // On phones a portrait screen shown over the engine view may rotate.
  return EAGLView::SharedInstance() != nullptr && EAGLView::SharedInstance() != view_;
}

int EAGLViewController::PreferredInterfaceOrientationForPresentation() const {
  const auto& allowed = AllowedOrientations();
  if (allowed.empty()) return kPlatformLandscapeRight;
  const std::int32_t current = GetInterfaceOrientation();
  // Keeps the current orientation if it is allowed, else takes the first in the list. front()
  // needs the empty list to have returned above.
  return PlatformOrientationOf(IsOrientationAllowed(current) ? current : allowed.front());
}

void EAGLViewController::DidRotateFromInterfaceOrientation(int previousPlatformValue) {
  const std::int32_t oldCode = EngineOrientationOf(previousPlatformValue);
  // Only the previous value is passed in, so the new one comes from the current interface
  // orientation, which must already be updated when this is called.
  const std::int32_t newCode = GetInterfaceOrientation();
  // Sent even when nothing changed.
  if (RotationNotificationsEnabled()) NotifyOrientationListeners(oldCode, newCode);
}

}  // namespace ios
