/*
 * Stands between the game and its host as static functions over hooks, handlers and a motion
 * manager installed from outside. These live with a few flags in one BridgeState, apart from the
 * touch handler, which has its own holder. A call whose hook or handler is empty still updates its
 * flag but forwards nothing. The Pell file functions keep no state here: they pass a
 * kiv::FileStream around as an opaque handle, from PellFileOpen to PellFileClose.
 */
#include "ios/GameBridge.h"

#include <cctype>
#include <ctime>
#include <string>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/FileStream.h"

namespace {
// Created on first use and never deleted, so a touch or a change of handler during exit still
// finds a live object. State() works the same way.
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
  // Set once EnableMotion has reported the sensors; SetMotionManager clears it.
  bool motionChecked = false;
  GameBridge::TrackingAuthorizationHandler trackingAuthorization;
  GameBridge::GameInfoSender gameInfoSender;
};
BridgeState& State() {
  static BridgeState* state = new BridgeState();
  return *state;
}
}  // namespace

void GameBridge::SetHooks(Hooks hooks) { State().hooks = std::move(hooks); }
void GameBridge::SetTablet(bool tablet) { State().tablet = tablet; }
bool GameBridge::IsTablet() { return State().tablet; }
std::string GameBridge::GetLocaleCountry() { return kiv::PlatformConfig::Instance().localeCountry; }

std::string GameBridge::GetPreferredLanguage() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  std::string tag;
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char c : config.localeLanguage) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A phone always has a preferred language; a machine without one (the "C" locale) speaks English,
  // as the game's first locale does.
  if (tag.empty()) return "en";
  std::string region;
  for (char c : config.localeCountry) region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Relies on both parts having their case settled above: "ZH" with "hk" gives "zh-Hant-HK", and
  // "zh" without a region gives "zh-Hans".
  if (tag == "zh") tag += (region == "TW" || region == "HK" || region == "MO") ? "-Hant" : "-Hans";
  if (!region.empty()) tag += "-" + region;
  return tag;
}

bool GameBridge::RequestReview() { return false; }

std::string GameBridge::GetBundleIdentifier() { return kiv::PlatformConfig::Instance().bundleIdentifier; }

void GameBridge::OpenUrl(const std::string& /*url*/) {}

void* GameBridge::GetRootViewController() {
  // Only the address is used, the same at each call. No interface object lies behind it, so it
  // must not be treated as one.
  static char guiRoot = 0;
  return &guiRoot;
}

void GameBridge::SetGameInfoSender(GameInfoSender sender) { State().gameInfoSender = std::move(sender); }

void GameBridge::SendGameInfo(const std::string& language, const std::string& version, const std::string& gameCode,
                              bool resumed, std::int32_t gameNumber, const std::string& baseUrl) {
  if (State().gameInfoSender) State().gameInfoSender(language, version, gameCode, resumed, gameNumber, baseUrl);
}

void* GameBridge::GetRootView() { return State().hooks.rootView ? State().hooks.rootView() : nullptr; }

void GameBridge::SetIdleTimerDisabled(bool disabled) {
  // Stored before the hook runs, so the flag is right even without a hook. A hook installed later
  // is not told of the earlier value.
  State().idleTimerDisabled = disabled;
  if (State().hooks.setIdleTimerDisabled) State().hooks.setIdleTimerDisabled(disabled);
}
bool GameBridge::IsIdleTimerDisabled() { return State().idleTimerDisabled; }

void GameBridge::SetAllowRotation(bool allow, bool reapply) {
  State().rotationAllowed = allow;
  // Withdrawing permission never turns the interface, even with reapply set.
  if (reapply && allow && State().hooks.attemptRotation) State().hooks.attemptRotation();
}
bool GameBridge::IsRotationAllowed() { return State().rotationAllowed; }

void GameBridge::Log(const char* text) { ios::NSLogText((std::string("--rere : ") + (text ? text : "")).c_str()); }

void GameBridge::ShowActivityIndicator() {
  // Calls are not counted: after several shows a single hide removes the indicator, and the hook
  // hears only real changes.
  if (State().activityIndicator) return;
  State().activityIndicator = true;
  if (State().hooks.setActivityIndicator) State().hooks.setActivityIndicator(true);
}
void GameBridge::HideActivityIndicator() {
  if (!State().activityIndicator) return;
  State().activityIndicator = false;
  if (State().hooks.setActivityIndicator) State().hooks.setActivityIndicator(false);
}

void GameBridge::RequestTrackingAuthorization() {
  // The handler runs inside this call, so it must be installed beforehand or the answer is
  // dropped.
  OnTrackingAuthorization(kiv::PlatformConfig::Instance().trackingAuthorizationStatus);
}

void GameBridge::SetTrackingAuthorizationHandler(TrackingAuthorizationHandler handler) {
  State().trackingAuthorization = std::move(handler);
}

void GameBridge::OnTrackingAuthorization(std::int32_t systemStatus) {
  // Not determined, restricted, denied, authorised.
  static constexpr std::int32_t kPassed[] = {0, 3, 2, 1};
  // Keeps the table index in range. The table swaps 1 and 3 and leaves 0 and 2 as they are.
  if (systemStatus < 0 || systemStatus > 3) return;
  if (State().trackingAuthorization) State().trackingAuthorization(kPassed[systemStatus]);
}

