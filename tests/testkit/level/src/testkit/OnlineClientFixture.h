#pragma once
// The game online tests' client: identity stores in a fresh temporary folder, the loopback back end
// as the data centre (its configuration answer names no service, so addresses come from
// "/locate"), the online client made with a platform layer, started and initialised with its worker thread running, and
// the online clock on a value the test moves. Tests pin TZ=UTC.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Online/Tasks/OnlineJobMgr.h"
#include "testkit/OnlineTestClock.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "testkit/OnlineBackEnd.h"
#include "platform/PlatformLayer.h"
#include "testkit/TempDir.h"
#include "testkit/OnlineClientRelease.h"

namespace online_game_test {

// The online side's own clock stands still; a sleep only lets other threads run.
class StillClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return 5000; }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
};

class OnlineClientTest : public ::testing::Test {
 protected:
  // Members the configuration answer carries after the locator's address (each led by a comma).
  virtual std::string ConfigMembers() const { return std::string(); }
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    savedZone_ = zone ? zone : "";
    hadZone_ = zone != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    savedConfig_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.preferences = (dir_.Path() / "preferences").string();
    config.caches = (dir_.Path() / "caches").string();
    config.networkInterface = "brv-none0";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    ASSERT_TRUE(backend_.Ok());
    Nyra::SetClock(&still_);
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + "\"" + ConfigMembers() + "}");
    backend_.SetAddress("auth", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);
  }
  void TearDown() override {
    if (nyra_) nyra_->StopThread();
    nyra_.reset();
    platform_.reset();
    // A job thread may still hold the client and hand its teardown to the game thread.
    testkit::WaitForOnlineClientRelease();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    kiv::PlatformConfig::Instance() = savedConfig_;
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    if (hadZone_) {
      ::setenv("TZ", savedZone_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // Runs frames (the job manager, then the client's deliveries) until the condition holds; false
  // when ten seconds of real time pass first.
  template <typename Condition>
  bool RunUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      jobs_.Update(16);
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    return true;
  }

  testkit::TempDir dir_;
  testkit::OnlineBackEnd backend_;
  StillClock still_;
  TestClock clock_;
  OnlineJobMgr jobs_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;

 private:
  kiv::PlatformConfig savedConfig_;
  std::string savedZone_;
  bool hadZone_ = false;
};

}  // namespace online_game_test
