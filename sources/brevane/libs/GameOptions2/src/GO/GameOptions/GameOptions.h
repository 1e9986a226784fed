#pragma once
// The process-wide manager of the remote game options. At start it fills the device specs, picks
// the profile file to use (the copy saved from the last download, else the one shipped with the
// game), chooses one quality profile per profile type by the specs and fills the active option
// values, which the rendering switches, the render set-up and colour correction read. One exists
// per process: constructing it makes it the one that Instance answers, destroying it clears that
// again.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GO/DeviceSpecs/DeviceSpecs.h"
#include "GO/GameOptions/OptionTable.h"

namespace Json {
class Value;
}
class Nyra;
class NyraRequest;
struct FpsMeasurement;
struct FpsResult;

// One tracking event waiting for the tracking callback: its id and its JSON body.
struct QueuedEvent {
  std::int32_t id = 0;
  std::string body;
};

// What the Game hands to GameOptions::Initialize.
struct GameOptionsInitParams {
  // The whole text of the shipped "gameprofiles.json"; empty when the Game found none.
  std::string profileText;
  // The game's online client identifier (fields joined by ":").
  std::string clientId;
  // Profile type -> slider steps (above 0 one profile better, below 0 that many lower); the
  // stored "GameOptionsGPUProfile" decides the type "GPU".
  std::map<std::string, std::int32_t> initialSliderValues;
};

class GameOptions {
 public:
  struct File;
  struct UserDefaults;
  class DebugServer;
  // The tracking service's entry: the event id and its body as a zero-terminated text.
  using TrackingCallback = void (*)(std::int32_t eventId, const char* body);
  // Where the log's lines go (without their line end); standard output unless a test takes them.
  using LogSink = std::function<void(const std::string& line)>;

  // Empty option values (none yet) and the platform's device-spec provider with an empty table.
  GameOptions();
  ~GameOptions();
  GameOptions(const GameOptions&) = delete;
  GameOptions& operator=(const GameOptions&) = delete;

  // The manager created last and still alive, or null.
  static GameOptions* Instance();

  // The start: fills the device specs, takes the slider of "GPU" from the user defaults, wipes
  // the downloaded copy when the client identifier changed (a new version), then chooses the
  // profiles from the saved copy in the user folder when it reads and has library version 1, else
  // from the shipped text (a saved copy that does not read is deleted with its e-tag), and makes
  // the colour-correction store. False when the shipped text is needed and does not read as a
  // JSON object or array (nested deeper than the reader's limit of 1000 levels included) or its
  // library version is not 1: no profiles, empty option values, configuration version -1, and a
  // later call runs again. Once it succeeded, later calls answer true and change nothing.
  bool Initialize(const GameOptionsInitParams& params);
  bool IsInitialized() const { return initialized_.load(std::memory_order_acquire); }

  // The log of the remote game options: "GameOptions: " and the formatted text (cut to 1 023
  // bytes) on standard output, only once the live manager has initialised and while the debug flag
  // "enable_debug_output" is on. Any thread may call them once the start is over.
  static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Replaces the log's destination (an empty function: standard output again).
  static void SetLogSink(LogSink sink);
  // The first documents folder of the user, where the debug folder lies.
  static std::string GetCheatsPath();

  // The profile-file reader: comments refused, the root an object or an array. False (with a log
  // line) for any other text, one nested past the reader's depth limit included.
  static bool ParseProfileJson(const std::string& text, Json::Value& root);

