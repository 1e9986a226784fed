#pragma once
// A fresh stage for starting the game options: the user defaults and the documents folder in a
// temporary folder, a fake device whose documents folder is that one, no colour-correction store,
// debug object or frame-rate tracker from an earlier test, the frame-rate clock driven by the test,
// the debug server on a free loopback port and the log kept in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testkit/FakeDeviceQueries.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/TempDir.h"

class OptionsFixture : public testkit::TempDirTest {
 protected:
  OptionsFixture() {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.preferences = (dir_.Path() / "preferences").string();
    config.documents = Documents().string();
    config.gameOptionsDebugPort = 0;
    config.networkInterface = "brv-none0";
    ios::ResetPlatformQueryCache();
    std::filesystem::create_directories(Documents());
    device_->documents = Documents().string();
    ResetProcessObjects();
    FpsTracker::SetClock([this] { return nowMs_; });
    GameOptions::SetLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  ~OptionsFixture() override {
    ResetProcessObjects();
    FpsTracker::SetClock({});
    GameOptions::SetLogSink({});
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  static void ResetProcessObjects() {
    ColorCorrection::Reset();
    GameOptionsDebug::Reset();
    FpsTracker::Reset();
  }

  // The debug folder of the default client and a file in it.
  std::filesystem::path DebugFolder() const { return Documents() / "1"; }
  void WriteDebugFile(const std::string& name, const std::string& text) const {
    dir_.Write("documents/1/" + name, text);
  }
  // Whether a log line contains the text.
  bool Logged(const std::string& text) const {
    for (const std::string& line : log_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path Documents() const { return dir_.Path() / "documents"; }
  std::filesystem::path SavedFile() const { return Documents() / GameOptions::kSavedFile; }

  // A manager over the fake device.
  std::unique_ptr<GameOptions> MakeOptions() const {
    auto options = std::make_unique<GameOptions>();
    options->SetDeviceSpecs(FakeSpecs(device_));
    return options;
  }
  // A manager started with the shipped text and the client identifier.
  std::unique_ptr<GameOptions> Start(const std::string& shipped, const std::string& clientId = "1:game:1.0",
                                     bool* result = nullptr) const {
    std::unique_ptr<GameOptions> options = MakeOptions();
    GameOptionsInitParams params;
    params.profileText = shipped;
    params.clientId = clientId;
    const bool ok = options->Initialize(params);
    if (result) *result = ok;
    return options;
  }

  std::shared_ptr<FakeDevice> device_ = std::make_shared<FakeDevice>();
  // The frame-rate clock, in milliseconds since 1970.
  double nowMs_ = 1.7e12;
  std::vector<std::string> log_;

 private:
  kiv::PlatformConfig saved_;
};
