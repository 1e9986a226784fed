/*
 * Keeps one process-wide record of the latest launch kind and its details, and reports changes to
 * a single registered callback. ProcessLaunchResumeOptions and ContinueUserActivity write the
 * record; the getters read it under the same lock. PlatformNotifier sits on top: it registers
 * Forward as the native callback, and Forward translates the kind and calls the function the
 * notifier holds. Unregistering takes the notifier's mutex_ first and the record's mutex second,
 * so the native side must not call out while it holds the record's.
 */
#include "platform/PlatformNotifier.h"

#include <memory>
#include <utility>

#include "core/PlatformConfig.h"
#include "thread/MainThreadQueue.h"

namespace {

constexpr std::int64_t kQuietMicros = 1'000'000;

// The native side's process-wide record. The callback is copied out and called without the lock,
// so a callback may read the record.
struct NativeState {
  std::mutex mutex;
  LaunchResumeType kind = LaunchResumeType::None;
  std::string details;
  // Shared so that a copy taken under the lock keeps the function alive when another thread
  // replaces or unregisters it before the call.
  std::shared_ptr<NativeNotificationsInfo::Callback> callback;
  bool recentlyProcessed = false;
  std::uint64_t epoch = 0;  // a pending end of a quiet second from before a Reset does nothing
  bool active = false;
};

NativeState& State() {
  static NativeState* state = new NativeState();
  return *state;
}

}  // namespace

LaunchResumeType NativeNotificationsInfo::GetLaunchResumeOptions() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().kind;
}

std::string NativeNotificationsInfo::GetLaunchResumeDetails() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().details;
}

void NativeNotificationsInfo::SetLaunchResumeOptionsCallback(Callback callback) {
  std::shared_ptr<Callback> held = callback ? std::make_shared<Callback>(std::move(callback)) : nullptr;
  LaunchResumeType kind;
  std::string details;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().callback = held;
    kind = State().kind;
    details = State().details;
  }
  // Delivers a launch recorded before registration. The lock is released by now because the
  // callback may use the getters, which lock the same non-recursive mutex.
  if (held && kind != LaunchResumeType::None) (*held)(kind, details);
}

void NativeNotificationsInfo::UnregisterCallback() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().callback.reset();
}

void NativeNotificationsInfo::ProcessLaunchResumeOptions(const LaunchOptions* options, const std::string& details) {
  NativeState& s = State();
  std::shared_ptr<Callback> call;
  LaunchResumeType kind = LaunchResumeType::None;
  std::string recorded;
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // While the application is active, the record and the quiet second both stay untouched.
    if (s.active) return;
    if (!options) {
      // A launch without options is recorded and reported even inside a quiet second.
      s.kind = LaunchResumeType::Plain;
      s.details.clear();
      call = s.callback;
      kind = s.kind;
    } else {
      if (options->isDictionary && options->holdsUserActivity) {
        // Only the kind is recorded here; ContinueUserActivity adds the link and keeps this kind.
        // Returning before recentlyProcessed is set leaves that later call free to report, unless
        // a quiet second is already running.
        s.kind = LaunchResumeType::UserActivity;
        return;
      }
      kind = LaunchResumeType::None;
      if (options->isDictionary) {
        // The first match wins: options with both an aps key and a local entry count as
        // RemoteNotification. An options object that is itself a local notification overrides this
        // result below.
        if (options->hasApsKey)
          kind = LaunchResumeType::RemoteNotification;
        else if (options->hasLocalNotificationEntry)
          kind = LaunchResumeType::LocalNotificationLaunch;
        else if (options->hasRemoteNotificationEntry)
          kind = LaunchResumeType::RemoteNotificationLaunch;
      }
      if (options->isLocalNotification) kind = LaunchResumeType::LocalNotification;
      // Inside the quiet second call stays null, so the kind worked out above is dropped.
      if (!s.recentlyProcessed) {
        s.kind = kind;
        s.details = details;
        recorded = details;
        call = s.callback;
      }
    }
    s.recentlyProcessed = true;
    generation = s.epoch;
  }
  // The quiet second ends on the main thread.
  kiv::MainThreadQueue::Instance().PostAfter(kQuietMicros, [generation] {
    std::lock_guard<std::mutex> lock(State().mutex);
    // With epoch 0 at posting and a Reset before the second ends, 1 is compared with 0 and the
    // newer state keeps its flag.
    if (State().epoch == generation) State().recentlyProcessed = false;
  });
  if (call) (*call)(kind, recorded);
}

