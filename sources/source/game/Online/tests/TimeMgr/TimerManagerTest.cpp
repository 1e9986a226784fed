// The server-synchronised clock against the back end's Date, its checks, its failure, its settings
// record, and the calendar record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "Online/OnlineInitializer.h"
#include "Online/TimeMgr/LocalDateTime.h"
#include "Online/TimeMgr/ServerClockService.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "testkit/OnlineClientFixture.h"
#include "mirel/RecordDB.h"
#include "testkit/LogCapture.h"

namespace {

using online_game_test::OnlineClientTest;
using online_game_test::TestClock;

constexpr std::int64_t kDevice = 1'767'225'600;  // 2026-01-01 00:00:00 UTC, the test clock's start

// The members here are built after the base fixture's and destroyed before them, so timer_ goes
// away while the job manager it queues on still exists.
class TimerManagerTest : public OnlineClientTest {
 protected:
  void SetUp() override {
    OnlineClientTest::SetUp();
    // A constant uptime keeps this reading still while clock_ advances, so the times expected
    // below depend on the driven clock and the Date alone.
    timer_.uptime = [] { return std::int64_t{86'400}; };
  }
  // True means that no queue is left, which holds after a failed resynchronisation as well as a
  // good one; callers still have to check state and offset. On a time-out the captured log is
  // printed to show how far the request got.
  bool Synchronise() {
    const bool ok = RunUntil([this] { return jobs_.QueueCount() == 0; });
    if (!ok)
      for (const std::string& line : log_.Lines()) std::cerr << line;
    return ok;
  }

  OnlineInitializer initializer_;
  TimerManager timer_;
  testkit::LogCapture log_;
};

TEST_F(TimerManagerTest, TheServersDateAheadMovesServerTimeUntilTheNextCheck) {
  EXPECT_EQ(ServerTime::Now(), kDevice);  // before any synchronisation: the device time
  timer_.Update();                        // the online start-up has not finished: nothing is asked
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  EXPECT_TRUE(log_.Contains("[TimerManager] ResyncWithNyra. Couldn't run TaskGetServertime, because:"));
  EXPECT_TRUE(log_.Contains("[TimerManager] ResyncWithNyra. OnlinePlayerData IsOnlineInitializerFinished: false"));

  // This flag is what held the first Update back. With it set, the same call queues the
  // server-time task and the state becomes kRunning.
  initializer_.finished = true;
  // The Date is one hour ahead of the test clock: 01:00:00 less 00:00:00 gives the offset of 3600
  // s expected below.
  backend_.SetDate("Thu, 01 Jan 2026 01:00:00 GMT");
  timer_.Update();
  EXPECT_EQ(timer_.state, TimerManager::kRunning);
  timer_.Update();  // one resynchronisation at a time
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  ASSERT_TRUE(Synchronise());
  EXPECT_EQ(timer_.state, TimerManager::kSynchronised);
  EXPECT_TRUE(timer_.IsSynchronised());
  EXPECT_EQ(timer_.offset, 3600);
  EXPECT_EQ(ServerTime::Now(), kDevice + 3600);
  EXPECT_GE(backend_.Hits("/locate"), 1u);

  // 3 s later the knowledge holds; 5 s later it is stale and a new resynchronisation starts.
  clock_.Advance(3000);
  timer_.Update();
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  // Server time is the device time plus the stored offset, so it moves on between checks without a
  // request: 3 s elapsed plus 3600.
  EXPECT_EQ(ServerTime::Now(), kDevice + 3 + 3600);
  // With the 3000 ms above this makes 5000 ms since the synchronisation, the point at which the
  // next Update drops it.
  clock_.Advance(2000);
  timer_.Update();
  EXPECT_FALSE(timer_.IsSynchronised());
  EXPECT_EQ(timer_.state, TimerManager::kRunning);
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  EXPECT_EQ(ServerTime::Now(), kDevice + 5);  // unsynchronised meanwhile: the device time
  // This Date equals the device time, which is now 5 s past its start, so the new offset is 5 - 5
  // = 0 and replaces the old 3600.
  backend_.SetDate("Thu, 01 Jan 2026 00:00:05 GMT");
  ASSERT_TRUE(Synchronise());
  EXPECT_EQ(timer_.offset, 0);
  EXPECT_EQ(ServerTime::Now(), kDevice + 5);
}

TEST_F(TimerManagerTest, AFailedResynchronisationLeavesTheClockIdleAndUnsynchronised) {
  initializer_.finished = true;
  Nyra::SetInitializedForTesting(false);  // every attempt is refused at once (-21)
  timer_.Update();
  // The first pass makes the first attempt; the others outlast the back-off delays of 2000, 4000
  // and 5000 ms by one, because a retry is due strictly after its delay. That gives four runs,
  // after which the queue fails.
  for (const std::int64_t wait : {0, 2001, 4001, 5001}) {
    clock_.Advance(wait);
    jobs_.Update(16);
  }
  EXPECT_EQ(jobs_.QueueCount(), 0u);
  EXPECT_EQ(timer_.state, TimerManager::kIdle);
  EXPECT_EQ(timer_.clockReference, 0);
  EXPECT_EQ(log_.Count("[TaskGetServertime] Run"), 4u);
  // The waits add up to 11003 ms, which is 11 whole seconds of device time, with no offset added.
  EXPECT_EQ(ServerTime::Now(), kDevice + 11);
  Nyra::SetInitializedForTesting(true);
  timer_.Update();  // the next check tries again
  EXPECT_EQ(timer_.state, TimerManager::kRunning);
  backend_.SetDate("Thu, 01 Jan 2026 00:00:00 GMT");
  ASSERT_TRUE(Synchronise());
  // The Date is the clock's start while the device is 11 s past it, so the offset is negative: 0 -
  // 11.
  EXPECT_EQ(timer_.offset, -11);
}

TEST_F(TimerManagerTest, AManagerGoneWhileItsRequestRunsIsNotReached) {
  initializer_.finished = true;
  backend_.SetDate("Thu, 01 Jan 2026 01:00:00 GMT");
  // This second manager lives beside the fixture's timer_, which has asked for nothing and must
  // not receive the answer meant for the other one.
  auto early = std::make_unique<TimerManager>();
  early->uptime = [] { return std::int64_t{86'400}; };
  early->Update();
  // Update on the manager just queues the task; the job manager's update is what executes it.
  // Without this step there would be no request in flight when the manager is destroyed.
  jobs_.Update(16);  // the request is on its way
  early.reset();
  ASSERT_TRUE(Synchronise());  // the answer arrives for nobody: clean under the address sanitizer
  EXPECT_FALSE(timer_.IsSynchronised());
  EXPECT_EQ(timer_.serverTime, 0);
}

TEST(ServerTimeSettingsTest, TheRecordSurvivesASettingsRoundTrip) {
  TestClock clock;
  RecordDB settings;
  {
    TimerManager timer;
    timer.clockReference = 1'767'225'514;
    timer.offset = -7200;
    timer.Save(settings);
  }
  // The saving manager is already destroyed, so these values can come only from the settings.
  TimerManager restored;
  restored.Load(settings);
  EXPECT_EQ(restored.clockReference, 1'767'225'514);
  EXPECT_EQ(restored.offset, -7200);
  EXPECT_EQ(ServerTime::Now(), kDevice - 7200);  // the last known offset, until the first check
  // A missing or malformed record changes nothing.
  RecordDB empty;
  restored.Load(empty);
  // A plain integer now stands under the record's key. Load has to leave both fields as they were,
  // not zero them or take one of the two.
  settings.Set(kiv::String("ServerTime"), RecordDB::Record::Int64(5));
  restored.Load(settings);
  EXPECT_EQ(restored.clockReference, 1'767'225'514);
  EXPECT_EQ(restored.offset, -7200);
}

// Both flags are set without checking any range, so a test can build an impossible date such as
// month 13 and see the conversion itself refuse it.
LocalDateTime Date(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h, std::int32_t mi, std::int32_t s) {
  LocalDateTime date;
  date.year = y;
  date.month = mo;
  date.day = d;
  date.hour = h;
  date.minute = mi;
  date.second = s;
  date.set = date.valid = true;
  return date;
}

TEST(LocalDateTimeTest, Ordering) {
  struct Case {
    LocalDateTime a, b;
    bool before;
  };
  // Several rows set a higher field against a lower one: 1 February is not before 31 January
  // although its day is smaller. Equal dates give false, so the order is strict.
  const Case cases[] = {
      {Date(2024, 1, 1, 0, 0, 0), Date(2024, 1, 1, 0, 0, 0), false},
      {Date(2023, 12, 31, 23, 59, 59), Date(2024, 1, 1, 0, 0, 0), true},
      {Date(2024, 1, 1, 0, 0, 0), Date(2023, 12, 31, 23, 59, 59), false},
      {Date(2024, 2, 1, 0, 0, 0), Date(2024, 1, 31, 0, 0, 0), false},
      {Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 1, 9, 59, 59), false},
      {Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 1, 10, 0, 1), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsBefore(c.b), c.before) << c.a.year << "-" << c.a.month << "-" << c.a.day << " " << c.a.hour;
  }
}

TEST(LocalDateTimeTest, SecondsRoundTripInUtcAndTheLocalTimeShiftsByTheZone) {
  TestClock clock;
  EXPECT_EQ(LocalDateTime().ToEpochSeconds(), 0u);  // never filled
  // The values include both ends of interest: 2147483647 is the largest signed 32-bit number, and
  // 4102444799 (2099-12-31 23:59:59 UTC) fits only because the result is unsigned.
  for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{951'782'400}, kDevice, std::int64_t{2'147'483'647},
                                     std::int64_t{4'102'444'799}}) {
    LocalDateTime date;
    date.SetFromTime(seconds);
    EXPECT_TRUE(date.set && date.valid);
    EXPECT_EQ(date.ToEpochSeconds(), static_cast<std::uint32_t>(seconds)) << seconds;
  }
  LocalDateTime leap;
  leap.SetFromTime(951'782'400);  // 2000-02-29
  EXPECT_EQ(leap.year, 2000);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  // A year or month out of range gives 0, the same result as a date never filled and as the epoch
  // itself, so 0 alone does not tell these apart.
  EXPECT_EQ(Date(1399, 1, 1, 0, 0, 0).ToEpochSeconds(), 0u);
  EXPECT_EQ(Date(2024, 13, 1, 0, 0, 0).ToEpochSeconds(), 0u);

  const char* zone = std::getenv("TZ");
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards zone
  // serves only to tell whether the variable was set at all.
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  LocalDateTime utc;
  utc.SetNow();
  EXPECT_EQ(utc.ToEpochSeconds(), static_cast<std::uint32_t>(kDevice));
  ::setenv("TZ", "Asia/Tokyo", 1);  // nine hours ahead, no summer time
  ::tzset();
  LocalDateTime tokyo;
  tokyo.SetNow();
  EXPECT_EQ(tokyo.hour, 9);
  // The conversion reads the fields as if they were UTC, so a local time comes out shifted by its
  // zone: 9 * 3600 = 32400 s.
  EXPECT_EQ(tokyo.ToEpochSeconds(), static_cast<std::uint32_t>(kDevice + 9 * 3600));
  if (zone) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace

namespace {

// The save game's view of the clock: no timer manager, an unsynchronised one, a synchronised one,
// and the synchronisation state the local settings keep.
TEST(ServerClockServiceTest, TheSaveGameSeesTheTimerManagersClock) {
  TestClock clock;
  ServerClockService service;
  EXPECT_FALSE(service.Exists());
  // Starting from 1 shows that GetState writes zeros when there is no manager, instead of leaving
  // its arguments alone.
  std::int64_t word = 1, offset = 1;
  service.GetState(word, offset);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(offset, 0);
  {
    TimerManager timer;
    EXPECT_TRUE(service.Exists());
    EXPECT_EQ(service.SynchronisedNow(), 0) << "not synchronised";
    // Setting the state is enough to make the clock count as synchronised: SynchronisedNow goes
    // from 0 to a real time with no request made.
    service.SetState(42, 3600);
    EXPECT_EQ(timer.clockReference, 42);
    EXPECT_EQ(timer.offset, 3600);
    EXPECT_EQ(service.SynchronisedNow(), kDevice + 3600);
    EXPECT_EQ(service.Now(), ServerTime::Now());
    service.GetState(word, offset);
    EXPECT_EQ(word, 42);
    EXPECT_EQ(offset, 3600);
  }
  // The manager left its scope above, and the service notices at its next call because it does not
  // hold on to one.
  EXPECT_FALSE(service.Exists());
}

}  // namespace
