/*
 * Exercises engine start, the open-files limit, subsystem slots, the application's lifetime and
 * observer lists. The state behind System is process-wide, so tests that need a started engine
 * call System::Init themselves, and the subsystem fixture clears the slots after each test.
 * Subsystem tests compare the complete event log, so an extra or reordered call fails too.
 * Observer tests give a Listener an action that changes the list in the middle of a notification.
 */
#include "KivSystem/System.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "KivSystem/Application.h"
#include "core/Log.h"
#include "stream/StreamManager.h"
#include "stream/editor/RemoteFileSystem.h"
#include "testkit/LogCapture.h"
#include "text/TextInput.h"
#include "thread/Job.h"

namespace {

using kiv::System;
using systest::EventLog;
using systest::FakeApplication;
using systest::FakeDisplay;
using systest::FakeDriver;
using Events = std::vector<std::string>;

TEST(SystemInit, RunsOnceAndStartsTheEngine) {
  System::Init();
  ASSERT_TRUE(System::IsStarted());
  kiv::thread::JobManager* jobs = kiv::thread::JobManager::Instance();
  ASSERT_NE(jobs, nullptr);
  EXPECT_NE(jobs->GetWorker(5), nullptr);  // lanes created
  ASSERT_NE(System::GetConsoleSink(), nullptr);
  EXPECT_GT(System::PageSize(), 0);
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  // A hard limit below 1024 lowers the expectation: with a hard limit of 512, a soft limit of 512
  // is enough.
  EXPECT_GE(now.rlim_cur, std::min<rlim_t>(1024, now.rlim_max));

  kiv::ConsoleLogSink* console = System::GetConsoleSink();
  // Capturing begins after the first start, so a page alignment line seen here could only come
  // from the second Init.
  testkit::LogCapture capture;
  System::Init();
  EXPECT_EQ(kiv::thread::JobManager::Instance(), jobs);
  EXPECT_EQ(System::GetConsoleSink(), console);
  EXPECT_FALSE(capture.Contains("Memory page alignment"));  // the start did not run again
}

TEST(SystemInit, RemoteLocationsMountOnceTheEngineStarted) {
  System::Init();
  // The editor link was never touched: the engine start alone lets "://" locations mount.
  kiv::StreamManager& registry = kiv::StreamManager::Instance();
  std::shared_ptr<kiv::IStreamFactory> fs = registry.Mount("editor://levels/city", "*");
  ASSERT_NE(fs, nullptr);
  EXPECT_TRUE(kiv::IsKindOf<kiv::RemoteFileSystem>(fs.get()));
  EXPECT_EQ(fs->GetName(), kiv::String("levels/city"));
  EXPECT_FALSE(fs->Exists("a.xml"));  // nothing is served while the link is not connected
  // The registry and the remote host are process-wide, so the mount is undone to keep it from
  // reaching other tests.
  EXPECT_TRUE(registry.Unmount(fs.get()));
  kiv::RemoteHost::Instance().UnmountAll();
}

TEST(SystemInit, PageAlignmentIsMeasuredAndLogged) {
  testkit::LogCapture capture;
  System::CheckPageAlignment();
  EXPECT_EQ(System::PageSize(), sysconf(_SC_PAGESIZE));
  EXPECT_TRUE(capture.Contains("Memory page alignment: " + std::to_string(sysconf(_SC_PAGESIZE))));
  EXPECT_FALSE(capture.Contains("Wrong memory page alignment"));
}

// In these rows each limit becomes the larger of the current and the wanted value, and the soft
// limit is then capped by the hard one. From 256/4096 with 1024/10240 wanted, the plan is
// 1024/10240. From 256/512 with 1024/512 wanted, the soft value 1024 is cut to 512. Infinity stays
// infinity.
TEST(SystemInit, OpenFilesPlanTable) {
  const rlim_t inf = RLIM_INFINITY;
  struct Case {
    rlim_t cur, max, wantSoft, wantHard, planCur, planMax;
  };
  const Case cases[] = {
      {256, 4096, 1024, 10240, 1024, 10240},      // both raised
      {1024, 524288, 1024, 10240, 1024, 524288},  // a higher hard limit is never lowered
      {4096, 524288, 1024, 10240, 4096, 524288},  // a higher soft limit is kept
      {256, 512, 1024, 512, 512, 512},            // fallback: soft as far as the hard limit allows
      {256, inf, 1024, 10240, 1024, inf},        {inf, inf, 1024, 10240, inf, inf},
  };
  for (const Case& c : cases) {
    const rlimit plan = System::PlanOpenFilesLimit(rlimit{c.cur, c.max}, c.wantSoft, c.wantHard);
    EXPECT_EQ(plan.rlim_cur, c.planCur) << c.cur << "/" << c.max;
    EXPECT_EQ(plan.rlim_max, c.planMax) << c.cur << "/" << c.max;
  }
}

TEST(SystemInit, RaisingBeyondTheHardLimitFallsBackWithoutFailing) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max == RLIM_INFINITY) GTEST_SKIP() << "no hard limit to exceed";
  // Asking for more than the hard limit needs privileges; without them the soft limit still rises.
  const rlimit after = System::RaiseOpenFilesLimit(before.rlim_max, before.rlim_max + 1);
  // Holds with and without privileges, because the wanted soft limit is the old hard limit. Only
  // the hard limit may differ, hence the looser check on it.
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_GE(after.rlim_max, before.rlim_max);
  setrlimit(RLIMIT_NOFILE, &before);  // leave the soft limit as it was
}

