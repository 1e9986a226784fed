#pragma once
// What the tests of the device facts, the built-in events, the records and the QA server share: a
// store fixture whose platform configuration points the documents and keychain folders into the
// test's folder (the SDK's QA log is on and lands there), a boot clock set by hand, and a device
// information whose answers the test sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TrackingStoreSupport.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "tracking/Log.h"
#include "tracking/WallClock.h"

namespace trackingtest {

class HandBootClock final : public vtotv3::BootClock {
 public:
  explicit HandBootClock(double seconds) : seconds_(seconds) { vtotv3::BootClock::Install(this); }
  ~HandBootClock() override { vtotv3::BootClock::Install(nullptr); }
  HandBootClock(const HandBootClock&) = delete;
  HandBootClock& operator=(const HandBootClock&) = delete;
  double UptimeSeconds() override { return seconds_; }
  void Set(double seconds) { seconds_ = seconds; }

 private:
  double seconds_;
};

// The layer's answers, as the test sets them.
class FakeDeviceInfo final : public PlatformDeviceInfo {
 public:
  std::string model = "x86_64", carrier = "20801", country = "FR", language = "fr", osVersion = "12.8.0",
              deviceType = "Unspecified";
  ConnectionType connection = ConnectionType::WiFi;
  std::string GetModel() override { return model; }
  std::string GetCarrierCode() override { return carrier; }
  std::string GetCountry() override { return country; }
  std::string GetLanguage() override { return language; }
  std::string GetOsVersion() override { return osVersion; }
  std::string GetDeviceType() override { return deviceType; }
  ConnectionType GetConnectionType() override { return connection; }
};

class PlatformStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().documents = dir_.Str() + "/docs/";
    kiv::PlatformConfig::Instance().keychain = dir_.Str() + "/keychain";
    std::filesystem::create_directories(dir_.Path() / "docs");
    ios::ResetPlatformQueryCache();
    VTOTv3::SetLogSwitch(true);
  }
  void TearDown() override {
    VTOTv3::SetLogSwitch(false);
    store_.reset();
    layer_.reset();
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  // A live platform layer answering through a FakeDeviceInfo.
  FakeDeviceInfo& Device() {
    if (!layer_) {
      layer_ = PlatformLayer::Create();
      EXPECT_TRUE(layer_);
      auto device = std::make_unique<FakeDeviceInfo>();
      device_ = device.get();
      layer_->deviceInfo = std::move(device);
    }
    return *device_;
  }
  // The SDK log's text so far.
  std::string LogText() const {
    const std::filesystem::path file = dir_.Path() / "docs" / "QADEBUG_LOG.txt";
    return std::filesystem::exists(file) ? dir_.Read("docs/QADEBUG_LOG.txt") : "";
  }

  kiv::PlatformConfig saved_;
  std::shared_ptr<PlatformLayer> layer_;
  FakeDeviceInfo* device_ = nullptr;
  HandClock clock_{1700000000};
};

}  // namespace trackingtest
