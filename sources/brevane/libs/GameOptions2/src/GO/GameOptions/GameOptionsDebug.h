#pragma once
// The debug mode of the remote game options, for testers: switched on by files in a debug folder
// of the documents folder ("<documents>/<client id up to its first ':'>/") and inert without them.
// "go.txt" holds the debug flags and spec overrides; "GameOptions_debug.json" a configuration used
// once at the next start. One object exists per process; GameOptions makes it at its start.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "GO/DeviceSpecs/DeviceSpecs.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/OptionTable.h"

class GameOptionsDebug {
 public:
  GameOptionsDebug();
  ~GameOptionsDebug();
  GameOptionsDebug(const GameOptionsDebug&) = delete;
  GameOptionsDebug& operator=(const GameOptionsDebug&) = delete;

  // The process-wide object, made when none exists yet.
  static GameOptionsDebug& CreateOnce();
  static GameOptionsDebug* Instance();
  // Forgets the process-wide object and its server (tests start afresh).
  static void Reset();

  // Whether the process-wide debug table holds the flag as the bool true.
  static bool IsEnabled(const std::string& flag);

  // The start: the endpoint host and "server_host", the settings of "go.txt", the realtime server
  // when its flag is on (kept when an earlier start made it), and the one-shot configuration's text
  // (empty without one).
  std::string Init(const std::string& clientId);
  // Reads "go.txt" of the client's debug folder into the tables.
  void LoadSettings(const std::string& clientId);
  // Loads a settings text: sections of option values; "override_specs" into the device-fact overrides,
  // every other section into the debug table. Nothing for a text that is not a JSON object.
  void LoadSettingsText(const std::string& text);
  // The one-shot configuration: its text, and the file deleted and "have_debug_json" set; empty
  // when there is none.
  std::string TakeDebugJson();
  // Integer, then text overrides replace or add device specs; reals and bools are not applied. A
  // "USER_FOLDER" outside the documents folder is refused.
  void ApplySpecOverrides(CDeviceSpecs& specs) const;
  static void SetSpec(CDeviceSpecs& specs, const std::string& key, const SpecValue& value);

  const std::string& DebugFolder() const { return debugFolder_; }
  const std::string& EndpointHost() const { return endpointHost_; }
  const OptionTable& DebugTable() const { return debugTable_; }
  const OptionTable& SpecOverrides() const { return specOverrides_; }
  // The realtime server; null unless it was started.
  GameOptions::DebugServer* Server() const { return server_.get(); }

  static constexpr const char* kSettingsFile = "go.txt";
  static constexpr const char* kDebugJsonFile = "GameOptions_debug.json";
  static constexpr const char* kFpsReportFile = "fpsReport.txt";

 private:
  std::unique_ptr<GameOptions::DebugServer> server_;
  OptionTable debugTable_;
  OptionTable specOverrides_;
  std::string endpointHost_;
  std::string debugFolder_;
};
