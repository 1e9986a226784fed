/*
 * Exercises the web tools layer through its facade, its shared core and its handles, and also
 * checks the platform texts, the user agent and the counted use of libcurl's global state.
 * Lifetime and timing tests mostly switch off the update thread and put the layer on a manual
 * clock, so jobs start, workers are trimmed and released objects go when the test calls Update.
 * Other tests let the layer tick itself on real time and wait with a bound. Handle lookups, the
 * platform configuration and the curl functions are process-wide, so tests that change the last
 * two put them back or remove them.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/ManualClock.h"
#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/VtWebTools.h"

namespace {

using vtwebtools::HandleManager;
using vtwebtools::TaskGroup;
using vtwebtools::UrlConnection;
using vtwebtools::UrlConnectionCore;
using vtwebtools::UrlRequest;
using vtwebtools::UrlRequestCore;
using vtwebtools::VtWebTools;
using vtwebtools::VtWebToolsSettings;

// Settings whose ticks the test drives by hand on its own clock.
VtWebToolsSettings DrivenSettings(testkit::ManualClock& clock) {
  VtWebToolsSettings settings;
  // Without the thread, a tick happens when the test calls Update or when a timed termination
  // polls, so results do not depend on scheduling.
  settings.useUpdateThread = false;
  // The settings carry a bare pointer to the clock. Tests therefore declare the clock before the
  // layer, so that it is destroyed after it.
  settings.clock = &clock;
  return settings;
}

// Asks the process-wide table by number, so the answer stays available after the handle objects
// that held the number are gone.
bool Resolves(std::uint32_t handle) { return HandleManager::Instance().Lookup(handle) != nullptr; }

// Linux lists one directory per thread of the process under this path, so the number of entries is
// the number of live threads.
std::size_t ThreadsInProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A job that records that it started; a held one then waits until the test lets it go.
struct Gate {
  // Guards started and held. Tests write held without it only before any job has been pushed.
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  bool held = true;

  // Counts the start before waiting, so Started and WaitStarted see a job that is still blocked.
  // The wait tests its condition first, so a gate with held already false lets the job straight
  // through.
  static void Run(void* userData, void*) {
    auto& gate = *static_cast<Gate*>(userData);
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.started;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&gate] { return !gate.held; });
  }
  // The job carries a bare pointer to this gate, so the gate has to stay alive until the job has
  // returned.
  vtwebtools::Job MakeJob() {
    vtwebtools::Job job;
    job.function = &Gate::Run;
    job.userData = this;
    return job;
  }
  int Started() {
    std::lock_guard<std::mutex> lock(mutex);
    return started;
  }
  // Opens for good: nothing sets held again, so a job that starts later also passes.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    held = false;
    changed.notify_all();
  }
  // Waits for a job that workers of a self-ticking layer run (bounded so a broken build cannot hang).
  bool WaitStarted(int count) {
    // The condition is checked before sleeping, so a job that started before this call still
    // counts. The result is false if 30 seconds pass first.
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return started >= count; });
  }
};

// Walks one core through its reference counts: 1 after Initialize, 2 with a shared copy, 1 again
// after the copy terminates, and gone after Shutdown.
TEST(VtWebTools, LifecycleCodesOfFacadesAndSharedCores) {
  testkit::ManualClock clock;
  VtWebTools fresh;
  EXPECT_FALSE(fresh.IsInitialized());
  EXPECT_EQ(fresh.Update(), vtwebtools::kErrorInvalidHandle);
  EXPECT_EQ(fresh.CancelAll(), vtwebtools::kErrorInvalidHandle);
  EXPECT_EQ(fresh.Shutdown(), vtwebtools::kErrorInvalidHandle);
  // Terminate differs from Shutdown here: with nothing to end, it reports success instead of an
  // invalid handle.
  EXPECT_EQ(fresh.Terminate(), vtwebtools::kSuccess);
  UrlConnection noConnection = fresh.CreateUrlConnection();
  UrlRequest noRequest = fresh.CreateUrlRequest();
  EXPECT_FALSE(noConnection.IsHandleValid());
  EXPECT_EQ(noConnection.Release(), vtwebtools::kErrorInvalidHandle);
  EXPECT_EQ(noRequest.Release(), vtwebtools::kErrorInvalidHandle);

  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  vtwebtools::VtWebToolsCore* core = layer.GetCore();
  // A refused second Initialize must not replace the core, because existing copies and handles
  // belong to the running one.
  EXPECT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kErrorWrongState);
  EXPECT_EQ(layer.GetCore(), core) << "a second Initialize leaves the running core alone";
  EXPECT_EQ(layer.Update(), vtwebtools::kSuccess);
  VtWebTools& same = layer;
  layer = same;  // self-assignment keeps the one use
  // The count was 1, so an assignment that gave up the old use before taking the new one would
  // have destroyed the core.
  EXPECT_EQ(core->ReferenceCount(), 1);

  // A shared copy keeps Shutdown from tearing the core down.
  VtWebTools copy;
  copy = layer;
  EXPECT_EQ(core->ReferenceCount(), 2);
  // With two uses Shutdown refuses and changes nothing for either facade. Terminate on the copy
  // succeeds and gives up just that use, after which Shutdown goes through.
  EXPECT_EQ(layer.Shutdown(), vtwebtools::kErrorWrongState);
  EXPECT_TRUE(layer.IsInitialized());
  EXPECT_TRUE(copy.IsInitialized());
  EXPECT_EQ(copy.GetCore(), core);
  EXPECT_EQ(copy.Terminate(), vtwebtools::kSuccess);
  EXPECT_FALSE(copy.IsInitialized());
  EXPECT_TRUE(layer.IsInitialized());
  EXPECT_EQ(layer.Shutdown(), vtwebtools::kSuccess);
  EXPECT_FALSE(layer.IsInitialized());
  EXPECT_EQ(layer.Update(), vtwebtools::kErrorInvalidHandle);
  EXPECT_EQ(layer.Shutdown(), vtwebtools::kErrorInvalidHandle);
  // Initialised again, the facade starts over with a new core.
  EXPECT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  EXPECT_TRUE(layer.CreateUrlConnection().IsHandleValid());
}

// Cancelling is a lasting state of the running core: neither a repeated CancelAll nor a tick lifts
// it, while a teardown followed by Initialize does.
TEST(VtWebTools, AfterCancelAllCreationGivesEmptyHandlesUntilTheLayerStartsAgain) {
  testkit::ManualClock clock;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  UrlConnection before = layer.CreateUrlConnection();
  ASSERT_TRUE(before.IsHandleValid());
  EXPECT_EQ(layer.CancelAll(), vtwebtools::kSuccess);
  EXPECT_EQ(layer.CancelAll(), vtwebtools::kSuccess);
  EXPECT_FALSE(layer.CreateUrlConnection().IsHandleValid());
  EXPECT_FALSE(layer.CreateUrlRequest().IsHandleValid());
  EXPECT_TRUE(before.IsHandleValid()) << "cancelling invalidates nothing";
  layer.Update();
  EXPECT_FALSE(layer.CreateUrlConnection().IsHandleValid());

  ASSERT_EQ(layer.TerminateWithTimeout(0), vtwebtools::kSuccess);
  ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  EXPECT_TRUE(layer.CreateUrlConnection().IsHandleValid());
  EXPECT_TRUE(layer.CreateUrlRequest().IsHandleValid());
}

TEST(VtWebTools, TerminationWaitsOnItsClockThenInvalidatesHeldHandles) {
  // Each case gives the time-out, whether handles stay held, and the bounds for the time the layer
  // may sleep.
  const struct {
    std::uint32_t timeoutMs;
    bool holdHandles;
    std::uint64_t minWait, maxWait;  // on the driven clock
  } cases[] = {
      {0, true, 0, 0},        // tears down at once
      {500, true, 500, 509},  // polls in 10 ms steps until the time-out
      {500, false, 10, 10},   // one poll: its tick destroys the released objects
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeoutMs << (c.holdHandles ? " holding" : ""));
    // A new clock for each case makes Slept start from zero.
    testkit::ManualClock clock;
    VtWebTools layer;
    ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
    UrlConnection connection = layer.CreateUrlConnection();
    UrlRequest request = layer.CreateUrlRequest();
    // The copy is a second reference to the same connection. It has to be released too in the case
    // without holders, or the wait would run to its time-out.
    UrlConnection copy = connection;
    if (!c.holdHandles) {
      connection.Release();
      copy.Release();
      request.Release();
    }
    EXPECT_EQ(layer.TerminateWithTimeout(c.timeoutMs), vtwebtools::kSuccess);
    EXPECT_GE(clock.Slept(), c.minWait);
    // At 10 ms a step, 50 polls make 500. The bound of 509 accepts that but rejects one poll more,
    // which would make 510.
    EXPECT_LE(clock.Slept(), c.maxWait);
    EXPECT_FALSE(layer.IsInitialized());
    EXPECT_FALSE(connection.IsHandleValid());
    EXPECT_FALSE(copy.IsHandleValid());
    EXPECT_FALSE(request.IsHandleValid());
    UrlConnection::CreationSettings settings;
    // The copy was never released in the holding cases, yet it must report an invalid handle
    // rather than reach into an object of the ended layer.
    EXPECT_EQ(copy.GetCreationSettings(&settings), vtwebtools::kErrorInvalidHandle);
    // Detached objects go with their last handle objects (the sanitizers report a leak otherwise).
    EXPECT_EQ(connection.Release(), vtwebtools::kErrorInvalidHandle);
  }
}

TEST(VtWebTools, ObjectsGoAtTheTickAfterTheirLastReleaseAndOnlyWhenIdle) {
  testkit::ManualClock clock;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  UrlConnection connection = layer.CreateUrlConnection();
  // Keeps the number itself, so the table can still be asked once no handle object refers to the
  // connection.
  const std::uint32_t handle = connection.GetHandle();
  {
    UrlConnection copy = connection;
    // Gives up one of two references, so the next tick must leave the object alone. The copy's
    // destructor at the end of the block drops the last one.
    EXPECT_EQ(connection.Release(), vtwebtools::kSuccess);
    layer.Update();
    EXPECT_TRUE(copy.IsHandleValid()) << "the copy still references it";
  }
  EXPECT_TRUE(Resolves(handle)) << "released, but no tick yet";
  layer.Update();
  EXPECT_FALSE(Resolves(handle));

  // The freed slot is the next one taken; the old handle stays stale.
  UrlConnection next = layer.CreateUrlConnection();
  // The slot index repeats while the full handle value differs. That difference keeps the old
  // handle from resolving to the new object in the same slot.
  EXPECT_EQ(HandleManager::IndexOf(next.GetHandle()), HandleManager::IndexOf(handle));
  EXPECT_NE(next.GetHandle(), handle);
  EXPECT_FALSE(Resolves(handle));
  EXPECT_TRUE(next.IsHandleValid());

  // A connection with a request attached is busy: it stays, and keeps its request, after their
  // handles are gone.
  UrlConnection busy = layer.CreateUrlConnection();
  UrlRequest request = layer.CreateUrlRequest();
  const std::uint32_t busyHandle = busy.GetHandle(), requestHandle = request.GetHandle();
  // The core pointers are fetched while the handles are still held, as the test needs them after
  // the releases.
  auto* busyCore = static_cast<UrlConnectionCore*>(HandleManager::Instance().Lookup(busyHandle));
  auto* requestCore = static_cast<UrlRequestCore*>(HandleManager::Instance().Lookup(requestHandle));
  ASSERT_NE(busyCore, nullptr);
  ASSERT_NE(requestCore, nullptr);
  ASSERT_EQ(busyCore->AttachRequest(requestCore), vtwebtools::kSuccess);
  EXPECT_EQ(busyCore->AttachRequest(requestCore), vtwebtools::kErrorWrongState);
  busy.Release();
  request.Release();
  // One tick was enough to destroy the idle connection above, so surviving three shows that being
  // busy is what keeps this one.
  for (int tick = 0; tick < 3; ++tick) {
    clock.Advance(100);
    layer.Update();
  }
  EXPECT_TRUE(Resolves(busyHandle));
  EXPECT_TRUE(Resolves(requestHandle));
  // The handle's reference is gone, so the one left is the connection's own, taken when the
  // request was attached. The lookups above added none.
  EXPECT_EQ(requestCore->ReferenceCount(), 1);
  // The teardown takes them with it: no job can touch them any more.
  layer.TerminateWithTimeout(0);
  EXPECT_FALSE(Resolves(busyHandle));
  EXPECT_FALSE(Resolves(requestHandle));
  EXPECT_EQ(HandleManager::Instance().LookupHeld(busyHandle), nullptr);
  EXPECT_EQ(HandleManager::Instance().LookupHeld(requestHandle), nullptr);
}

TEST(VtWebTools, ConnectionsRunInANamedGroupOrTheEventStreamGroupAndCarryTheUserAgent) {
  testkit::ManualClock clock;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
  // An unknown group name makes creation fail unless the connection is an event stream, which does
  // not need the named group.
  const struct {
    const char* group;
    bool eventStream;
    const char* userAgent;
    bool made;
  } cases[] = {
      {vtwebtools::kDefaultTaskGroupName, false, "", true},
      {"Nobody's group", false, "", false},
      {"Nobody's group", true, "", true},  // event streams run in the layer's internal group
      {vtwebtools::kDefaultTaskGroupName, false, "Mine/1.0", true},
  };
  for (const auto& c : cases) {
    UrlConnection::CreationSettings asked;
    asked.taskGroupName = c.group;
    asked.eventStream = c.eventStream;
    asked.userAgent = c.userAgent;
    UrlConnection connection = layer.CreateUrlConnectionWithSettings(asked);
    ASSERT_EQ(connection.IsHandleValid(), c.made) << c.group << " " << c.eventStream;
    // An empty handle has no settings or core to inspect, so the remaining checks would fail on
    // it.
    if (!c.made) continue;
    UrlConnection::CreationSettings got;
    ASSERT_EQ(connection.GetCreationSettings(&got), vtwebtools::kSuccess);
    // An empty user agent in the request means the layer's own, while "Mine/1.0" comes back
    // unchanged.
    EXPECT_EQ(got.userAgent, *c.userAgent ? std::string(c.userAgent) : layer.GetCore()->GetUserAgent());
    auto* core = static_cast<UrlConnectionCore*>(HandleManager::Instance().Lookup(connection.GetHandle()));
    // Compares group identity, not names: looking up "Nobody's group" with the event stream flag
    // set must give the very group the connection runs in.
    EXPECT_EQ(core->GetTaskGroup(), layer.GetCore()->FindTaskGroup(c.group, c.eventStream));
  }
  // The default group already exists after Initialize, so its name is taken and a second group
  // under it is refused.
  EXPECT_EQ(layer.GetCore()->CreateTaskGroup(vtwebtools::kDefaultTaskGroupName, {0, 1, 2, 0, 1000}),
            vtwebtools::kErrorInvalidArgument);
}

TEST(VtWebTools, FailedDefaultTaskGroupLeavesNoUpdateThreadBehind) {
  // Taken before the layer exists, so a thread left over from the failed start would show as a
  // higher count afterwards.
  const std::size_t threadsBefore = ThreadsInProcess();
  VtWebToolsSettings settings;
  settings.useUpdateThread = true;
  // The second value, 0, is what gets refused: the settings accepted further down differ from
  // these in that value alone.
  settings.defaultTaskGroup = TaskGroup::Settings{0, 0, 1, 0, 1000};
  VtWebTools layer;
  EXPECT_EQ(layer.Initialize(settings), vtwebtools::kErrorBadSettings);
  EXPECT_FALSE(layer.IsInitialized());
  EXPECT_EQ(layer.GetCore(), nullptr);
  // Equality right after the failed call means that any thread it started has already ended by the
  // time it returns.
  EXPECT_EQ(ThreadsInProcess(), threadsBefore);
  // A later Initialize starts over.
  settings.useUpdateThread = false;
  // Raising the second value to 100 is enough for the same facade to initialise, so the failure
  // left no lasting state in it.
  settings.defaultTaskGroup = TaskGroup::Settings{0, 100, 1, 0, 1000};
  EXPECT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
}

TEST(VtWebTools, UpdateThreadTicksTheTaskGroups) {
  // Declared before the layer, so it outlives the workers that hold a pointer to it.
  Gate gate;
  // The job must not block here, since nobody opens the gate and its worker would still be waiting
  // at the teardown.
  gate.held = false;
  VtWebToolsSettings settings;  // the system clock and the layer's own update thread
  settings.updateIntervalMs = 1;
  VtWebTools layer;
  ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
  TaskGroup* group = layer.GetCore()->FindTaskGroup(vtwebtools::kDefaultTaskGroupName, false);
  ASSERT_NE(group, nullptr);
  std::uint64_t id = 0;
  ASSERT_EQ(group->PushJob(&id, gate.MakeJob(), 0), vtwebtools::kSuccess);
  // The test never calls Update, so the tick that starts the job has to come from the layer's own
  // thread.
  EXPECT_TRUE(gate.WaitStarted(1));
}

TEST(VtWebTools, IdleWorkersAreTrimmedOnTheDrivenClock) {
  const struct {
    std::uint32_t trimMs, minWorkers;
    std::uint64_t stepMs;
    // Live workers after each tick. With a 5000 ms interval and 1000 ms steps, five ticks make
    // 5000, which does not exceed it, so the sixth removes a worker, then the twelfth and the
    // eighteenth. With 2500 ms steps the third tick, at 7500, removes one, and the minimum of 2
    // stops it there.
    std::vector<std::uint32_t> liveAfterTick;
  } cases[] = {
      // The first tick with an empty queue starts the trim timer, the second removes every idle
      // worker above the minimum.
      {0, 0, 10, {3, 0, 0}},
      {0, 1, 10, {3, 1, 1}},
      // One idle worker per 5 s of ticks (the timer must exceed the interval, then starts over).
      {5000, 0, 1000, {3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 0}},
      {5000, 2, 2500, {3, 3, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "trim " << c.trimMs << " min " << c.minWorkers);
    testkit::ManualClock clock;
    VtWebToolsSettings settings = DrivenSettings(clock);
    // The minimum comes first and the trim interval fourth. The 3 in second place leaves room for
    // the three held jobs to run side by side.
    settings.defaultTaskGroup = TaskGroup::Settings{c.minWorkers, 3, 2, c.trimMs, 1000};
    VtWebTools layer;
    ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
    TaskGroup* group = layer.GetCore()->FindTaskGroup(vtwebtools::kDefaultTaskGroupName, false);
    // The gate starts held, so each job occupies its own worker. Jobs that ended at once could
    // share one, and fewer than three workers would exist to trim.
    Gate gate;
    std::uint64_t id = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(group->PushJob(&id, gate.MakeJob(), 0), vtwebtools::kSuccess);
    // No time passes while the workers start and finish their jobs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (gate.Started() < 3 && std::chrono::steady_clock::now() < limit) layer.Update();
    // The loop also ends at its time limit, so the count is checked again before going on.
    ASSERT_EQ(gate.Started(), 3);
    gate.Open();
    while (group->CountIdleWorkers() < 3 && std::chrono::steady_clock::now() < limit) layer.Update();
    // All three must be idle before the clock moves, or a worker still busy would shift the
    // expected counts.
    ASSERT_EQ(group->CountIdleWorkers(), 3u);

    std::vector<std::uint32_t> live;
    for (std::size_t tick = 0; tick < c.liveAfterTick.size(); ++tick) {
      // Time moves before the tick, so the first recorded count already includes one step.
      clock.Advance(c.stepMs);
      layer.Update();
      live.push_back(group->CountLiveWorkers());
    }
    EXPECT_EQ(live, c.liveAfterTick);
  }
}

class PlatformTexts : public testing::Test {
 protected:
  // The configuration is one object for the whole process. The fixture copies all of it and writes
  // it back, so the names set here do not reach other tests.
  void SetUp() override { saved_ = kiv::PlatformConfig::Instance(); }
  void TearDown() override { kiv::PlatformConfig::Instance() = saved_; }
  kiv::PlatformConfig saved_;
};

TEST_F(PlatformTexts, ProductAndVersionComeFromTheApplicationAndTheSystemFromLinux) {
  // Name and version fall back separately: a name without a '.' gives "iOSApp", an empty version
  // gives "0.0", and the third row still keeps its own "7". A '.' at the very end counts, leaving
  // just ".".
  const struct {
    const char* name;
    const char* version;
    const char* product;
    const char* productVersion;
  } cases[] = {
      {"com.maker.Runner", "2.5", ".maker.Runner", "2.5"},  // from the first '.' on
      {"Runner", "", "iOSApp", "0.0"},
      {"", "7", "iOSApp", "7"},
      {"Runner.", "1", ".", "1"},
  };
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const std::string osText = ios::GetOsVersionText();
  for (const auto& c : cases) {
    kiv::PlatformConfig::Instance().applicationName = c.name;
    kiv::PlatformConfig::Instance().applicationVersion = c.version;
    std::string product, version, osName, osVersion, machine;
    EXPECT_TRUE(vtwebtools::GetPlatformInfo(product, version, osName, osVersion, machine));
    EXPECT_EQ(product, c.product) << c.name;
    EXPECT_EQ(version, c.productVersion) << c.name;
    EXPECT_EQ(osName, "iOS");
    EXPECT_FALSE(osVersion.empty());
    // Cuts the text at its first space. If there is none, find gives npos and substr returns the
    // whole text.
    EXPECT_EQ(osText.substr(0, osText.find(' ')), osVersion) << "the system version without the kernel's";
    EXPECT_EQ(machine, names.machine);
  }
}

TEST_F(PlatformTexts, UserAgentPutsTheProductFirstOnlyWhenThereIsOne) {
  VtWebToolsSettings example;
  example.productName = "iOSApp";
  example.productVersion = "1234";
  example.osName = "iOS";
  example.osVersion = "16.4";
  example.deviceModel = "iPhone12,1";
  EXPECT_EQ(vtwebtools::BuildUserAgent(example), "iOSApp/1234 VtWebTools/2.0 iOS/16.4 (iPhone12,1)");
  // Clearing the name also drops the slash and the version, although "1234" is still set. The
  // separating space stays, so the text starts with a blank.
  example.productName.clear();
  EXPECT_EQ(vtwebtools::BuildUserAgent(example), " VtWebTools/2.0 iOS/16.4 (iPhone12,1)");

  // From the application's name through the settings' defaults into the core.
  const struct {
    const char* name;
    const char* starts;
  } cases[] = {
      {"com.maker.Runner", ".maker.Runner/3 VtWebTools/2.0 iOS/"},
      {"Runner", "iOSApp/3 VtWebTools/2.0 iOS/"},
  };
  for (const auto& c : cases) {
    kiv::PlatformConfig::Instance().applicationName = c.name;
    kiv::PlatformConfig::Instance().applicationVersion = "3";
    testkit::ManualClock clock;
    VtWebTools layer;
    // The settings name no product, so it is derived from the configuration, which therefore has
    // to be filled in before this point.
    ASSERT_EQ(layer.Initialize(DrivenSettings(clock)), vtwebtools::kSuccess);
    const std::string agent = layer.GetCore()->GetUserAgent();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The system version that follows is left unchecked because it depends on the machine.
    EXPECT_EQ(agent.rfind(c.starts, 0), 0u) << agent;
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const std::string ending = std::string(" (") + names.machine + ")";
    // Keeps the subtraction below from wrapping round if the agent is shorter than the ending.
    ASSERT_GT(agent.size(), ending.size());
    EXPECT_EQ(agent.substr(agent.size() - ending.size()), ending);
  }
}

// Records the calls of libcurl's global functions in their order. Each call lingers a little, so
// that a call made while another one runs, or an initialisation while the state is up, shows.
struct CurlCalls {
  // Guards sequence, up and failInit during calls. The tests read them unlocked only where no
  // other thread is making calls. The members are static because the installed functions are plain
  // pointers without a context argument.
  static std::mutex mutex;
  static std::string sequence;
  static bool up;
  static bool failInit;
  static std::atomic<int> inCall;
  static std::atomic<bool> overlapped;

  static void Enter() {
    // fetch_add returns the earlier value, so anything but 0 means another call has entered and
    // not yet left.
    if (inCall.fetch_add(1) != 0) overlapped.store(true);
  }
  static void Leave() {
    // Yielding before the count drops widens the window in which a badly timed second call would
    // be noticed.
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    inCall.fetch_sub(1);
  }
  static int Init(long) {
    Enter();
    bool failed = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      sequence += 'i';
      // Catches two initialisations in a row even when they do not overlap in time.
      if (up) overlapped.store(true);
      failed = failInit;
      // A failed initialisation leaves the state down, so a later attempt is not reported as a
      // double one.
      up = !failed;
    }
    Leave();
    // Non-zero is how curl_global_init reports failure.
    return failed ? 2 : 0;
  }
  static void Cleanup() {
    Enter();
    {
      std::lock_guard<std::mutex> lock(mutex);
      sequence += 'c';
      up = false;
    }
    Leave();
  }
  // Has to run before the first core is made, so that its initialisation is recorded. inCall needs
  // no reset, as each Enter is matched by a Leave.
  static void Install() {
    sequence.clear();
    up = failInit = false;
    overlapped.store(false);
    vtwebtools::SetCurlGlobalFunctions({&CurlCalls::Init, &CurlCalls::Cleanup});
  }
  static void Remove() { vtwebtools::SetCurlGlobalFunctions({}); }
};
std::mutex CurlCalls::mutex;
std::string CurlCalls::sequence;
bool CurlCalls::up = false;
bool CurlCalls::failInit = false;
std::atomic<int> CurlCalls::inCall{0};
std::atomic<bool> CurlCalls::overlapped{false};

TEST(CurlGlobalUse, FailedInitialisationIsCleanedUpAndStillCounted) {
  CurlCalls::Install();
  CurlCalls::failInit = true;
  {
    auto first = std::make_unique<vtwebtools::VtWebToolsCore>();
    // The failed 'i' is followed at once by its own 'c', inside the construction of the first
    // core.
    EXPECT_EQ(CurlCalls::sequence, "ic");
    // Adds a use without a new attempt, because the failed one still counts as the first use.
    vtwebtools::VtWebToolsCore second;
    first.reset();
    EXPECT_EQ(CurlCalls::sequence, "ic") << "a use is still held";
  }
  // The last use going away cleans up once more, even though the initialisation had failed: 'i',
  // 'c', then 'c'.
  EXPECT_EQ(CurlCalls::sequence, "icc");
  CurlCalls::failInit = false;
  { vtwebtools::VtWebToolsCore again; }
  // With the count back at zero, one short-lived core adds a full pair, "ic", to the "icc" before
  // it.
  EXPECT_EQ(CurlCalls::sequence, "iccic");
  CurlCalls::Remove();
}

// Eight threads make and drop cores at once: initialisation and clean-up strictly alternate, so a
// new first user never initialises while the last one is still cleaning up.
TEST(CurlGlobalUseConcurrency, EightThreadsAlternateInitAndCleanup) {
  CurlCalls::Install();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int round = 0; round < 200; ++round) {
        vtwebtools::VtWebToolsCore core;
        // Staggers the threads: thread 0 yields in rounds 0, 3, 6 and thread 1 in rounds 2, 5, 8.
        // Some cores thus live longer, and the count reaches zero at varying moments.
        if ((round + t) % 3 == 0) std::this_thread::yield();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  CurlCalls::Remove();
  // Read without the lock, which is fine once the threads are joined.
  const std::string& calls = CurlCalls::sequence;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_FALSE(CurlCalls::overlapped.load());
  EXPECT_FALSE(CurlCalls::up);
  // Even positions must hold 'i' and odd ones 'c', so "ii" or "cc" anywhere fails. How many pairs
  // there are depends on how the uses overlapped.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i], i % 2 == 0 ? 'i' : 'c') << "call " << i << " of " << calls;
  }
}

// Two facades made and dropped at once, each with jobs queued and running and handles held across
// its teardown (checked under ThreadSanitizer by the concurrency run).
TEST(VtWebToolsConcurrency, TwoFacadesWithJobsInFlight) {
  std::atomic<int> ran{0};
  const auto body = [&ran] {
    for (int round = 0; round < 10; ++round) {
      // The gate, the busy record and the kept handle live outside the inner block, so they
      // outlast the layer and the workers that use them.
      Gate gate;
      gate.held = false;
      struct Busy {
        std::atomic<int>* ran;
        static void Run(void* userData, void*) {
          auto& busy = *static_cast<Busy*>(userData);
          // Stretches each job so that the teardown is likely to meet some running and some still
          // queued.
          for (int i = 0; i < 100; ++i) std::this_thread::yield();
          ++*busy.ran;
        }
      } busy{&ran};
      UrlConnection kept;
      {
        VtWebToolsSettings settings;
        settings.updateIntervalMs = 1;
        // The second value allows two workers for seven jobs, so work piles up in the queue.
        settings.defaultTaskGroup = TaskGroup::Settings{0, 2, 2, 0, 1000};
        VtWebTools layer;
        ASSERT_EQ(layer.Initialize(settings), vtwebtools::kSuccess);
        TaskGroup* group = layer.GetCore()->FindTaskGroup(vtwebtools::kDefaultTaskGroupName, false);
        std::uint64_t id = 0;
        ASSERT_EQ(group->PushJob(&id, gate.MakeJob(), 1), vtwebtools::kSuccess);
        for (int i = 0; i < 6; ++i) {
          vtwebtools::Job job;
          job.function = &Busy::Run;
          job.userData = &busy;
          ASSERT_EQ(group->PushJob(&id, job, 0), vtwebtools::kSuccess);
        }
        UrlConnection connection = layer.CreateUrlConnection();
        UrlRequest request = layer.CreateUrlRequest();
        kept = connection;
        UrlRequest released = request;
        // Drops one of two references while the layer's own thread is ticking; the request stays
        // held through the other handle.
        released.Release();
        // Makes sure at least one job has started before the teardown begins.
        ASSERT_TRUE(gate.WaitStarted(1));
        // Every other round tears down at once with a handle held; the others drop everything and
        // leave the teardown to the destructor.
        if (round % 2 == 0) {
          layer.TerminateWithTimeout(0);
        } else {
          kept.Release();
          connection.Release();
          request.Release();
        }
      }
      // Holds in both kinds of round: the teardown invalidated the handle in even ones, and
      // Release emptied it in odd ones.
      EXPECT_FALSE(kept.IsHandleValid());
    }
  };
  std::thread first(body), second(body);
  first.join();
  second.join();
  // An upper bound, since a teardown may drop jobs still queued. Two threads, ten rounds and six
  // jobs give 120; the gate's job is not counted.
  EXPECT_LE(ran.load(), 2 * 10 * 6);
}

}  // namespace
