// The device facts: connection types, the three-part OS version, the screen resolution across the
// orientation, the carrier code and country, and whole carrier texts for readers on other threads;
// the connection status cached from route changes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/NativeConnectionInfo.h"
#include "platform/PlatformDeviceInfo.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

namespace {

TEST(DeviceFacts, ConnectionTypeOfEachStatusAndRadio) {
  const struct {
    NetworkStatus status;
    const char* radio;
    ConnectionType want;
  } cases[] = {
      {NetworkStatus::None, "", ConnectionType::None},
      {NetworkStatus::WiFi, "LTE", ConnectionType::WiFi},
      {NetworkStatus::Cellular, "LTE", ConnectionType::Cellular4G},
      {NetworkStatus::Cellular, "HSDPA", ConnectionType::Cellular3G},
      {NetworkStatus::Cellular, "WCDMA", ConnectionType::Cellular3G},
      {NetworkStatus::Cellular, "Edge", ConnectionType::Cellular2G},
      {NetworkStatus::Cellular, "GPRS", ConnectionType::Cellular2G},
      {NetworkStatus::Cellular, "NR", ConnectionType::CellularOther},
      {NetworkStatus::Cellular, "", ConnectionType::CellularOther},  // a desktop: no radio
      {static_cast<NetworkStatus>(7), "", ConnectionType::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceInfo::ConnectionTypeFor(c.status, c.radio), c.want) << static_cast<int>(c.status) << " " << c.radio;
    PlatformDeviceInfo::Sources sources;
    sources.networkStatus = [&c] { return c.status; };
    sources.radioTechnology = [&c] { return std::string(c.radio); };
    PlatformDeviceInfo info(std::move(sources));
    EXPECT_EQ(info.GetConnectionType(), c.want);
  }
}

TEST(DeviceFacts, OsVersionHasThreeParts) {
  const struct {
    const char* debianVersion;  // null: no file
    const char* want;
  } cases[] = {{"12.8\n", "12.8.0"}, {"12\n", "12.0.0"}, {nullptr, "0.0.0"}, {"12.11.3.9\n", "12.11.3"}};
  for (const auto& c : cases) {
    testkit::TempDir root;
    if (c.debianVersion) root.Write("etc/debian_version", c.debianVersion);
    PlatformDeviceInfo::Sources sources;
    const std::string folder = root.Str();
    sources.systemVersion = [folder] { return ios::ReadSystemVersion(folder); };
    PlatformDeviceInfo info(std::move(sources));
    EXPECT_EQ(info.GetOsVersion(), c.want) << (c.debianVersion ? c.debianVersion : "no file");
  }
  EXPECT_EQ(DeviceInfo::ThreePartVersion("24.04 LTS"), "24.4.0");
  EXPECT_EQ(DeviceInfo::ThreePartVersion("trixie/sid"), "0.0.0");
}

TEST(DeviceFacts, ResolutionRunsAcrossTheOrientationAndIsKept) {
  const struct {
    ScreenFacts screen;
    ScreenResolution want;
  } cases[] = {
      {{320, 480, 2, false}, {960, 640, 2}},  // landscape, bounds in the other orientation
      {{480, 320, 2, false}, {960, 640, 2}},   {{480, 320, 2, true}, {640, 960, 2}},  // portrait
      {{375, 667, 2.6, true}, {975, 1734, 2}}, {{1280, 720, 1, false}, {1280, 720, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceInfo::ResolutionFor(c.screen), c.want) << c.screen.width << "x" << c.screen.height;
  }
  ScreenFacts screen{320, 480, 2, false};
  PlatformDeviceInfo::Sources sources;
  sources.screen = [&screen] { return screen; };
  PlatformDeviceInfo info(std::move(sources));
  EXPECT_EQ(info.GetScreenWidth(), 320);
  EXPECT_EQ(info.GetScreenHeight(), 480);
  EXPECT_EQ(info.GetScreenResolution(), (ScreenResolution{960, 640, 2}));
  screen = ScreenFacts{1024, 768, 1, true};  // a later turn does not change the kept resolution
  EXPECT_EQ(info.GetScreenResolution(), (ScreenResolution{960, 640, 2}));
}

TEST(DeviceFacts, NoResolutionIsKeptBeforeADisplayExists) {
  ScreenFacts screen{0, 0, 1, false};
  PlatformDeviceInfo::Sources sources;
  sources.screen = [&screen] { return screen; };
  PlatformDeviceInfo info(std::move(sources));
  EXPECT_EQ(info.GetScreenResolution(), (ScreenResolution{0, 0, 1}));
  screen = ScreenFacts{1280, 720, 1, false};
  EXPECT_EQ(info.GetScreenResolution(), (ScreenResolution{1280, 720, 1}));
}

TEST(DeviceFacts, DeviceTypeAndAdTrackingFromSettings) {
  const struct {
    std::int32_t idiom;
    const char* want;
  } cases[] = {{-1, "Unspecified"}, {0, "iPhone"}, {1, "iPad"}, {2, "AppleTV"}, {3, "N/A"}, {-7, "N/A"}};
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const kiv::PlatformConfig saved = config;
  PlatformDeviceInfo info;
  for (const auto& c : cases) {
    config.deviceIdiom = c.idiom;
    EXPECT_EQ(info.GetDeviceType(), c.want) << c.idiom;
  }
  EXPECT_FALSE(DeviceInfo::IsAdvertisingTrackingEnabled());
  config.advertisingTrackingEnabled = true;
  EXPECT_TRUE(DeviceInfo::IsAdvertisingTrackingEnabled());
  config = saved;
  EXPECT_EQ(info.GetDeviceType(), "Unspecified");
}

TEST(DeviceFacts, CarrierCodeAndCountry) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string savedCountry = config.localeCountry;
  NativeCarrierInfo carrier;
  PlatformDeviceInfo::Sources sources;
  sources.carrier = &carrier;
  PlatformDeviceInfo info(std::move(sources));
  config.localeCountry = "fr";
  EXPECT_EQ(info.GetCarrierCode(), "N/A");
  EXPECT_EQ(info.GetCountry(), "FR");
  NativeCarrierInfo::Carrier report;
  report.mobileCountryCode = "208";
  report.mobileNetworkCode = "01";
  report.isoCountryCode = "us";
  carrier.UpdateWithCarrier(&report);
  EXPECT_EQ(info.GetCarrierCode(), "20801");
  EXPECT_EQ(info.GetCountry(), "US");
  // Absent values keep their texts; a three-letter code is skipped for the locale's.
  NativeCarrierInfo::Carrier partial;
  partial.isoCountryCode = "usa";
  carrier.UpdateWithCarrier(&partial);
  carrier.UpdateWithCarrier(nullptr);
  EXPECT_EQ(info.GetCarrierCode(), "20801");
  EXPECT_EQ(info.GetCountry(), "FR");
  config.localeCountry = "";
  EXPECT_EQ(info.GetCountry(), "XX");
  config.localeCountry = savedCountry;
}

TEST(DeviceFacts, TheRadioTechnologyComesFromTheTelephonySourceAndIsNoneOnADesktop) {
  NativeCarrierInfo carrier;
  EXPECT_EQ(carrier.GetRadioTechnology(), "");
  EXPECT_FALSE(carrier.Is4GConnectivity());
  std::string radio = "LTE";
  carrier.SetRadioTechnologySource([&radio] { return radio; });
  // The device facts read the carrier's answer for a cellular route, each time it is asked.
  PlatformDeviceInfo::Sources sources;
  sources.carrier = &carrier;
  sources.networkStatus = [] { return NetworkStatus::Cellular; };
  PlatformDeviceInfo info(std::move(sources));
  EXPECT_TRUE(carrier.Is4GConnectivity());
  EXPECT_EQ(info.GetConnectionType(), ConnectionType::Cellular4G);
  radio = "Edge";
  EXPECT_FALSE(carrier.Is4GConnectivity());
  EXPECT_EQ(info.GetConnectionType(), ConnectionType::Cellular2G);
  carrier.SetRadioTechnologySource(nullptr);
  EXPECT_EQ(carrier.GetRadioTechnology(), "");
}

TEST(DeviceFactsConcurrency, ReadersRacingCarrierUpdatesSeeWholeTexts) {
  NativeCarrierInfo carrier;
  PlatformDeviceInfo::Sources sources;
  sources.carrier = &carrier;
  PlatformDeviceInfo info(std::move(sources));
  // Two carriers whose texts differ in length, so a torn read shows as a mixed or cut text.
  NativeCarrierInfo::Carrier first, second;
  first.mobileCountryCode = "310";
  first.mobileNetworkCode = "260";
  second.mobileCountryCode = std::string(40, 'a');
  second.mobileNetworkCode = std::string(40, 'b');
  const std::string firstCode = "310260", secondCode = std::string(40, 'a') + std::string(40, 'b');
  carrier.UpdateWithCarrier(&first);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const std::string code = info.GetCarrierCode();
        if (code != firstCode && code != secondCode) bad.fetch_add(1);
      }
    });
  }
  // The updates run where they would: on the main thread, through its queue.
  kiv::MainThreadQueue queue;
  queue.SetMainThread(std::this_thread::get_id());
  for (int i = 0; i < 2000; ++i) {
    std::thread([&] {
      queue.Post([&carrier, &first, &second, i] { carrier.UpdateWithCarrier(i % 2 ? &first : &second); });
    }).join();
    queue.Drain();
  }
  stop = true;
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
}