  // The chosen profile of a profile type, or "0" when the type has none.
  std::string GetSelectedProfile(const std::string& type) const;
  const std::map<std::string, std::string>& SelectedProfiles() const { return selected_; }
  // The profile types of the file, in the order they were processed (by name).
  const std::vector<std::string>& ProfileTypes() const { return profileTypes_; }
  // The file's "file_version"; 0 before a start, -1 after a failed one.
  std::int32_t ConfigurationVersion() const { return configurationVersion_; }
  // The quality slider of the type "GPU": the steps taken down (0 or negative) and the number of
  // positions (the lower profiles, the matched one and the better one when there is one).
  std::int32_t SliderPosition() const { return sliderPosition_; }
  std::int32_t SliderStepCount() const { return sliderStepCount_; }
  const std::map<std::string, std::int32_t>& SliderValues() const { return sliders_; }
  // The documents folder the saved copy lives in (the device-facts entry "USER_FOLDER").
  const std::string& UserFolder() const { return userFolder_; }
  // For each chosen profile in type order: the type, the profile loaded with how the slider moved
  // it, and the slider's row from the lowest profile to the better one; a line each.
  std::string DescribeProfiles() const;

  // Stores a profile file's effect value under the key in the map of its JSON kind: integer, real
  // (as a float), string or boolean. Null, arrays, objects and unsigned integers past the signed
  // 32-bit range are not stored, and the answer is false.
  static bool AddEffect(OptionTable& table, const std::string& key, const Json::Value& value);
  // Appends every piece of the text between its start, each separator and its end (adjacent
  // separators give an empty piece). The separator is not empty.
  static void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out);

  // The 16 values of the tag's colour matrix while colour correction is on, else (and for an
  // unknown tag) the identity.
  std::vector<float> GetList(const std::string& tag) const;
  // Reads the tag's parameters from the active option values again and recomputes its matrix.
  void UpdateColorMatrix(const std::string& tag);
  bool ColorCorrectionEnabled() const { return colorCorrection_; }

  // The per-frame step, after the online client delivered its completions: once the start
  // succeeded, a one-pass refresh (the device-spec event once per version, slider changes, the
  // profile file's e-tag and, when it changed, its download into the user folder for the next
  // start), then one queued event per frame to the tracking callback and the frame-rate tick; in
  // every frame the realtime debug server's turn.
  void Update();
  // Takes the online client (an expired handle clears it).
  void SetNyra(const std::weak_ptr<Nyra>& nyra);
  // Installs (or, with null, removes) the tracking callback.
  void SetTrackingCallback(TrackingCallback callback);
  void QueueEvent(QueuedEvent event);
  // Completion of the e-tag query and of the download, on the game thread.
  void OnAssetRequestDone(NyraRequest& request);
  // 0 .. 9: 3 waits for the online client, 4 and 7 for an answer, 9 is the end of the pass.
  std::int32_t RefreshState() const { return refreshState_; }
  const std::deque<QueuedEvent>& PendingEvents() const { return pendingEvents_; }
  // The bodies of the device-spec event and of a slider event for the profile type.
  std::string DeviceSpecsEventBody() const;
  std::string SliderEventBody(const std::string& type) const;

  // Frame-rate measurement by label (see FpsTracker). Start: false while the label runs. Stop: 0
  // for a label that does not run, the average when a summary was made, else -1. Report: true when
  // a summary of a label other than "InternalDebug" was sent.
  bool FpsStart(const std::string& label);
  float FpsStop(const std::string& label);
  bool FpsReport(const std::string& label);
  void WriteFpsReportFile(const FpsMeasurement& measurement, const std::string& label);
  void FpsTick();
  // The application is active again: the pause is not counted as frame time.
  void FpsResume();

  // The device-spec lines of the log, the profile dump and the frame-rate report file; a spec
  // without a value is added to the specs with an empty one.
  std::string CollectDeviceSpecs(CDeviceSpecs& specs) const;
  // The profile dump in the debug folder (only with "enable_profile_logging").
  void DumpProfiles();
  // The dump's text.
  std::string ProfileDumpText();
  // A device report to the options service: kind 0 the device's address, kind 2 a frame-rate
  // result. Only in debug mode; failures are logged.
  void PostDebugReport(std::int32_t kind, const FpsResult* result);
  // The report's JSON text.
  std::string DebugReportText(std::int32_t kind, const FpsResult* result);
  // Sends an HTTP/1.0 form post on the server object's connected client socket.
  static void DebugPost(DebugServer& server, const std::string& hostValue, const std::string& path,
                        const std::string& body);

  // The realtime debug server's turn in the frame: a packet waiting is handled and answered.
  void ReadDebugJsonFromNetwork();
  // A received packet's reply: 1 nothing received, 2 not JSON (the reader's messages, at most 250
  // characters), 0 or 3 a partial update applied (3: with keys the option values lacked), 4 a whole
  // configuration saved for the next start.
  void HandleDebugPacket(const std::string& text, std::int32_t& code, std::string& reply);
  // Stores the "values" of a partial update in the option values and recomputes every colour
  // matrix; the number of keys that were not there before.
  std::int32_t ApplyDebugValues(const Json::Value& document);

  // The active option values; null until they were set. Readers treat null as a table without
  // keys and fall back to their own defaults.
  const OptionTable* GetOptionValues() const { return options_.get(); }
  // Replaces the active option values (null clears them).
  void SetOptionValues(std::unique_ptr<OptionTable> options) { options_ = std::move(options); }

  CDeviceSpecs& GetDeviceSpecs() { return *specs_; }
  const CDeviceSpecs& GetDeviceSpecs() const { return *specs_; }
  // Replaces the device-spec provider (null keeps the current one).
  void SetDeviceSpecs(std::unique_ptr<CDeviceSpecs> specs);

  // The saved copy's file name in the user folder, and the user-defaults keys.
  static constexpr const char* kSavedFile = "GameOptions_saved.json";
  static constexpr const char* kGameVersionKey = "GameVersion";
  static constexpr const char* kEtagKey = "GameOptionsEtag.t";
  static constexpr const char* kDynamicSpecsKey = "dyanmicSpecs.t";
  static constexpr const char* kGpuProfileKey = "GameOptionsGPUProfile";
  static constexpr const char* kSliderUpdatesKey = "sliderUpdates.t";
  static constexpr const char* kAssetName = "GameOptions";
  static constexpr std::int32_t kDeviceSpecsEvent = 119453;
  static constexpr std::int32_t kSliderUpdateEvent = 119455;
  static constexpr std::int32_t kFpsReportEvent = 119456;
  static constexpr const char* kInternalDebugLabel = "InternalDebug";

 private:
  // Wipes the downloaded copy when the client identifier is not the one stored.
  void CheckVersion(const std::string& clientId);
  // The document to apply: the saved copy or the shipped text; false when neither is usable.
  bool ChooseConfiguration(const std::string& shippedText, Json::Value& document);
  void ApplyProfiles(const Json::Value& profiles);
  void ApplyProfileType(const std::string& type, const Json::Value& entry);

  std::unique_ptr<CDeviceSpecs> specs_;
  std::map<std::string, std::string> selected_;
  std::map<std::string, std::string> matched_;
  std::map<std::string, std::string> better_;
  std::map<std::string, std::vector<std::string>> lower_;
  std::map<std::string, std::int32_t> sliders_;
  std::vector<std::string> profileTypes_;
  std::int32_t configurationVersion_ = 0;
  std::int32_t sliderPosition_ = 0;
  std::int32_t sliderStepCount_ = 0;
  std::string userFolder_;
  // Read by Log from any thread.
  std::atomic<bool> initialized_{false};
  std::unique_ptr<OptionTable> options_;
  bool colorCorrection_ = false;
  std::int32_t refreshState_ = 0;
  std::deque<QueuedEvent> pendingEvents_;
  TrackingCallback trackingCallback_ = nullptr;
  // Weak: the game's teardown of the online client is not held up by the options.
  std::weak_ptr<Nyra> nyra_;
  std::string serverEtag_;
  std::string downloadedText_;

  // Refresh steps.
  void QueueSliderUpdates();
  // Starts the e-tag query (4509) or the download (4501); false while the client is not ready.
  bool StartAssetRequest(std::int32_t opCode);
  void SaveDownload();
  void DeliverEvent();
};
