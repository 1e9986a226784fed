#include "ios/GameBridge.h"

#include <cctype>
#include <ctime>
#include <string>
#include <utility>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"

namespace {
GameBridge::TouchHandler& Handler() {
  static GameBridge::TouchHandler* handler = new GameBridge::TouchHandler();
  return *handler;
}
struct BridgeState {
  GameBridge::Hooks hooks;
  bool tablet = false;
  bool idleTimerDisabled = false;
  bool rotationAllowed = false;
  bool activityIndicator = false;
  std::unique_ptr<GameBridge::MotionManager> motion;
  GameBridge::MotionSensorsHandler motionSensors;
  bool motionChecked = false;
  GameBridge::TrackingAuthorizationHandler trackingAuthorization;
};
BridgeState& State() {
  static BridgeState* state = new BridgeState();
  return *state;
}
}  // namespace

void GameBridge::SetHooks(Hooks hooks) { State().hooks = std::move(hooks); }
void GameBridge::SetTablet(bool tablet) { State().tablet = tablet; }
bool GameBridge::IsTablet() { return State().tablet; }
bool GameBridge::IsNotchedPhone() { return kiv::PlatformConfig::Instance().notchedPhone; }
std::string GameBridge::GetLocaleCountry() { return kiv::PlatformConfig::Instance().localeCountry; }

std::string GameBridge::GetPreferredLanguage() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  std::string tag;
  for (char c : config.localeLanguage) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A phone always has a preferred language; a machine without one (the "C" locale) speaks English,
  // as the game's first locale does.
  if (tag.empty()) return "en";
  std::string region;
  for (char c : config.localeCountry) region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (tag == "zh") tag += (region == "TW" || region == "HK" || region == "MO") ? "-Hant" : "-Hans";
  if (!region.empty()) tag += "-" + region;
  return tag;
}

bool GameBridge::RequestReview() { return false; }

void* GameBridge::GetRootView() { return State().hooks.rootView ? State().hooks.rootView() : nullptr; }

void GameBridge::SetIdleTimerDisabled(bool disabled) {
  State().idleTimerDisabled = disabled;
  if (State().hooks.setIdleTimerDisabled) State().hooks.setIdleTimerDisabled(disabled);
}
bool GameBridge::IsIdleTimerDisabled() { return State().idleTimerDisabled; }

void GameBridge::SetAllowRotation(bool allow, bool /*reapply*/) { State().rotationAllowed = allow; }
bool GameBridge::IsRotationAllowed() { return State().rotationAllowed; }

void GameBridge::Log(const char* text) { ios::NSLogText((std::string("--rere : ") + (text ? text : "")).c_str()); }

void GameBridge::ShowActivityIndicator() {
  if (State().activityIndicator) return;
  State().activityIndicator = true;
  if (State().hooks.setActivityIndicator) State().hooks.setActivityIndicator(true);
}
void GameBridge::HideActivityIndicator() {
  if (!State().activityIndicator) return;
  State().activityIndicator = false;
  if (State().hooks.setActivityIndicator) State().hooks.setActivityIndicator(false);
}

void GameBridge::RequestTrackingAuthorization() {}

void GameBridge::SetTrackingAuthorizationHandler(TrackingAuthorizationHandler handler) {
  State().trackingAuthorization = std::move(handler);
}

void GameBridge::OnTrackingAuthorization(std::int32_t systemStatus) {
  // Not determined, restricted, denied, authorised.
  static constexpr std::int32_t kPassed[] = {0, 3, 2, 1};
  if (systemStatus < 0 || systemStatus > 3) return;
  if (State().trackingAuthorization) State().trackingAuthorization(kPassed[systemStatus]);
}

void GameBridge::SetMotionManager(std::unique_ptr<MotionManager> manager) {
  State().motion = std::move(manager);
  State().motionChecked = false;
}

void GameBridge::SetMotionSensorsHandler(MotionSensorsHandler handler) { State().motionSensors = std::move(handler); }

void GameBridge::EnableMotion() {
  BridgeState& s = State();
  const bool accelerometer = s.motion && s.motion->HasAccelerometer();
  const bool gyroscope = s.motion && s.motion->HasGyroscope();
  if (!s.motionChecked) {
    s.motionChecked = true;
    if (s.motionSensors) s.motionSensors(accelerometer, gyroscope);
  }
  if (s.motion && (accelerometer || gyroscope)) s.motion->StartUpdates();
}

void GameBridge::DisableMotion() {
  if (State().motion) State().motion->StopUpdates();
}

void GameBridge::SetTouchHandler(TouchHandler handler) { Handler() = std::move(handler); }

void GameBridge::ForwardTouch(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touch.phase == ios::TouchPhase::kStationary || !Handler()) return;
  Handler()(touch, x, y);
}

std::int64_t GameBridge::GetSystemUptime() {
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec);
}
