/*
 * Holds the engine's process-wide state in one object that the static methods share. Init runs the
 * start-up steps in order under a mutex, while the other accessors read and write the state
 * without a lock. Installing a display passes through the table to the application and then the
 * video driver, and graphics lanes reach the display in slot 0 through the context provider. The
 * rest measures the page size, names the device and raises the open-files limit.
 */
#include "KivSystem/System.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "KivSystem/Application.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/Display.h"
#include "stream/editor/RemoteFileSystem.h"
#include "thread/Job.h"

namespace kiv {

namespace {

struct EngineState {
  bool started = false;
  Application* application = nullptr;
  SubsystemListener* driver = nullptr;
  std::unique_ptr<Display> subsystems[System::kSubsystemCount];
  std::int64_t pageSize = 0;
  ConsoleLogSink* console = nullptr;
  ObserverList orientationListeners;
  std::vector<std::int32_t> allowedOrientations;
};

// Lives for the whole process: worker threads and late destructors may still reach it.
EngineState& State() {
  static EngineState* state = new EngineState();
  return *state;
}

// Separate from the state and never destroyed, so it stays usable during process exit.
std::mutex& InitMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

// Graphics lanes take their contexts from whatever display is sub-system 0 when they start.
class DisplayContexts final : public thread::ContextProvider {
 public:
  // The display is looked up on each call, so replacing it needs no new provider; without one the
  // lane gets null.
  DisplayContext* CreateSharedContext() override {
    Display* display = System::GetDisplay();
    return display ? display->CreateSharedContext() : nullptr;
  }
  bool MakeCurrent(DisplayContext* context) override {
    Display* display = System::GetDisplay();
    return display && display->MakeCurrent(context);
  }
};

}  // namespace

void System::Init() {
  // Held for the whole start-up: a second thread calling Init waits until the first has finished,
  // then returns at the started check.
  std::lock_guard<std::mutex> lock(InitMutex());
  EngineState& s = State();
  if (s.started) return;
  s.started = true;
  Logging::Init();
  if (!s.console) s.console = new ConsoleLogSink();
  Logging::SetTimePrefix(false);
  CheckPageAlignment();
  // The job manager lives until the process ends.
  auto* jobs = new thread::JobManager(GetContextProvider());
  jobs->CreateWorkers();
  RaiseOpenFilesLimit(kOpenFilesSoft, kOpenFilesHard);
  // "://" locations of the stream registry mount the editor link's remote file systems (which
  // serve nothing until the link is connected).
  RemoteHost::InstallFileSystemMaker();
}

bool System::IsStarted() { return State().started; }

void System::CheckPageAlignment() {
  long size = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 on failure; that becomes 0 here and 1 below, so PageSize is never 0 or
  // negative after the check.
  if (size < 0) size = 0;
  State().pageSize = size;
  KIV_LOG(kLogInfo72, "Memory page alignment: %d", static_cast<int>(size));
  if (size == 0) {
    KIV_LOG(kLogError, "Wrong memory page alignment. Memory mapping will probably crash!!!");
    State().pageSize = 1;
  }
}

std::int64_t System::PageSize() { return State().pageSize; }

void System::SetSubsystem(std::uint32_t index, std::unique_ptr<Display> object) {
  if (index >= kSubsystemCount) return;
  EngineState& s = State();
  if (s.subsystems[index]) {
    // The driver must let go while the old display is still alive, so this comes before the reset.
    if (s.driver) s.driver->DetachDisplay(s.subsystems[index].get());
    s.subsystems[index].reset();
  }
  // A null object empties the slot; the application and the driver are still told, the driver with
  // a null display.
  s.subsystems[index] = std::move(object);
  if (s.application) s.application->OnSubsystemSet(index);
  if (s.driver) s.driver->Init(s.subsystems[index].get());
}

Display* System::GetSubsystem(std::uint32_t index) {
  return index < kSubsystemCount ? State().subsystems[index].get() : nullptr;
}

void System::SetApplication(Application* application) { State().application = application; }
Application* System::GetApplication() { return State().application; }
void System::SetVideoDriver(SubsystemListener* driver) { State().driver = driver; }
SubsystemListener* System::GetVideoDriver() { return State().driver; }

thread::ContextProvider* System::GetContextProvider() {
  static DisplayContexts* contexts = new DisplayContexts();
  return contexts;
}

ConsoleLogSink* System::GetConsoleSink() { return State().console; }

void System::RemoveConsoleSink() {
  delete State().console;
  State().console = nullptr;
}

String System::GetDeviceModel() {
  const std::string& model = PlatformConfig::Instance().deviceModelOverride;
  if (!model.empty()) return String(model.c_str());
  utsname info{};
  // When uname fails the model is an empty string.
  if (uname(&info) != 0) return String();
  return String(info.machine);
}

ObserverList& System::OrientationListeners() { return State().orientationListeners; }
std::vector<std::int32_t>& System::AllowedOrientations() { return State().allowedOrientations; }

// Pure calculation, with no system call. For example, a current soft 256 and hard 4096 with 1024
// and 10240 wanted gives 1024 and 10240.
rlimit System::PlanOpenFilesLimit(const rlimit& current, rlim_t wantSoft, rlim_t wantHard) {
  auto atLeast = [](rlim_t have, rlim_t want) {
    if (have == RLIM_INFINITY) return have;
    return std::max(have, want);
  };
  rlimit plan{};
  plan.rlim_max = atLeast(current.rlim_max, wantHard);
  plan.rlim_cur = atLeast(current.rlim_cur, wantSoft);
  // setrlimit rejects a soft limit above the hard one, so the soft limit is cut down to it.
  if (plan.rlim_max != RLIM_INFINITY && (plan.rlim_cur == RLIM_INFINITY || plan.rlim_cur > plan.rlim_max)) {
    plan.rlim_cur = plan.rlim_max;
  }
  return plan;
}

rlimit System::RaiseOpenFilesLimit(rlim_t wantSoft, rlim_t wantHard) {
  rlimit current{};
  if (getrlimit(RLIMIT_NOFILE, &current) != 0) return current;
  const rlimit plan = PlanOpenFilesLimit(current, wantSoft, wantHard);
  // With a current soft 256 and hard 512, a refused 1024/10240 is retried with 512 as the wanted
  // hard limit, which caps the soft limit at 512 too.
  if (setrlimit(RLIMIT_NOFILE, &plan) != 0) {
    // Raising the hard limit needs privileges: go as far as the present hard limit allows.
    const rlimit fallback = PlanOpenFilesLimit(current, wantSoft, current.rlim_max);
    setrlimit(RLIMIT_NOFILE, &fallback);
  }
  rlimit after{};
  // Read back rather than returning the plan, since the retry can fail as well.
  getrlimit(RLIMIT_NOFILE, &after);
  return after;
}

// Unlike SetSubsystem, this deletes the displays without calling the driver or the application.
void System::ClearSubsystems() {
  EngineState& s = State();
  for (auto& slot : s.subsystems) slot.reset();
  s.application = nullptr;
  s.driver = nullptr;
}

}  // namespace kiv
