#pragma once
// OnlineFramework: a few background services beside the online client, the tracking SDK, the CRM
// manager and the platform layer. One per process: the game's services create it right after those
// four (it keeps weak references to them), the game's manager initialisation initialises it, and
// the game's suspend and resume pause and resume it. Once initialised it holds the connectivity
// tracker, the geolocation writer, the detections (the CRM configuration monitors) with the
// game-options event sender, the limitation pop-up listener, and two threads of its own: the
// detections thread and the geolocation thread, both joined when the framework is destroyed.
//
// Besides the object, the framework's shared pieces: its initialisation parameters, its log (every
// message of the framework goes through Log) and the conversion of JSON objects into tracking
// events (AddTrackingEvent), which the game options' events and the installed-from-ad check use.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tracking/TrackingJson.h"
#include "tracking/Value.h"

class Nyra;
class PlatformLayer;
class CrmManager;
class OnlineFrameworkImpl;
namespace vtotv3 {
class Event;
class TrackingManager;
}  // namespace vtotv3

// The result of Initialize, OnPause and OnResume.
enum class OnlineFrameworkResult : std::int32_t {
  Success = 0,
  NotInitialized = 1,      // OnPause or OnResume before Initialize (or a start that failed)
  AlreadyInitialized = 2,  // a second Initialize
  AlreadyResumed = 3,      // OnResume while running
  AlreadyPaused = 4,       // OnPause while paused
};

class OnlineFramework {
 public:
  // What the game hands to Initialize; the framework owns it once accepted, and the detections
  // and their monitors read it through weak references.
  struct InitParams {
    // Run once at the start, on the initialising thread, before the framework's threads exist.
    std::function<void()> onInitialized;
    // Hand the online client to the remote game options and send their tracking events.
    bool sendNyraToGameOptions = false;
    // The connectivity tracker's level 5 instead of 0.
    bool trackConnectivity = false;
  };

  // 0 verbose, 1 info, 2 warning, 3 error.
  enum LogLevel : std::int32_t { kVerbose = 0, kInfo = 1, kWarning = 2, kError = 3 };
  // The framework's tag on every record.
  static constexpr const char* kLogTag = "OnlineFramework";
  // One message of the framework: its level, the tag, the caller's file name (the path cut after
  // its last '/' or '\'), the line and the message already formatted.
  struct LogRecord {
    std::int32_t level = 0;
    std::string tag;
    std::string file;
    std::int32_t line = 0;
    std::string message;
  };
  static LogRecord FormLogRecord(std::int32_t level, const char* tag, const char* file, std::int32_t line,
                                 const std::string& message);
  // Forms the record and hands it to the engine's log (levels 0 to 3 as debug, information,
  // warning and error), so the program's log shows what the framework does.
  static void Log(std::int32_t level, const char* tag, const char* file, std::int32_t line, const std::string& message);

  // Makes the process-wide framework with the product identifier and the four services (kept as
  // weak references), or an empty pointer while one made earlier is alive.
  static std::shared_ptr<OnlineFramework> Create(const std::string& identifier, std::weak_ptr<PlatformLayer> platform,
                                                 std::weak_ptr<Nyra> nyra, std::weak_ptr<CrmManager> crmManager,
                                                 std::weak_ptr<vtotv3::TrackingManager> trackingManager);
  static std::shared_ptr<OnlineFramework> GetInstance();

  ~OnlineFramework();
  OnlineFramework(const OnlineFramework&) = delete;
  OnlineFramework& operator=(const OnlineFramework&) = delete;

  // Takes the parameters and starts the services and the two threads; a second call answers
  // AlreadyInitialized and destroys the parameters it was given. Game thread.
  OnlineFrameworkResult Initialize(std::unique_ptr<InitParams> params);
  OnlineFrameworkResult OnPause();
  OnlineFrameworkResult OnResume();
  const std::string& ProductCode() const;

  // The tracking-event conversion. Every member of a JSON object becomes a parameter of a new
  // event of the type: texts (the empty one as "N/A"), booleans, whole numbers as int32, int64 or
  // (above the signed 64-bit range) uint64, other numbers as doubles; null, objects and arrays are
  // skipped. Null (with its log line) when the value is not an object or has no members.
  static std::shared_ptr<vtotv3::Event> MakeTrackingEvent(std::int32_t type, const vtotv3::JsonValue& value);
  // The parameter a member becomes; none for null, objects and arrays.
  static std::optional<vtotv3::Value> TrackingParameter(const vtotv3::JsonValue& member);
  // The event of the value added to the tracking manager: 1 queued, 2 refused (by the conversion,
  // a tracking manager that is gone, or the manager itself).
  static std::int32_t AddTrackingEvent(const std::weak_ptr<vtotv3::TrackingManager>& tracking, std::int32_t type,
                                       const vtotv3::JsonValue& value);
  // The text parsed (a text that is not JSON, or nests deeper than the tracking documents may,
  // reads as null) and added with the framework's tracking reference.
  static std::int32_t AddTrackingEventJson(std::int32_t type, const std::string& text);
  // The parse AddTrackingEventJson makes.
  static void ParseTrackingJson(const std::string& text, vtotv3::JsonDocument& document);
  // The framework's tracking reference: set by every game-options event sender made.
  static void SetTrackingReference(std::weak_ptr<vtotv3::TrackingManager> tracking);

 private:
  explicit OnlineFramework(std::unique_ptr<OnlineFrameworkImpl> impl);

  std::unique_ptr<OnlineFrameworkImpl> impl_;
};

// A framework message from the calling line.
#define ONLINE_FRAMEWORK_LOG(level, message) \
  ::OnlineFramework::Log((level), ::OnlineFramework::kLogTag, __FILE__, __LINE__, (message))
