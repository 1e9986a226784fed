#pragma once
// A fresh stage for starting the game options: the user defaults and the documents folder in a
// temporary folder, a fake device whose documents folder is that one, no colour-correction store
// from an earlier test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FakeDeviceQueries.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"

class OptionsFixture : public testkit::TempDirTest {
 protected:
  OptionsFixture() {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "preferences").string();
    std::filesystem::create_directories(Documents());
    device_->documents = Documents().string();
    ColorCorrection::Reset();
  }
  ~OptionsFixture() override {
    ColorCorrection::Reset();
    kiv::PlatformConfig::Instance() = saved_;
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

 private:
  kiv::PlatformConfig saved_;
};
