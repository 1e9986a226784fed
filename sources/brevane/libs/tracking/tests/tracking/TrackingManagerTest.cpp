// The tracking facade: one at a time, empty answers with their log line, a fresh manager after a
// release, the remote configuration before and after the launch, the sentinel-only value list,
// eight threads adding through a create-release cycle, and the country the reports carry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Porting.h"
#include "tracking/TrackingManager.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::TrackingManager;
using vtotv3::Value;

// What the facade must no longer offer: the recording of the earlier least form.
template <class T>
concept RecordsEvents = requires(T& facade) {
  facade.SentEvents();
}
|| requires(T& facade) { facade.SendEvent(1, 2); }
|| requires(const T& facade) { facade.IsInitialized(); };
static_assert(!RecordsEvents<TrackingManager>);

class TrackingManagerTest : public trackingtest::PlatformStoreTest {
 protected:
  void TearDown() override {
    VTOTv3::SetLogSwitch(true);
    PlatformStoreTest::TearDown();
  }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  std::string GvPath(const std::string& name) const { return dir_.Str() + "/docs/gv3/" + name; }
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(GvPath("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
  void Launch(TrackingManager& facade) {
    Device();
    facade.Initialize(1001, "3.1.0", trackingtest::kDescriptorText, "client", layer_);
  }
};

TEST_F(TrackingManagerTest, OneFacadeAtATimeAndAFreshManagerAfterARelease) {
  const std::string noInstance = "GetInstance method should not be called";
  EXPECT_EQ(TrackingManager::GetInstance(), nullptr);
  EXPECT_EQ(LogCount(noInstance), 1u);

  std::shared_ptr<TrackingManager> facade = TrackingManager::CreateSingleInstance({});
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(TrackingManager::CreateSingleInstance({}), nullptr);
  EXPECT_EQ(TrackingManager::GetInstance(), facade);
  EXPECT_EQ(LogCount(noInstance), 1u);
  // The manager keeps its files in a private folder under the documents folder.
  const auto mode = std::filesystem::status(dir_.Path() / "docs" / "gv3").permissions();
  EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);

  EXPECT_EQ(facade->UpdateRemoteConfig(R"({"network_send_interval":60})"), -1);
  EXPECT_FALSE(facade->IsResumed());
  Launch(*facade);
  EXPECT_EQ(facade->UpdateRemoteConfig(R"({"network_send_interval":60})"), 0);
  EXPECT_EQ(facade->UpdateRemoteConfig(R"({"network_send_interval":60})"), 2);
  facade->OnResume();
  EXPECT_TRUE(facade->IsResumed());
  facade->OnPause();
  EXPECT_FALSE(facade->IsResumed());
  facade->OnResume();
  EXPECT_EQ(facade->AddEventWithParameters(static_cast<int>(trackingtest::kPlainType), Value::FromString("menu")), 1);
  // Every value left at the sentinel: no parameters, one fewer than the descriptor names.
  EXPECT_EQ(facade->AddEventWithParameters(static_cast<int>(trackingtest::kPlainType)), 0);
  EXPECT_EQ(facade->AddEvent(trackingtest::MakeEvent(trackingtest::kPlainType)), 1);
  EXPECT_TRUE(std::filesystem::exists(GvPath("Resume.bin")));
  EXPECT_TRUE(std::filesystem::exists(GvPath("InstallInfo.bin")));

  facade.reset();
  EXPECT_EQ(TrackingManager::GetInstance(), nullptr);
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{131767});
  VTOTv3::SetLogSwitch(true);
  const std::string launchedTwice = "AUT has called OnLaunch but was previously launched!";
  facade = TrackingManager::CreateSingleInstance({});
  ASSERT_NE(facade, nullptr);
  // A fresh manager: its launch is the first, and it numbers the next session on.
  EXPECT_EQ(facade->UpdateRemoteConfig("{}"), -1);
  Launch(*facade);
  EXPECT_EQ(LogCount(launchedTwice), 0u);
  facade->OnResume();
  EXPECT_TRUE(facade->IsResumed());
  EXPECT_EQ(LogCount("[Manager]: Session identifier (ses_id): 3"), 1u);
  facade.reset();
}

TEST_F(TrackingManagerTest, TheLaunchWritesTheStartupReportFirst) {
  std::shared_ptr<TrackingManager> facade = TrackingManager::CreateSingleInstance({});
  ASSERT_NE(facade, nullptr);
  Launch(*facade);
  const std::string log = LogText();
  const std::size_t report = log.find("[Manager]: -------------------");
  ASSERT_NE(report, std::string::npos);
  std::size_t at = report;
  for (const std::string& line : std::vector<std::string>{
           "[Manager]: Using timer of type: Asynchronous", "[Manager]: Using serializer: Rapid JSON",
           "[Manager]: Using device: x86_64", "[Manager]: Using revision: 56487",
           "[Manager]: Using dependency: Using NYRA", "[Manager]: Using data directory: " + dir_.Str() + "/docs/gv3/",
           "[Manager]: Using protocol: Binary/56487"}) {
    const std::size_t next = log.find(line, at);
    EXPECT_NE(next, std::string::npos) << line;
    if (next != std::string::npos) at = next;
  }
  EXPECT_LT(at, log.find("AUT has launched properly!"));
  facade.reset();
}

// Eight threads add through the facade while the main thread releases it: each add that found the
// facade was accepted, the last holder's release joins the workers, and no facade is left.
TEST_F(TrackingManagerTest, EightThreadsAddingThroughACreateReleaseCycleConcurrency) {
  VTOTv3::SetLogSwitch(false);
  std::size_t acceptedInAll = 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    std::shared_ptr<TrackingManager> facade = TrackingManager::CreateSingleInstance({});
    ASSERT_NE(facade, nullptr);
    Launch(*facade);
    facade->OnResume();
    std::atomic<int> accepted{0};
    std::atomic<int> other{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
          const std::shared_ptr<TrackingManager> live = TrackingManager::GetInstance();
          if (!live) break;
          const int result = live->AddEventWithParameters(static_cast<int>(trackingtest::kPlainType),
                                                          Value::FromString("t" + std::to_string(t)));
          (result == 1 ? accepted : other)++;
        }
      });
    }
    go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    facade.reset();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(TrackingManager::GetInstance(), nullptr);
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(other.load(), 0);
    // What the storing worker wrote before each shutdown reads back, none twice.
    acceptedInAll += static_cast<std::size_t>(accepted.load());
    EXPECT_LE(EventsIn(GvPath("Stream.bin")).size(), acceptedInAll);
  }
}

TEST(TrackingManagerCountryTest, TheCountryIsTheLocalesInLowerCaseOrNotAvailable) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string saved = config.localeCountry;
  const std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer);
  struct Case {
    const char* locale;
    const char* country;
  };
  for (const Case& c : {Case{"FR", "fr"}, Case{"br", "br"}, Case{"", "N/A"}}) {
    config.localeCountry = c.locale;
    EXPECT_EQ(vtotv3::Porting::GetCountry(), c.country) << c.locale;
  }
  config.localeCountry = saved;
}

}  // namespace
