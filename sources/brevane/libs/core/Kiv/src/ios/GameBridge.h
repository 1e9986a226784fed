#pragma once
// The touch bridge from the engine's view into the game's touch input. The game's input layer
// installs the handler; until it does (or while the game has no input manager) touches go nowhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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
  // from the table of known models. An unknown model (every desktop) is approximated and one
  // information line says so.
  static float GetScreenDiagonalInches(const std::string& model);
  // The model table: each known machine identifier with its screen diagonal in inches.
  struct ModelDiagonal {
    std::string_view model;
    float inches;
  };
  static std::span<const ModelDiagonal> KnownModelDiagonals();
  // The main screen's diagonal in points (the display's screen size, scale 1) over the typical density
  // of the device's idiom: 163 for a phone or an unspecified idiom, 132 for a tablet, 160 otherwise.
  static float ApproximateScreenDiagonal();

  // What the host does for the bridge where the desktop needs its window system; each hook may be
  // left empty (headless runs and tests).
  struct Hooks {
    std::function<void(bool disabled)> setIdleTimerDisabled;  // the screen saver stays off while set
    std::function<void(bool shown)> setActivityIndicator;     // shows or removes the busy overlay
    std::function<void*()> rootView;                          // the game window's handle
    std::function<void()> attemptRotation;                    // turns the interface to the device's orientation now
  };
  static void SetHooks(Hooks hooks);

  // Whether the device (kiv::System::GetDeviceModel) is one of the notched phones of the model
  // table, or the platform configuration's switch says the screen is notched.
  static bool IsNotchedPhone();
  // Whether the device is a tablet (the host's choice on a desktop; false by default).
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
  // Keeps the flag; with reapply, a controller that now allows rotation turns the interface to the
  // device's orientation at once (the host's hook; a desktop window does not turn).
  static void SetAllowRotation(bool allow, bool reapply);
  static bool IsRotationAllowed();
  // The application's bundle identifier (the platform configuration's).
  static std::string GetBundleIdentifier();
  // Opening an address through the bridge has no effect on this platform.
  static void OpenUrl(const std::string& url);
  // The native user-interface handle the consent service presents its screens in: a token standing
  // for the game's GUI root, never null.
  static void* GetRootViewController();
  // The game-information report: the arguments go unchanged and in order to the sender the game
  // installs (the promotion's report); without one the report is dropped.
  using GameInfoSender =
      std::function<void(const std::string& language, const std::string& version, const std::string& gameCode,
                         bool resumed, std::int32_t gameNumber, const std::string& baseUrl)>;
  static void SetGameInfoSender(GameInfoSender sender);
  static void SendGameInfo(const std::string& language, const std::string& version, const std::string& gameCode,
                           bool resumed, std::int32_t gameNumber, const std::string& baseUrl);
  // The native root view the web pages open over: the host window's handle where the host shows
  // web views (its hook), null otherwise (headless runs and tests).
  static void* GetRootView();
  // One console line "--rere : <text>".
  static void Log(const char* text);
  // The busy indicator that covers the root view (a dimmed overlay on the desktop).
  static void ShowActivityIndicator();
  static void HideActivityIndicator();
  // The desktop has no system prompt: the request completes at once with the platform
  // configuration's status (0, not determined, unless set).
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

  // The audio engine's file hooks: every sound file is read through a kiv::FileStream on the
  // normalised path. Open gives a stream whether or not it opened (reads on a closed one give 0
  // elements); Read returns whole elements; Write refuses with -1 and an error line; Seek origin 0
  // sets, 1 moves, 2 counts from the end with the offset added (the engine passes 0 or less) and
  // always returns 0; Close destroys the stream.
  static void* PellFileOpen(const char* path, std::int32_t mode);
  static std::int32_t PellFileRead(void* destination, std::int32_t elementSize, std::int32_t count, void* stream);
  static std::int32_t PellFileWrite(const void* source, std::int32_t elementSize, std::int32_t count, void* stream);
  static std::int32_t PellFileSeek(void* stream, std::int32_t offset, std::int32_t origin);
  static std::int32_t PellFileTell(void* stream);
  static std::int32_t PellFileClose(void* stream);

  // The motion manager: what sensors the device has, and starting and stopping their updates. A
  // desktop has none (the default); tests install one with sensors. The kind of updates follows
  // the sensors: device motion with both, accelerometer or gyroscope updates with one of them,
  // none without; every kind runs at kMotionInterval.
  enum class MotionUpdates { kNone, kDeviceMotion, kAccelerometer, kGyroscope };
  static constexpr double kMotionInterval = 1.0 / 60.0;
  class MotionManager {
   public:
    virtual ~MotionManager() = default;
    virtual bool HasAccelerometer() const = 0;
    virtual bool HasGyroscope() const = 0;
    virtual void StartUpdates(MotionUpdates kind, double intervalSeconds) = 0;
    virtual void StopUpdates(MotionUpdates kind) = 0;
  };
  // The kind of updates a device with these sensors uses.
  static MotionUpdates MotionUpdatesFor(bool accelerometer, bool gyroscope);
  // Told once, at the first motion request, which sensors the device has (the motion input
  // installs it).
  using MotionSensorsHandler = std::function<void(bool accelerometer, bool gyroscope)>;
  static void SetMotionManager(std::unique_ptr<MotionManager> manager);
  static void SetMotionSensorsHandler(MotionSensorsHandler handler);
  // Starts the updates (again at each call); the first request finds the sensors first: the
  // motion input hears them, and a manager with none logs so once.
  static void EnableMotion();
  static void DisableMotion();
};
