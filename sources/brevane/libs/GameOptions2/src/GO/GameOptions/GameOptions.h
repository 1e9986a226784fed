#pragma once
// The process-wide manager of the remote game options. It owns the device specs and the active
// option values of the device's quality profile, which the rendering switches and the render
// set-up read. One exists per process: constructing it makes it the one that Instance answers,
// destroying it clears that again.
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

class GameOptions {
 public:
  // Empty option values (none yet) and an empty device-spec table.
  GameOptions();
  ~GameOptions();
  GameOptions(const GameOptions&) = delete;
  GameOptions& operator=(const GameOptions&) = delete;

  // The manager created last and still alive, or null.
  static GameOptions* Instance();

  // Takes the client identifier and the whole text of the device-profile file (empty when there
  // is none) and keeps both, then chooses one quality profile per profile type of the file by the
  // device specs and fills the active option values: each type's defaults, then the chosen
  // profile's overrides. Slider values (type -> steps: above 0 one profile better, below 0 that
  // many profiles lower) move the choice along the matched profile's ranking.
  // An empty text starts without profiles and answers true: every reader keeps its own defaults.
  // False when the text is there but is not a JSON object or array (nested deeper than the
  // reader's limit of 1000 levels included), or its header's "library_version" is not 1: no
  // profiles, empty option values, configuration version -1. Every call starts afresh.
  bool Initialize(const std::string& clientId, const std::string& profileText,
                  const std::map<std::string, std::int32_t>& sliderValues = {});
  const std::string& ClientId() const { return clientId_; }
  const std::string& ProfileText() const { return profileText_; }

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
  // For each chosen profile in type order: the type, the profile loaded with how the slider moved
  // it, and the slider's row from the lowest profile to the better one; a line each.
  std::string DescribeProfiles() const;

  // Stores a profile file's effect value under the key in the map of its JSON kind: integer, real
  // (as a float), string or boolean. Null, arrays, objects and unsigned integers past the signed
  // 32-bit range are not stored, and the answer is false.
  static bool AddEffect(OptionTable& table, const std::string& key, const Json::Value& value);

  // Named float lists of the options ("Main": the 16 values of the colour-correction matrix);
  // empty when the options have no such list.
  std::vector<float> GetList(const std::string& name) const;
  void SetList(const std::string& name, std::vector<float> values) { lists_[name] = std::move(values); }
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

 private:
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
  std::unique_ptr<OptionTable> options_;
  std::string clientId_;
  std::string profileText_;
  std::map<std::string, std::vector<float>> lists_;
  bool colorCorrection_ = false;
  std::uint64_t updates_ = 0;
  std::int64_t clockStampMs_ = 0;
  bool measurementPaused_ = false;
};
