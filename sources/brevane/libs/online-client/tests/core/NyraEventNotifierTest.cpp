// The client's event notifier, its UTC time texts, the file paths of the platform layer and the
// forwarding calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTime.h"
#include "core/PlatformConfig.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/identity/NyraPlatform.h"
#include "platform/PlatformLayer.h"
#include "testkit/TempDir.h"
#include "KivSystem/System.h"
#include "testkit/FakeVideo.h"

namespace {

struct Calls {
  std::vector<std::string> seen;
  NyraEventNotifier* notifier = nullptr;
};

void First(void* user, std::uintptr_t argument) {
  static_cast<Calls*>(user)->seen.push_back("first " + std::to_string(argument));
}
void Second(void* user, std::uintptr_t argument) {
  static_cast<Calls*>(user)->seen.push_back("second " + std::to_string(argument));
}
// Adds Second to event 0 while a raise delivers.
void Adder(void* user, std::uintptr_t argument) {
  auto* calls = static_cast<Calls*>(user);
  calls->seen.push_back("adder " + std::to_string(argument));
  calls->notifier->AddListener(0, &Second, user);
}
// Raises event 1 from inside a delivery of event 0.
void Raiser(void* user, std::uintptr_t argument) {
  auto* calls = static_cast<Calls*>(user);
  calls->seen.push_back("raiser " + std::to_string(argument));
  calls->notifier->Raise(1, argument + 1);
}

TEST(NyraEventNotifier, ListenersOnceInOrderAndSnapshotsPerRaise) {
  NyraEventNotifier notifier;
  EXPECT_EQ(NyraEventNotifier::GetInstance(), &notifier);
  Calls calls;
  calls.notifier = &notifier;
  notifier.Raise(5, 1);  // nobody listens: the event's list is made, nothing is called
  EXPECT_TRUE(notifier.HasEvent(5));
  EXPECT_TRUE(notifier.GetListeners(5).empty());
  notifier.AddListener(0, nullptr, &calls);  // ignored
  notifier.AddListener(0, &First, &calls);
  notifier.AddListener(0, &First, &calls);  // the same entry
  notifier.AddListener(0, &Adder, &calls);
  EXPECT_EQ(notifier.GetListeners(0).size(), 2u);
  notifier.Raise(0, 1);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 1", "adder 1"}));
  calls.seen.clear();
  notifier.Raise(0, 2);  // now the one added during the last raise is called too
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 2", "adder 2", "second 2"}));
  // A listener may raise from inside a delivery.
  calls.seen.clear();
  notifier.AddListener(1, &First, &calls);
  notifier.AddListener(7, &Raiser, &calls);
  notifier.Raise(7, 10);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"raiser 10", "first 11"}));
}

// Long listener lists: every listener once, in order, whatever the list's length; a listener
// added during a raise waits for the next one, and a raise from inside a delivery of a long list
// delivers its own list in full before the outer one goes on.
struct Ordered {
  std::vector<int> seen;
  NyraEventNotifier* notifier = nullptr;
  int nestedEvent = -1;
};
struct OrderedEntry {
  Ordered* log;
  int index;
};
void Record(void* user, std::uintptr_t argument) {
  auto* entry = static_cast<OrderedEntry*>(user);
  entry->log->seen.push_back(entry->index + static_cast<int>(argument));
  if (entry->index == 0 && entry->log->nestedEvent >= 0) {
    const int nested = std::exchange(entry->log->nestedEvent, -1);
    entry->log->notifier->Raise(nested, 1000);
  }
}