// Installs the fake application and driver before each test, so both are in place when a display
// is set. log_ is declared first and therefore destroyed last, after the fakes that point to it.
// TearDown runs while all three members still exist, so a display deleted there can still log its
// end.
class SubsystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::SetApplication(&app_);
    System::SetVideoDriver(&driver_);
  }
  void TearDown() override { System::ClearSubsystems(); }
  EventLog log_;
  FakeApplication app_{&log_};
  FakeDriver driver_{&log_};
};

TEST_F(SubsystemTest, InstallTellsApplicationThenDriver) {
  System::SetSubsystem(0, std::make_unique<FakeDisplay>("first", &log_));
  EXPECT_EQ(log_.Events(), (Events{"app.OnSubsystemSet(0)", "driver.Init(first)"}));
  EXPECT_EQ(systest::DisplayName(System::GetDisplay()), "first");
}

// The driver must be told while the old display is still alive, since it may use the object, as
// the fake does to read its name. The new display is announced only after the old one is gone.
TEST_F(SubsystemTest, ReplacingDetachesAndDeletesTheOldFirst) {
  System::SetSubsystem(0, std::make_unique<FakeDisplay>("first", &log_));
  log_.Clear();
  System::SetSubsystem(0, std::make_unique<FakeDisplay>("second", &log_));
  EXPECT_EQ(log_.Events(),
            (Events{"driver.DetachDisplay(first)", "first.destroyed", "app.OnSubsystemSet(0)", "driver.Init(second)"}));
  EXPECT_EQ(systest::DisplayName(System::GetSubsystem(0)), "second");
}

// Valid slots are 0 to 9, so 10 is the first index refused. Reading slot 10 answers null.
TEST_F(SubsystemTest, IndexAboveNineChangesNothing) {
  System::SetSubsystem(0, std::make_unique<FakeDisplay>("first", &log_));
  log_.Clear();
  System::SetSubsystem(10, std::make_unique<FakeDisplay>("ignored", &log_));
  // Nobody is called; the refused object is dropped, not leaked.
  EXPECT_EQ(log_.Events(), (Events{"ignored.destroyed"}));
  EXPECT_EQ(systest::DisplayName(System::GetSubsystem(0)), "first");
  EXPECT_EQ(System::GetSubsystem(10), nullptr);
}

TEST_F(SubsystemTest, OtherSlotsAreOfferedToTheDriverToo) {
  System::SetSubsystem(3, std::make_unique<FakeDisplay>("extra", &log_));
  EXPECT_EQ(log_.Events(), (Events{"app.OnSubsystemSet(3)", "driver.Init(extra)"}));
  // GetDisplay does not pick up a display from another slot: with only slot 3 filled it still
  // answers null.
  EXPECT_EQ(System::GetDisplay(), nullptr);
}

// TextInput::Current is process-wide, so an application left started by another test would break
// the first null check. The second Shutdown checks that repeating it is harmless.
TEST(Application, StartCreatesTextInputAndShutdownDeletesIt) {
  EventLog log;
  FakeApplication app(&log);
  EXPECT_FALSE(app.IsStarted());
  EXPECT_EQ(TextInput::Current(), nullptr);
  app.Start();
  EXPECT_TRUE(app.IsStarted());
  ASSERT_NE(TextInput::Current(), nullptr);
  EXPECT_EQ(TextInput::Current()->maxLength, 1024u);
  EXPECT_FALSE(TextInput::Current()->active);
  app.Shutdown();
  EXPECT_EQ(TextInput::Current(), nullptr);
  app.Shutdown();  // nothing left to delete
}

TEST(Application, FindParameterIgnoresCase) {
  EventLog log;
  FakeApplication app(&log);
  app.parameters[kiv::String("level")] = kiv::String("w1_3");
  app.parameters[kiv::String("nosound")] = kiv::String("1");
  auto it = app.FindParameter("LEVEL");
  ASSERT_NE(it, app.parameters.end());
  EXPECT_STREQ(it->second.CStr(), "w1_3");
  // A name that is not found gives the end iterator of parameters, so callers compare with that
  // before using the result.
  EXPECT_EQ(app.FindParameter("editor"), app.parameters.end());
}

