#pragma once
// The touch bridge from the engine's view into the game's touch input. The game's input layer
// installs the handler; until it does (or while the game has no input manager) touches go nowhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ios {

enum class TouchPhase : std::uint8_t { kBegan, kMoved, kStationary, kEnded, kCancelled };

// One touch as the platform reports it: a stable id for the finger, its phase and its location
// in the view (points).
struct Touch {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::kBegan;
  double x = 0;
  double y = 0;
};

}  // namespace ios

struct GameBridge {
  // Receives began, moved, ended and cancelled touches with their position in surface pixels.
  using TouchHandler = std::function<void(const ios::Touch& touch, std::int32_t x, std::int32_t y)>;
  static void SetTouchHandler(TouchHandler handler);
  // Hands the touch to the handler by its phase; stationary touches are ignored.
  static void ForwardTouch(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  // The screen diagonal in inches of a device model (its machine identifier, e.g. "iPhone9,1"),
  // from the table of known models. An unknown model is approximated by its family (tablets 9.7,
  // everything else 4.7) and logged.
  static float GetScreenDiagonalInches(const std::string& model);

  // What the host does for the bridge where the desktop needs its window system; each hook may be
  // left empty (headless runs and tests).
  struct Hooks {
    std::function<void(bool disabled)> setIdleTimerDisabled;  // the screen saver stays off while set
    std::function<void(bool shown)> setActivityIndicator;     // shows or removes the busy overlay
    std::function<void*()> rootView;                          // the game window's handle
  };
  static void SetHooks(Hooks hooks);

  // Whether the device is a tablet (the host's choice on a desktop; false by default).
  // Whether the device is a phone with a notch at the top of its screen: the platform
  // configuration's switch (off unless the host turns it on, as no such device runs this platform).
  static bool IsNotchedPhone();
  static void SetTablet(bool tablet);
  static bool IsTablet();
  // The country code of the device's locale (the platform configuration's; empty when unknown).
  static std::string GetLocaleCountry();
  // The device's preferred language as a phone's language tag, made from the platform
  // configuration's locale: language, then the region after a dash ("fr" and "FR" give "fr-FR");
  // Chinese takes its script ("zh_TW" and "zh_HK" give "zh-Hant-...", other regions "zh-Hans-...").
  // "en" when the locale names no language (the "C" locale).
  static std::string GetPreferredLanguage();
  // The store's own review prompt: there is none on the desktop (false, nothing asked); the game
  // shows its own rate pop-up instead.
  static bool RequestReview();
  // The game keeps the screen awake while it runs and lets it sleep when suspended.
  static void SetIdleTimerDisabled(bool disabled);
  static bool IsIdleTimerDisabled();
  // A desktop window does not rotate: only the flag is kept.
  static void SetAllowRotation(bool allow, bool reapply);
  static bool IsRotationAllowed();
  // The native root view the web pages open over: the host window's handle where the host shows
  // web views (its hook), null otherwise (headless runs and tests).
  static void* GetRootView();
  // One console line "--rere : <text>".
  static void Log(const char* text);
  // The busy indicator that covers the root view (a dimmed overlay on the desktop).
  static void ShowActivityIndicator();
  static void HideActivityIndicator();
  // Tracking authorisation is not available on the desktop: nothing is asked and no completion
  // follows, as on systems without the authorisation prompt.
  static void RequestTrackingAuthorization();
  // Receives the authorisation status as the game's tracking front takes it (0 not determined,
  // 1 authorised, 2 denied, 3 restricted); the game installs it at start.
  using TrackingAuthorizationHandler = std::function<void(std::int32_t status)>;
  static void SetTrackingAuthorizationHandler(TrackingAuthorizationHandler handler);
  // The request's completion with the system's status (0 not determined, 1 restricted, 2 denied,
  // 3 authorised): the handler gets 0, 3, 2 or 1; any other status is not passed on.
  static void OnTrackingAuthorization(std::int32_t systemStatus);
  // The system uptime in whole seconds, counting time spent suspended (CLOCK_BOOTTIME).
  static std::int64_t GetSystemUptime();

  // The motion manager: what sensors the device has, and starting and stopping their updates. A
  // desktop has none (the default); tests install one with sensors.
  class MotionManager {
   public:
    virtual ~MotionManager() = default;
    virtual bool HasAccelerometer() const = 0;
    virtual bool HasGyroscope() const = 0;
    virtual void StartUpdates() = 0;
    virtual void StopUpdates() = 0;
  };
  // Told once, at the first motion request, which sensors the device has (the motion input
  // installs it).
  using MotionSensorsHandler = std::function<void(bool accelerometer, bool gyroscope)>;
  static void SetMotionManager(std::unique_ptr<MotionManager> manager);
  static void SetMotionSensorsHandler(MotionSensorsHandler handler);
  // Starts the motion updates; the first request reports the sensors found first.
  static void EnableMotion();
  static void DisableMotion();
};
