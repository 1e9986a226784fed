#pragma once
// The configuration, global device id and asset services' tests: a client made with a platform
// layer (documents in a fresh folder, caches in the identity folders'), initialised from the
// loopback back end, whose locator configuration names the global device id service ("ndid") and
// whose locator answers "auth", "config" and "asset". The worker thread runs on a clock the test
// moves by hand, and every test runs the secrets check over the back end's passwords and tokens
// and over the built-in key of the asset cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "AuthFixture.h"
#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TempDir.h"
#include "KivSystem/System.h"
#include "testkit/FakeVideo.h"

namespace online_test {

class LiveServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(backend_.Ok());
    kiv::PlatformConfig::Instance().documents = documents_.Str();
    ios::ResetPlatformQueryCache();
    std::filesystem::create_directories(Caches());
    Nyra::SetClock(&hand_);
    // The display the device records report.
    kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1280, 720));
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    const std::string host = "127.0.0.1:" + std::to_string(backend_.server.Port());
    backend_.SetConfig("/config/game",
                       R"({"dressin": ")" + backend_.server.BaseUrl() + R"(", "ndid": ")" + NdidEntry(host) + R"("})");
    for (const char* service : {"auth", "config", "asset"}) backend_.SetAddress(service, host);
    BeforeStart();
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);
    secrets_.Watch(backend_);
    secrets_.Plant(kiv::PlatformConfig::Instance().onlineAssetEtagKeyText);
  }
  void TearDown() override {
    StopAndRelease(nyra_);
    // No request is being answered while the test's routes and their state go.
    backend_.server.Stop();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    platform_.reset();
    kiv::System::SetSubsystem(0, nullptr);
  }
  // The locator configuration's "ndid" entry for the back end's "host:port".
  virtual std::string NdidEntry(const std::string& host) const { return host; }
  // Runs before the worker thread starts.
  virtual void BeforeStart() {}
  // Delivers completions on this (the game) thread until the condition holds.
  template <typename Condition>
  void DeliverUntil(Condition done) {
    while (!done()) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  }
  std::filesystem::path Caches() const { return kiv::PlatformConfig::Instance().caches; }
  // Requests received under the path prefix (the client's own global id assignment at start is
  // no request of a test's).
  std::size_t RequestsUnder(const std::string& prefix) const {
    std::size_t count = 0;
    for (const testkit::HttpRecord& record : backend_.server.Requests()) count += record.path.rfind(prefix, 0) == 0;
    return count;
  }

  HandClock hand_;  // outlives the client, whose HTTP layer keeps the clock it started with
  // Made before the back end and gone after it: the server stops before the folders go.
  IdentityFolders folders_;
  testkit::TempDir documents_;
  testkit::OnlineBackEnd backend_;
  testkit::SecretsCheck secrets_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
};

}  // namespace online_test