// A route table the test writes and a source whose changes the test fires.
struct ScriptedFlags : ReachabilityProvider {
  explicit ScriptedFlags(std::atomic<std::uint32_t>& f) : flags(f) {}
  bool ReadFlags(std::uint32_t& out) override {
    out = flags.load();
    return true;
  }
  std::atomic<std::uint32_t>& flags;
};
struct ScriptedRoutes : RouteChangeSource {
  explicit ScriptedRoutes(std::function<void()>*& slot) : fire(slot) {}
  bool Start(std::function<void()> onChange) override {
    callback = std::move(onChange);
    fire = &callback;
    return true;
  }
  void Stop() override { fire = nullptr; }
  std::function<void()> callback;
  std::function<void()>*& fire;
};

TEST(ConnectionStatus, ARouteChangeShowsAfterOneDrainAndAnotherWrappersNotificationIsIgnored) {
  kiv::MainThreadQueue queue;
  queue.SetMainThread(std::this_thread::get_id());
  std::atomic<std::uint32_t> flags{0};
  std::function<void()>* fire = nullptr;
  NativeConnectionInfo info(QCPReachability::ReachabilityForInternetConnection(
      std::make_unique<ScriptedFlags>(flags), std::make_unique<ScriptedRoutes>(fire), &queue));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::None);
  PlatformDeviceInfo::Sources sources;
  sources.networkStatus = [&info] { return info.GetNetworkStatus(); };
  PlatformDeviceInfo device(std::move(sources));
  EXPECT_EQ(device.GetConnectionType(), ConnectionType::None);

  // The route socket's thread tells of a change: it shows after the main thread's next drain.
  flags = kReachabilityReachable;
  std::thread([fire] { (*fire)(); }).join();
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::None);
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::WiFi);
  EXPECT_EQ(device.GetConnectionType(), ConnectionType::WiFi);

  // A storm of messages leaves one notification waiting.
  flags = kReachabilityReachable | kReachabilityIsWWAN;
  std::thread([fire] {
    for (int i = 0; i < 100; ++i) (*fire)();
  }).join();
  EXPECT_EQ(queue.Pending(), 1u);
  queue.Drain();
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::Cellular);
  EXPECT_EQ(device.GetConnectionType(), ConnectionType::CellularOther);

  // Another wrapper's notification does not touch the cache, though its routes differ.
  std::atomic<std::uint32_t> otherFlags{0};
  std::function<void()>* otherFire = nullptr;
  std::unique_ptr<QCPReachability> other = QCPReachability::ReachabilityForInternetConnection(
      std::make_unique<ScriptedFlags>(otherFlags), std::make_unique<ScriptedRoutes>(otherFire), &queue);
  ASSERT_TRUE(other->StartNotifier());
  std::thread([otherFire] { (*otherFire)(); }).join();
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::Cellular);

  // A notification still waiting when its wrapper goes reaches nobody.
  std::thread([otherFire] { (*otherFire)(); }).join();
  other.reset();
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::Cellular);
}

