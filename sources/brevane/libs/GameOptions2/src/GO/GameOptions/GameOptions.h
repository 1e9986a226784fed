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
  // is none) and keeps both. False when the text is there but is not a JSON document (nested
  // deeper than the reader's limit of 1000 levels included); the options then stay at their
  // defaults.
  bool Initialize(const std::string& clientId, const std::string& profileText);
  const std::string& ClientId() const { return clientId_; }
  const std::string& ProfileText() const { return profileText_; }

  // Named float lists of the options ("Main": the 16 values of the colour-correction matrix);
  // empty when the options have no such list.
  std::vector<float> GetList(const std::string& name) const;
  void SetList(const std::string& name, std::vector<float> values) { lists_[name] = std::move(values); }
  bool ColorCorrectionEnabled() const { return colorCorrection_; }
  void SetColorCorrectionEnabled(bool on) { colorCorrection_ = on; }

  // The per-frame step. Newer profile files come by download (not on this platform yet), so it
  // counts the frames only.
  void Update() { ++updates_; }
  std::uint64_t Updates() const { return updates_; }
  // The frame-rate measurement: the game stamps its clock when it comes back and marks the
  // measurement paused while it is paused.
  void StampClock(std::int64_t ms) { clockStampMs_ = ms; }
  std::int64_t ClockStampMs() const { return clockStampMs_; }
  void SetMeasurementPaused(bool paused) { measurementPaused_ = paused; }
  bool MeasurementPaused() const { return measurementPaused_; }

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
  std::unique_ptr<CDeviceSpecs> specs_;
  std::unique_ptr<OptionTable> options_;
  std::string clientId_;
  std::string profileText_;
  std::map<std::string, std::vector<float>> lists_;
  bool colorCorrection_ = false;
  std::uint64_t updates_ = 0;
  std::int64_t clockStampMs_ = 0;
  bool measurementPaused_ = false;
};