bool NativeNotificationsInfo::ContinueUserActivity(const UserActivityInfo* activity) {
  if (!activity || activity->activityType != UserActivityInfo::kBrowsingWeb) return false;
  std::shared_ptr<Callback> call;
  LaunchResumeType kind;
  std::string details;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().details = activity->webpageUrl;
    if (State().kind != LaunchResumeType::UserActivity) State().kind = LaunchResumeType::WebLink;
    // Inside the quiet second the link is still recorded but not reported; a callback registered
    // later receives it.
    if (!State().recentlyProcessed) call = State().callback;
    kind = State().kind;
    details = State().details;
  }
  if (call) (*call)(kind, details);
  return true;
}

bool NativeNotificationsInfo::NotificationsStatus() { return kiv::PlatformConfig::Instance().notificationsAllowed; }

void NativeNotificationsInfo::SetApplicationActive(bool active) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().active = active;
}

void NativeNotificationsInfo::Reset() {
  std::lock_guard<std::mutex> lock(State().mutex);
  NativeState& s = State();
  s.kind = LaunchResumeType::None;
  s.details.clear();
  s.callback.reset();
  s.recentlyProcessed = false;
  ++s.epoch;
  s.active = false;
}

// The native callback captures this, so it has to be removed before the members go.
PlatformNotifier::~PlatformNotifier() { UnregisterLaunchResumeCallback(); }

// Local and remote codes are swapped between the two enums, so a plain cast would mix them up:
// RemoteNotificationLaunch is 1 natively and 2 here. Plain has no counterpart and becomes None.
PlatformLaunchResumeType PlatformNotifier::Convert(LaunchResumeType type) {
  switch (type) {
    case LaunchResumeType::LocalNotificationLaunch:
      return PlatformLaunchResumeType::LocalNotificationLaunch;
    case LaunchResumeType::RemoteNotificationLaunch:
      return PlatformLaunchResumeType::RemoteNotificationLaunch;
    case LaunchResumeType::UserActivity:
      return PlatformLaunchResumeType::UserActivity;
    case LaunchResumeType::LocalNotification:
      return PlatformLaunchResumeType::LocalNotification;
    case LaunchResumeType::RemoteNotification:
      return PlatformLaunchResumeType::RemoteNotification;
    case LaunchResumeType::WebLink:
      return PlatformLaunchResumeType::WebLink;
    default:
      return PlatformLaunchResumeType::None;
  }
}

std::int32_t PlatformNotifier::GetNotificationsStatus() {
  return NativeNotificationsInfo::NotificationsStatus() ? 3 : 0;
}

std::int32_t PlatformNotifier::SetLaunchResumeCallback(Callback callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (callback_) return 1;
    callback_ = std::move(callback);
  }
  // Called after mutex_ is released: when a launch is already recorded, this runs Forward at once
  // on the same thread, and Forward locks mutex_ itself.
  NativeNotificationsInfo::SetLaunchResumeOptionsCallback(
      [this](LaunchResumeType type, const std::string& details) { Forward(type, details); });
  return 0;
}

void PlatformNotifier::UnregisterLaunchResumeCallback() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A notifier that registered nothing leaves the native callback alone, as it may belong to
  // another notifier.
  if (!callback_) return;
  NativeNotificationsInfo::UnregisterCallback();
  callback_ = nullptr;
}

void PlatformNotifier::Forward(LaunchResumeType type, const std::string& details) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The native side calls a copy, so an unregister can slip in between the copying and this call.
  if (!callback_) return;
  const PlatformLaunchResumeType converted = Convert(type);
  callback_(converted, converted == PlatformLaunchResumeType::None ? std::string() : details);
}
