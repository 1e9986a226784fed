// Launch-resume notifications: the classification of launch options, the quiet second on the main
// thread's clock, web links, the forwarding table and the one registered callback.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "platform/PlatformNotifier.h"
#include "thread/MainThreadQueue.h"

namespace {

// Drives the process-wide launch record and the notifier's callback with launch options, user
// activities and late registrations, and compares the recorded kind and details with what the
// callback receives. The record and the main thread's queue are shared by the whole process, so
// the fixture clears both before and after each test. The queue takes its time from now_, so a
// quiet second passes only when a test calls Pass.
class NotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NativeNotificationsInfo::Reset();
    kiv::MainThreadQueue::Instance().Clear();
    kiv::MainThreadQueue::Instance().SetClock([this] { return now_.load(); });
  }
  void TearDown() override {
    NativeNotificationsInfo::Reset();
    kiv::MainThreadQueue::Instance().Clear();
    // The clock set in SetUp reads a member of this fixture, and the queue outlives the fixture.
    // Left in place, it would read a destroyed object.
    kiv::MainThreadQueue::Instance().SetClock(nullptr);
  }
  // Moves the driven clock and runs what became due.
  void Pass(std::int64_t micros) {
    // The clock moves before the drain, because work that falls due at the new time would
    // otherwise stay queued.
    now_ += micros;
    kiv::MainThreadQueue::Instance().Drain();
  }
  // In microseconds, so Pass(1'000'000) is one second.
  std::atomic<std::int64_t> now_{50'000'000};
};

TEST_F(NotifierTest, TheClassificationTable) {
  // The rows also fix the precedence. The first sets aps together with the local entry and expects
  // the remote kind, so aps wins. The last sets aps and both entries but has no dictionary, and
  // expects None.
  const struct {
    const char* name;
    LaunchOptions options;
    LaunchResumeType kind;
    PlatformLaunchResumeType forwarded;
  } cases[] = {
      {"aps and the local entry",
       {true, false, false, true, true, false},
       LaunchResumeType::RemoteNotification,
       PlatformLaunchResumeType::RemoteNotification},
      {"the local entry",
       {true, false, false, false, true, false},
       LaunchResumeType::LocalNotificationLaunch,
       PlatformLaunchResumeType::LocalNotificationLaunch},
      {"the remote entry",
       {true, false, false, false, false, true},
       LaunchResumeType::RemoteNotificationLaunch,
       PlatformLaunchResumeType::RemoteNotificationLaunch},
      {"a local notification",
       {false, true, false, false, false, false},
       LaunchResumeType::LocalNotification,
       PlatformLaunchResumeType::LocalNotification},
      {"nothing recognised",
       {true, false, false, false, false, false},
       LaunchResumeType::None,
       PlatformLaunchResumeType::None},
      {"no dictionary",
       {false, false, false, true, true, true},
       LaunchResumeType::None,
       PlatformLaunchResumeType::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock stands still between rows. Without this reset, the quiet second begun by one row
    // would drop the next row's report, and the kind left over would be delivered at registration.
    NativeNotificationsInfo::Reset();
    // Declared before the notifier so that it outlives it, since the registered callback holds a
    // reference to it.
    std::vector<std::pair<PlatformLaunchResumeType, std::string>> calls;
    PlatformNotifier notifier;
    ASSERT_EQ(notifier.SetLaunchResumeCallback(
                  [&calls](PlatformLaunchResumeType t, const std::string& d) { calls.emplace_back(t, d); }),
              0);
    // Nothing is recorded yet at registration, so the single call counted below comes from this
    // launch.
    NativeNotificationsInfo::ProcessLaunchResumeOptions(&c.options, "details");
    EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), c.kind);
    EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeDetails(), "details");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, c.forwarded);
    // The record keeps the details even for kind None, but the callback then gets an empty text.
    // In the row without a dictionary, GetLaunchResumeDetails gives "details" while the forwarded
    // text is "".
    EXPECT_EQ(calls[0].second, c.forwarded == PlatformLaunchResumeType::None ? "" : "details");
  }
  // A user activity in the options: kind 3, nothing reported; no options: kind 0.
  NativeNotificationsInfo::Reset();
  LaunchOptions activity;
  activity.holdsUserActivity = true;
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&activity, "ignored");
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::UserActivity);
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeDetails(), "");
  NativeNotificationsInfo::Reset();
  NativeNotificationsInfo::ProcessLaunchResumeOptions(nullptr, "ignored");
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::Plain);
  // Plain differs from None only in the record; both are forwarded as None.
  EXPECT_EQ(PlatformNotifier::Convert(LaunchResumeType::Plain), PlatformLaunchResumeType::None);
  // While the application is active nothing is recorded.
  NativeNotificationsInfo::Reset();
  NativeNotificationsInfo::SetApplicationActive(true);
  // These are the first row's options, which gave RemoteNotification above, so None here comes
  // from the active flag alone.
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&cases[0].options, "x");
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::None);
}

