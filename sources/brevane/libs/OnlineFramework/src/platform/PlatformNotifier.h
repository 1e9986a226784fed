#pragma once
// How the application was launched or brought back (a notification, a user activity, a web link)
// and whether the user allows notifications.
//
// NativeNotificationsInfo classifies the launch options and user activities the application hands
// it and remembers the last classification; PlatformNotifier converts its codes into the platform
// layer's and calls one registered callback. On Linux the host hands over a link from its command
// line (--open-url, http or https only) as a continued web-browsing activity, else a launch without
// options; the notification permission is a setting (kiv::PlatformConfig's notificationsAllowed).
// A link is data only: it is passed on as text, never opened, run or taken as a path.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The native codes.
enum class LaunchResumeType : std::int32_t {
  None = -1,  // nothing recorded yet, or options without a recognised entry
  Plain = 0,  // launched or resumed without options
  RemoteNotificationLaunch = 1,
  LocalNotificationLaunch = 2,
  UserActivity = 3,
  RemoteNotification = 5,
  LocalNotification = 6,
  WebLink = 7,
};

// The codes PlatformNotifier passes on.
enum class PlatformLaunchResumeType : std::int32_t {
  LocalNotificationLaunch = 1,
  RemoteNotificationLaunch = 2,
  UserActivity = 3,
  LocalNotification = 5,
  RemoteNotification = 6,
  WebLink = 7,
  None = 8,
};

// Launch or resume options as the classification reads them.
struct LaunchOptions {
  bool isDictionary = true;          // options that are no dictionary have no entries
  bool isLocalNotification = false;  // the options object is a local notification itself
  bool holdsUserActivity = false;    // its user-activity dictionary holds a user activity
  bool hasApsKey = false;            // a remote notification's payload ("aps")
  bool hasLocalNotificationEntry = false;
  bool hasRemoteNotificationEntry = false;
};

struct UserActivityInfo {
  static constexpr const char* kBrowsingWeb = "web-browsing";
  std::string activityType;
  std::string webpageUrl;  // the page's absolute address
};

class NativeNotificationsInfo {
 public:
  using Callback = std::function<void(LaunchResumeType, const std::string&)>;

  static LaunchResumeType GetLaunchResumeOptions();
  static std::string GetLaunchResumeDetails();
  // Replaces the callback; when a kind is recorded, calls the new one at once with it.
  static void SetLaunchResumeOptionsCallback(Callback callback);
  static void UnregisterCallback();
  // Classifies launch options (null: none); nothing while the application is active. For one
  // second of the main-thread queue's clock after options were processed, further options are
  // neither recorded nor reported.
  static void ProcessLaunchResumeOptions(const LaunchOptions* options, const std::string& details);
  // Records a continued web-browsing activity's link (kind 7, or 3 stays 3); false for another
  // activity or none.
  static bool ContinueUserActivity(const UserActivityInfo* activity);
  // Whether the user allows notifications.
  static bool NotificationsStatus();
  // Whether the application is active (the host's life cycle tells it).
  static void SetApplicationActive(bool active);
  // Back to the state at start (tests).
  static void Reset();
};

// The notifier of a platform that has no launch-resume notifications: the status codes are 0 (not
// allowed), 3 (allowed) and 4 (not supported), the registration codes 0 (registered), 1 (one
// registered already) and 3 (not supported); this one answers "not supported" to both and stores
// nothing.
class PlatformNotifierBase {
 public:
  using Callback = std::function<void(PlatformLaunchResumeType, const std::string&)>;

  PlatformNotifierBase() = default;
  virtual ~PlatformNotifierBase() = default;
  PlatformNotifierBase(const PlatformNotifierBase&) = delete;
  PlatformNotifierBase& operator=(const PlatformNotifierBase&) = delete;

  virtual std::int32_t GetNotificationsStatus() { return 4; }
  virtual std::int32_t SetLaunchResumeCallback(Callback) { return 3; }
  virtual void UnregisterLaunchResumeCallback() {}
};

class PlatformNotifier : public PlatformNotifierBase {
 public:
  PlatformNotifier() = default;
  ~PlatformNotifier() override;

  // The native code's platform code (8, with empty details, for codes without one).
  static PlatformLaunchResumeType Convert(LaunchResumeType type);

  // 3 when the user allows notifications, else 0.
  std::int32_t GetNotificationsStatus() override;
  // 0 after registering (the callback may run before this returns, with the recorded launch); 1
  // when one is registered already (the new one is dropped). The callback runs with the notifier's
  // lock held: it must not register or unregister.
  std::int32_t SetLaunchResumeCallback(Callback callback) override;
  void UnregisterLaunchResumeCallback() override;

 private:
  void Forward(LaunchResumeType type, const std::string& details);
  std::mutex mutex_;
  Callback callback_;  // under mutex_
};