// The second wrapper class behaves as the first and tells only its own observers.
struct CountingReachabilityObserver : Reachability::Observer {
  void ReachabilityChanged(Reachability* sender) override {
    ++calls;
    last = sender;
  }
  int calls = 0;
  Reachability* last = nullptr;
};

TEST(ConnectionStatus, TheSecondReachabilityClassDerivesTheSameStatusAndNotifiesOnlyItsOwnObservers) {
  kiv::MainThreadQueue queue;
  queue.SetMainThread(std::this_thread::get_id());
  std::atomic<std::uint32_t> flags{0};
  std::function<void()>* fire = nullptr;
  std::unique_ptr<Reachability> reach = Reachability::ReachabilityForInternetConnection(
      std::make_unique<ScriptedFlags>(flags), std::make_unique<ScriptedRoutes>(fire), &queue);
  EXPECT_STREQ(Reachability::kChangedNotification, "kNetworkReachabilityChangedNotification");
  EXPECT_STRNE(Reachability::kChangedNotification, QCPReachability::kChangedNotification);

  struct Row {
    std::uint32_t flags;
    NetworkStatus status;
    bool connectionRequired;
  };
  const Row rows[] = {
      {0, NetworkStatus::None, false},
      {kReachabilityReachable | kReachabilityIsWWAN | kReachabilityConnectionRequired |
           kReachabilityInterventionRequired,
       NetworkStatus::Cellular, true},
      {kReachabilityReachable, NetworkStatus::WiFi, false},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic, NetworkStatus::WiFi,
       true},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic |
           kReachabilityInterventionRequired,
       NetworkStatus::None, true},
      {kReachabilityReachable | kReachabilityConnectionRequired, NetworkStatus::None, true},
      {kReachabilityConnectionRequired | kReachabilityIsWWAN, NetworkStatus::None, true},
  };
  for (const Row& row : rows) {
    flags = row.flags;
    EXPECT_EQ(reach->CurrentReachabilityStatus(), row.status) << std::hex << row.flags;
    EXPECT_EQ(reach->ConnectionRequired(), row.connectionRequired) << std::hex << row.flags;
  }

  // A change of this wrapper reaches its observers; the connection info (an observer of the other
  // class) keeps its status.
  std::atomic<std::uint32_t> infoFlags{kReachabilityReachable};
  std::function<void()>* infoFire = nullptr;
  NativeConnectionInfo info(QCPReachability::ReachabilityForInternetConnection(
      std::make_unique<ScriptedFlags>(infoFlags), std::make_unique<ScriptedRoutes>(infoFire), &queue));
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::WiFi);
  CountingReachabilityObserver observer;
  Reachability::AddObserver(&observer);
  ASSERT_TRUE(reach->StartNotifier());
  ASSERT_NE(fire, nullptr);
  infoFlags = kReachabilityReachable | kReachabilityIsWWAN;
  std::thread([fire] { (*fire)(); }).join();
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(observer.calls, 1);
  EXPECT_EQ(observer.last, reach.get());
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::WiFi);

  // The other class's change does not reach this class's observer.
  std::thread([infoFire] { (*infoFire)(); }).join();
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(observer.calls, 1);
  EXPECT_EQ(info.GetNetworkStatus(), NetworkStatus::Cellular);

  // A stopped notifier tells nobody; a removed observer hears nothing.
  reach->StopNotifier();
  EXPECT_EQ(fire, nullptr);
  ASSERT_TRUE(reach->StartNotifier());
  Reachability::RemoveObserver(&observer);
  std::thread([fire] { (*fire)(); }).join();
  queue.Drain();
  EXPECT_EQ(observer.calls, 1);
}

}  // namespace
