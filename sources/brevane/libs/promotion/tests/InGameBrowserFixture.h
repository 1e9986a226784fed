#pragma once
// The in-game browser's tests: a browser of their own over the fake web platform, with the
// promotion server's redirect pages on a loopback back end and the caches folder in a temporary
// folder. Each case starts with an empty main-thread queue on the steady clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "promotion/InGameBrowserNative.h"
#include "promotion/PromotionHttp.h"
#include "testkit/FakeWebView.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/PromotionPages.h"
#include "testkit/PromotionQueries.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

class InGameBrowserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    saved_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.caches = (dir_.Path() / "caches").string();
    std::filesystem::create_directories(config.caches);
    config.localeCountry = "FR";
    ios::ResetPlatformQueryCache();
    ASSERT_TRUE(server_.Ok());
    config.promotionBaseUrl = server_.server.BaseUrl();
    kiv::MainThreadQueue::Instance().Clear();
    native_.SetParentView(&host_);
    native_.SetGameCode("ZRQN");
    native_.SetGameVersion("1.0.10");
    native_.SetClientID("2718:61523:1.0.10:linux:desktop");
  }
  void TearDown() override {
    kiv::MainThreadQueue::Instance().SetClock(nullptr);
    kiv::MainThreadQueue::Instance().Clear();
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }

  // Drains the queue until the condition holds or a few seconds pass.
  template <typename Condition>
  static bool DrainUntil(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      kiv::MainThreadQueue::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Drains until no promotion exchange runs.
  static void DrainExchanges() {
    DrainUntil([] { return PromotionHttp::Instance().Running() == 0; });
  }

  // The decrypted parameter of an address's or a body's "data=".
  static std::string Decrypted(const std::string& text, const std::string& name) {
    const std::size_t query = text.find('?');
    return testkit::PromotionQueryValue(
        testkit::DataParameter(query == std::string::npos ? text : text.substr(query + 1)), name);
  }
  static bool HasField(const std::string& text, const std::string& name) {
    const std::size_t query = text.find('?');
    for (const auto& field : testkit::PromotionQueryFields(
             testkit::DataParameter(query == std::string::npos ? text : text.substr(query + 1))))
      if (field.first == name) return true;
    return false;
  }

  kiv::PlatformConfig saved_;
  testkit::TempDir dir_;
  testkit::OnlineBackEnd server_;
  testkit::PromotionPages pages_{server_};
  testkit::FakeWebPlatform platform_;
  int host_ = 0;  // stands for the game's window
  InGameBrowserNative native_;
};