void GameBridge::SetMotionManager(std::unique_ptr<MotionManager> manager) {
  State().motion = std::move(manager);
  // Makes the next EnableMotion report the sensors of the new manager.
  State().motionChecked = false;
}

void GameBridge::SetMotionSensorsHandler(MotionSensorsHandler handler) { State().motionSensors = std::move(handler); }

GameBridge::MotionUpdates GameBridge::MotionUpdatesFor(bool accelerometer, bool gyroscope) {
  if (accelerometer && gyroscope) return MotionUpdates::kDeviceMotion;
  if (accelerometer) return MotionUpdates::kAccelerometer;
  if (gyroscope) return MotionUpdates::kGyroscope;
  return MotionUpdates::kNone;
}

void GameBridge::EnableMotion() {
  BridgeState& s = State();
  const bool accelerometer = s.motion && s.motion->HasAccelerometer();
  const bool gyroscope = s.motion && s.motion->HasGyroscope();
  // The flag is set before the handler is called, so a handler that calls EnableMotion again is
  // not told twice. Without a manager the handler hears false for both sensors and nothing is
  // logged. A handler installed after this first pass hears nothing until the manager is replaced.
  if (!s.motionChecked) {
    s.motionChecked = true;
    if (s.motion && !accelerometer && !gyroscope) {
      KIV_LOG(kiv::kLogWarning, "ERROR - no motion-sensing hardware accessable at all. something is seriously wrong!");
    }
    if (s.motionSensors) s.motionSensors(accelerometer, gyroscope);
  }
  const MotionUpdates kind = MotionUpdatesFor(accelerometer, gyroscope);
  if (s.motion && kind != MotionUpdates::kNone) s.motion->StartUpdates(kind, kMotionInterval);
}

void GameBridge::DisableMotion() {
  BridgeState& s = State();
  if (!s.motion) return;
  // The kind is worked out again from the sensors, not remembered from EnableMotion, so it matches
  // the started kind only while the manager gives the same answers.
  const MotionUpdates kind = MotionUpdatesFor(s.motion->HasAccelerometer(), s.motion->HasGyroscope());
  if (kind != MotionUpdates::kNone) s.motion->StopUpdates(kind);
}

void GameBridge::SetTouchHandler(TouchHandler handler) { Handler() = std::move(handler); }

void GameBridge::ForwardTouch(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  // Calling an empty std::function would throw, so a missing handler is caught here.
  if (touch.phase == ios::TouchPhase::kStationary || !Handler()) return;
  Handler()(touch, x, y);
}

std::int64_t GameBridge::GetSystemUptime() {
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec);
}

namespace {
kiv::FileStream* StreamOf(void* handle) { return static_cast<kiv::FileStream*>(handle); }
}  // namespace

void* GameBridge::PellFileOpen(const char* path, std::int32_t /*mode*/) {
  // The stream normalises the name, as for every data file.
  auto* stream = new kiv::FileStream(kiv::String(path ? path : ""), kiv::FileStream::kRead);
  // The outcome is not checked here: the caller gets a handle either way and must give it to
  // PellFileClose, which frees it.
  stream->Open();
  return stream;
}

std::int32_t GameBridge::PellFileRead(void* destination, std::int32_t elementSize, std::int32_t count, void* stream) {
  // Positive sizes keep the unsigned casts and the division below valid. With elements of 4 bytes,
  // 18 bytes read count as 4 elements.
  if (elementSize <= 0 || count <= 0 || !stream) return 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(elementSize) * static_cast<std::uint32_t>(count);
  return static_cast<std::int32_t>(StreamOf(stream)->Read(destination, bytes) /
                                   static_cast<std::uint32_t>(elementSize));
}

std::int32_t GameBridge::PellFileWrite(const void*, std::int32_t, std::int32_t, void*) {
  KIV_LOG(kiv::kLogError, "PellFileWrite is unsupported!");
  return -1;
}

std::int32_t GameBridge::PellFileSeek(void* stream, std::int32_t offset, std::int32_t origin) {
  if (!stream) return 0;
  kiv::FileStream* file = StreamOf(stream);
  switch (origin) {
    case 0:
      file->Seek(static_cast<std::uint32_t>(offset));
      break;
    case 1:
      file->Skip(offset);
      break;
    case 2:
      // Added in signed 64 bits so that a negative offset counts back from the end: size 1000 with
      // offset -100 seeks to 900.
      file->Seek(static_cast<std::uint32_t>(static_cast<std::int64_t>(file->GetSize()) + offset));
      break;
    default:
      break;
  }
  return 0;
}

std::int32_t GameBridge::PellFileTell(void* stream) {
  return stream ? static_cast<std::int32_t>(StreamOf(stream)->Tell()) : -1;
}

std::int32_t GameBridge::PellFileClose(void* stream) {
  // A null handle is accepted and does nothing. Any other handle is invalid after this call.
  if (kiv::FileStream* file = StreamOf(stream)) {
    file->Close();
    delete file;
  }
  return 0;
}