TEST(Application, FrameTimerStartsWithoutTarget) {
  EventLog log;
  // Read before the application is built, so a lastTick at or after it shows that construction
  // took the current time.
  const std::int64_t before = kiv::FrameTimer::WallClockMicros();
  FakeApplication app(&log);
  EXPECT_EQ(app.appFrameTimer.targetFrameTime, 0);
  EXPECT_GE(app.appFrameTimer.lastTick, before);
  EXPECT_EQ(app.frameFactor, 1.0f);
}

TEST(System, DeviceModelIsTheMachineName) {
  const kiv::String model = System::GetDeviceModel();
  EXPECT_FALSE(model.IsEmpty());
}

// Observer lists.

class Listener final : public kiv::Observer {
 public:
  // Runs after the call has been recorded in heard, so a listener that removes itself still counts
  // the notification that made it do so.
  std::function<void(Listener*)> action;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heard;
  void OnNotify(std::uint32_t a, std::uint32_t b) override {
    heard.emplace_back(a, b);
    if (action) action(this);
  }
};

// Counts the list's hooks, which tells a change that took effect from an ignored call.
class CountingList final : public kiv::ObserverList {
 public:
  int added = 0;
  int removed = 0;

 protected:
  void OnAdded(kiv::Observer*) override { ++added; }
  void OnRemoved(kiv::Observer*) override { ++removed; }
};

TEST(ObserverList, DuplicateAddKeepsOneEntry) {
  CountingList list;
  Listener l;
  list.Add(&l);
  list.Add(&l);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_EQ(l.registrations, 1);
  EXPECT_EQ(list.added, 1);
  list.Remove(&l);
  list.Remove(&l);
  EXPECT_EQ(l.registrations, 0);
  EXPECT_EQ(list.removed, 1);
}

// Listener b removes itself while the list is being walked, and c must still be called. Closing
// the gap at once would move c into b's place, where a walk by index would step over it. Once
// Notify returns, the gap is gone and only a and c remain.
TEST(ObserverList, SelfRemovalDuringNotifyIsDeferredAndCompacted) {
  CountingList list;
  Listener a, b, c;
  b.action = [&](Listener* self) { list.Remove(self); };
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Notify(1, 2);
  EXPECT_EQ(b.heard.size(), 1u);
  EXPECT_EQ(c.heard.size(), 1u);
  EXPECT_EQ(list.Elements(), (std::vector<kiv::Observer*>{&a, &c}));
  list.Notify(3, 4);
  EXPECT_EQ(b.heard.size(), 1u);
  EXPECT_EQ(a.heard.back(), std::make_pair(3u, 4u));
}

// Removal takes effect at once for the running notification, so b, which may be about to be
// destroyed, is not called after Remove.
TEST(ObserverList, RemovingALaterListenerSkipsIt) {
  kiv::ObserverList list;
  Listener a, b;
  a.action = [&](Listener*) { list.Remove(&b); };
  list.Add(&a);
  list.Add(&b);
  list.Notify(0, 0);
  EXPECT_TRUE(b.heard.empty());
  EXPECT_EQ(list.Size(), 1u);
}

// A listener added during a notification first hears the next one. Otherwise listeners that keep
// adding others could prolong a single notification without end.
TEST(ObserverList, AddedDuringNotifyNotVisited) {
  kiv::ObserverList list;
  Listener a, late;
  a.action = [&](Listener*) { list.Add(&late); };
  list.Add(&a);
  list.Notify(5, 6);
  EXPECT_TRUE(late.heard.empty());
  a.action = nullptr;
  list.Notify(7, 8);
  EXPECT_EQ(late.heard.size(), 1u);
}

// The outer call (1, 1) reaches a, which removes b and sends (9, 9). The inner walk calls a, which
// returns because nested is set, and then c; back in the outer walk c is called again. So c hears
// two calls and b none. Without the flag, a would notify forever.
TEST(ObserverList, NestedNotifyDefersCompactionToOuter) {
  kiv::ObserverList list;
  Listener a, b, c;
  bool nested = false;
  a.action = [&](Listener*) {
    if (nested) return;
    nested = true;
    list.Remove(&b);
    list.Notify(9, 9);  // inner notification must not compact under the outer walk
  };
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Notify(1, 1);
  EXPECT_TRUE(b.heard.empty());
  EXPECT_EQ(c.heard.size(), 2u);
  EXPECT_EQ(list.Elements(), (std::vector<kiv::Observer*>{&a, &c}));
}

}  // namespace