// The first launch comes at 50,000,000 and its quiet time ends at 51,000,000. The second launch,
// at 50,999,999, is one microsecond too early; after Pass(1) the clock reads 51,000,000 and the
// third is reported. Neither the dropped launch nor the link prolongs the quiet time.
TEST_F(NotifierTest, TwoLaunchesWithinOneSecondOfDrivenTime) {
  std::vector<PlatformLaunchResumeType> calls;
  PlatformNotifier notifier;
  notifier.SetLaunchResumeCallback([&calls](PlatformLaunchResumeType t, const std::string&) { calls.push_back(t); });
  LaunchOptions local, remote;
  local.hasLocalNotificationEntry = true;
  remote.hasRemoteNotificationEntry = true;
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&local, "first");
  Pass(999'999);
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&remote, "second");  // within the second: dropped
  // A dropped launch leaves the record untouched as well, not just the callback.
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeDetails(), "first");
  // A web link within the quiet time is recorded, not reported.
  UserActivityInfo link{UserActivityInfo::kBrowsingWeb, "https://example.org/a"};
  // Unlike a dropped launch, the link replaces the recorded kind; only its report is held back, so
  // calls still has one entry.
  EXPECT_TRUE(NativeNotificationsInfo::ContinueUserActivity(&link));
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::WebLink);
  EXPECT_EQ(calls, (std::vector<PlatformLaunchResumeType>{PlatformLaunchResumeType::LocalNotificationLaunch}));
  // The quiet second ends a second after the first set.
  Pass(1);
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&remote, "third");
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeDetails(), "third");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back(), PlatformLaunchResumeType::RemoteNotificationLaunch);
}

TEST_F(NotifierTest, WebLinksAndUserActivities) {
  UserActivityInfo other{"com.example.handoff", "https://example.org"};
  // The result tells whether the activity was taken. One of another type, or null, is refused and
  // leaves the kind at None, even when it carries an address.
  EXPECT_FALSE(NativeNotificationsInfo::ContinueUserActivity(&other));
  EXPECT_FALSE(NativeNotificationsInfo::ContinueUserActivity(nullptr));
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::None);
  // After a launch with a user activity the kind stays 3 and the details become the link.
  LaunchOptions activity;
  activity.holdsUserActivity = true;
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&activity, "");
  UserActivityInfo link{UserActivityInfo::kBrowsingWeb, "https://example.org/b?c=d"};
  EXPECT_TRUE(NativeNotificationsInfo::ContinueUserActivity(&link));
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeOptions(), LaunchResumeType::UserActivity);
  EXPECT_EQ(NativeNotificationsInfo::GetLaunchResumeDetails(), "https://example.org/b?c=d");
}

TEST_F(NotifierTest, ALateRegistrationIsCalledAtOnceAndASecondOneGivesOne) {
  UserActivityInfo link{UserActivityInfo::kBrowsingWeb, "https://example.org/late"};
  // The link is recorded before a callback exists, so the registration below has to deliver it.
  ASSERT_TRUE(NativeNotificationsInfo::ContinueUserActivity(&link));
  std::vector<std::pair<PlatformLaunchResumeType, std::string>> first, second;
  PlatformNotifier notifier;
  EXPECT_EQ(notifier.SetLaunchResumeCallback(
                [&first](PlatformLaunchResumeType t, const std::string& d) { first.emplace_back(t, d); }),
            0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].first, PlatformLaunchResumeType::WebLink);
  EXPECT_EQ(first[0].second, "https://example.org/late");
  // Result 1 means that a callback is already registered. The refused one is not called either,
  // although a link is on record.
  EXPECT_EQ(notifier.SetLaunchResumeCallback(
                [&second](PlatformLaunchResumeType t, const std::string& d) { second.emplace_back(t, d); }),
            1);
  EXPECT_TRUE(second.empty());
  // The first stays registered until unregistered.
  Pass(1'000'000);
  // The clock has moved past any quiet time begun by the link, so a missing call below could only
  // mean that the first registration was lost.
  LaunchOptions local;
  local.hasLocalNotificationEntry = true;
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&local, "d");
  EXPECT_EQ(first.size(), 2u);
  notifier.UnregisterLaunchResumeCallback();
  Pass(1'000'000);
  // The quiet time is over again, so the unchanged count in first is due to the unregistration.
  NativeNotificationsInfo::ProcessLaunchResumeOptions(&local, "e");
  EXPECT_EQ(first.size(), 2u);
  // Result 0 shows that the place is free again, and the callback is called once during
  // registration with what is on record.
  EXPECT_EQ(notifier.SetLaunchResumeCallback(
                [&second](PlatformLaunchResumeType t, const std::string& d) { second.emplace_back(t, d); }),
            0);
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(NotifierTest, ThePermissionIsASetting) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const bool saved = config.notificationsAllowed;
  PlatformNotifier notifier;
  config.notificationsAllowed = false;
  // One notifier answers both ways, so the setting is read at each call and not when the notifier
  // is made.
  EXPECT_EQ(notifier.GetNotificationsStatus(), 0);
  config.notificationsAllowed = true;
  EXPECT_EQ(notifier.GetNotificationsStatus(), 3);
  // The configuration is shared by the process. The checks above are EXPECTs, which do not end the
  // test, so this restore is reached even when one fails.
  config.notificationsAllowed = saved;
}

TEST_F(NotifierTest, ThePlatformIndependentNotifierSupportsNeither) {
  PlatformNotifierBase base;
  bool called = false;
  EXPECT_EQ(base.GetNotificationsStatus(), 4);
  EXPECT_EQ(base.SetLaunchResumeCallback([&called](PlatformLaunchResumeType, const std::string&) { called = true; }),
            3);
  // Had the first callback been kept, a second registration could be refused as a duplicate; the
  // same result 3 shows that it was not.
  EXPECT_EQ(base.SetLaunchResumeCallback([](PlatformLaunchResumeType, const std::string&) {}), 3)
      << "nothing was stored";
  base.UnregisterLaunchResumeCallback();
  NativeNotificationsInfo::ProcessLaunchResumeOptions(nullptr, "");
  EXPECT_FALSE(called);
}

}  // namespace