TEST(NyraEventNotifier, LongListsAndNestedRaises) {
  for (const int count : {1, 15, 16, 17, 40}) {
    NyraEventNotifier notifier;
    Ordered log;
    log.notifier = &notifier;
    std::vector<OrderedEntry> outer(static_cast<std::size_t>(count) + 1);
    std::vector<OrderedEntry> inner(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      outer[static_cast<std::size_t>(i)] = {&log, i};
      inner[static_cast<std::size_t>(i)] = {&log, i};
      notifier.AddListener(0, &Record, &outer[static_cast<std::size_t>(i)]);
      notifier.AddListener(1, &Record, &inner[static_cast<std::size_t>(i)]);
    }
    log.nestedEvent = 1;
    notifier.Raise(0, 0);
    std::vector<int> expected{0};
    for (int i = 0; i < count; ++i) expected.push_back(1000 + i);
    for (int i = 1; i < count; ++i) expected.push_back(i);
    EXPECT_EQ(log.seen, expected) << count;
    // One more listener: the next raise calls it last.
    outer.back() = {&log, count};
    notifier.AddListener(0, &Record, &outer.back());
    log.seen.clear();
    notifier.Raise(0, 0);
    expected.clear();
    for (int i = 0; i <= count; ++i) expected.push_back(i);
    EXPECT_EQ(log.seen, expected) << count;
  }
}

TEST(NyraHelpers, UtcTimeTexts) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "1970-01-01 00:00:00Z"},
               {784111777, "1994-11-06 08:49:37Z"},
               {4102444800LL, "2100-01-01 00:00:00Z"},
               {-1, "1969-12-31 23:59:59Z"}};
  for (const auto& c : cases) {
    std::string out;
    NyraUtils::FormatUtcTime(c.seconds, out);
    EXPECT_EQ(out, c.text) << c.seconds;
  }
  std::string out = "kept";
  NyraUtils::FormatUtcTime(std::int64_t{1} << 62, out);  // beyond any calendar year
  EXPECT_EQ(out, "kept");
}

TEST(NyraHelpers, FilePathsFollowTheClientsPlatformLayer) {
  testkit::TempDir dir;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string saved = config.documents;
  config.documents = dir.Path().string();
  {
    std::shared_ptr<PlatformLayer> platform = PlatformLayer::Create();
    ASSERT_TRUE(platform);
    std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("paths", platform);
    ASSERT_TRUE(nyra);
    const std::weak_ptr<NyraContext> client = nyra;
    EXPECT_EQ(NyraPlatform::GetFilePath(client, "userProfileG.txt"), dir.Path().string() + "/userProfileG.txt");
    // The device facts come from the same layer.
    const NyraDeviceInfo info = nyra->GetDeviceInfo();
    EXPECT_EQ(info.model, platform->deviceInfo->GetModel());
    EXPECT_EQ(info.carrier, "N/A");
    EXPECT_EQ(info.country, platform->deviceInfo->GetCountry());
    EXPECT_EQ(info.osVersion, platform->deviceInfo->GetOsVersion());
    EXPECT_FALSE(info.model.empty());
    // The forwarding calls reach the front-ends, which refuse before initialisation.
    std::int64_t seconds = 0;
    EXPECT_EQ(nyra->GetServerTime(&seconds, true, {}, nullptr), NyraResult::kNotInitialized);
    std::string url;
    EXPECT_EQ(nyra->GetServiceUrl("auth", &url, false, {}, nullptr), NyraResult::kNotInitialized);
    nyra.reset();
    Nyra::DispatchPendingCallbacks();
    EXPECT_EQ(NyraPlatform::GetFilePath(client, "userProfileG.txt"), "");
  }
  config.documents = saved;
}

TEST(NyraHelpers, TheDisplaysResolutionReachesTheDeviceRecords) {
  online_test::IdentityFolders folders;
  kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1280, 720));
  std::shared_ptr<PlatformLayer> platform = PlatformLayer::Create();
  ASSERT_TRUE(platform);
  std::shared_ptr<Nyra> nyra = Nyra::CreateInstance("screen", platform);
  ASSERT_TRUE(nyra);
  const std::uint64_t expected = std::uint64_t{720} << 32 | 1280;  // the width in the low half
  EXPECT_EQ(platform->deviceInfo->GetScreenResolution(), (ScreenResolution{1280, 720, 1}));
  EXPECT_EQ(nyra->GetDeviceInfo().screenSize, expected);
  const NyraDeviceInfo collected = NyraDeviceId::CollectDeviceInfo(nyra.get());
  EXPECT_EQ(collected.screenSize, expected);
  EXPECT_EQ(collected.model, platform->deviceInfo->GetModel());
  nyra.reset();
  Nyra::DispatchPendingCallbacks();
  platform.reset();
  kiv::System::SetSubsystem(0, nullptr);
}

}  // namespace
