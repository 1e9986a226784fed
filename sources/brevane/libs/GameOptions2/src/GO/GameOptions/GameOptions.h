#pragma once
// The process-wide manager of the remote game options. At start it fills the device specs, picks
// the profile file to use (the copy saved from the last download, else the one shipped with the
// game), chooses one quality profile per profile type by the specs and fills the active option
// values, which the rendering switches, the render set-up and colour correction read. One exists
// per process: constructing it makes it the one that Instance answers, destroying it clears that
// again.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GO/DeviceSpecs/DeviceSpecs.h"
#include "GO/GameOptions/OptionTable.h"

namespace Json {
class Value;
}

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

  // The log of the remote game options: "GameOptions: " and the formatted text on standard output,
  // only once the live manager has initialised and while debug output is on. Any thread may call
  // them.
  static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // The debug mode's "enable_debug_output" switch.
  static void SetDebugOutput(bool on);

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

  // The per-frame step. Newer profile files come by download (not on this platform yet), so it
  // counts the frames only.
  void Update() { ++updates_; }
  std::uint64_t Updates() const { return updates_; }
  // The frame-rate measurement: the game stamps its clock when it comes back and marks the
  // measurement paused while it is paused.
  void StampClock(std::int64_t ms) { clockStampMs_ = ms; }
  void SetMeasurementPaused(bool paused) { measurementPaused_ = paused; }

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
  std::uint64_t updates_ = 0;
  std::int64_t clockStampMs_ = 0;
  bool measurementPaused_ = false;
};
