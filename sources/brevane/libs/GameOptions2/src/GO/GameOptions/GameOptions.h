#pragma once
// The process-wide manager of the remote game options. It owns the device specs and the active
// option values of the device's quality profile, which the rendering switches and the render
// set-up read. One exists per process: constructing it makes it the one that Instance answers,
// destroying it clears that again.
#include <memory>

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
};
