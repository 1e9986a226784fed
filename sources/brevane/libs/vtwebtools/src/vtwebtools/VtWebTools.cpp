#include "vtwebtools/VtWebTools.h"

#include <curl/curl.h>
#include <sys/utsname.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "vtwebtools/Format.h"
#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Result.h"

namespace vtwebtools {
namespace {

constexpr char kUnit[] = "VtWebTools";
constexpr std::size_t kMachineTextLimit = 256;

// ---- libcurl's global state ----
//
// The use counter and the calls into libcurl share one lock, so a first user's curl_global_init
// can never overlap the last user's curl_global_cleanup.
std::mutex g_curl_mutex;
std::uint32_t g_curl_users = 0;
CurlGlobalFunctions g_curl_functions;

int CallCurlGlobalInit(long flags) {
  return g_curl_functions.init ? g_curl_functions.init(flags) : static_cast<int>(curl_global_init(flags));
}

void CallCurlGlobalCleanup() {
  if (g_curl_functions.cleanup) {
    g_curl_functions.cleanup();
  } else {
    curl_global_cleanup();
  }
}

// ---- handle kinds and serials, shared by every core ----
std::mutex g_kind_mutex;
std::atomic<std::uint32_t> g_connection_kind{0};
std::atomic<std::uint32_t> g_request_kind{0};
std::atomic<std::uint32_t> g_handle_serial{0};

// Registers a new object under the next serial; an object that cannot be registered is destroyed.
bool Register(ReferenceCounted* object, std::uint32_t kind, HandleManager& manager) {
  if (!object) return false;
  std::uint32_t handle = 0;
  if (!manager.Register(kind, ++g_handle_serial, object, &handle)) {
    delete object;
    return false;
  }
  object->SetHandle(handle);
  return true;
}

// Destroys the objects nobody references any more and that are idle.
template <class Object>
void DestroyReleasable(std::set<Object*>& objects, HandleManager& manager) {
  for (auto it = objects.begin(); it != objects.end();) {
    if (!(*it)->CanBeReleased()) {
      ++it;
      continue;
    }
    manager.Unregister((*it)->GetHandle());
    delete *it;
    it = objects.erase(it);
  }
}

// Gives every object up: the unreferenced ones are destroyed, the others detached, so that their
// handles resolve to nothing and the last handle object to let go destroys them.
template <class Object>
void DetachAll(std::set<Object*>& objects, HandleManager& manager) {
  for (Object* object : objects) {
    const std::uint32_t handle = object->GetHandle();
    manager.Detach(handle);  // before the object's mark, which a last release may see at once
    if (object->Detach()) {
      manager.Unregister(handle);
      delete object;
    }
  }
  objects.clear();
}

const std::string& SystemVersionText() {
  static const std::string text = ios::ReadSystemVersion();
  return text;
}

const std::string& MachineText() {
  static const std::string text = [] {
    utsname names{};
    if (::uname(&names) != 0) return std::string();
    const std::size_t limit = sizeof names.machine < kMachineTextLimit ? sizeof names.machine : kMachineTextLimit;
    return std::string(names.machine, ::strnlen(names.machine, limit));
  }();
  return text;
}

}  // namespace

void CurlGlobalInit() {
  std::uint32_t users = 0;
  {
    std::lock_guard<std::mutex> lock(g_curl_mutex);
    users = ++g_curl_users;
    // A failed initialisation is cleaned up at once; the use still counts, so the last user cleans
    // up once more, which libcurl ignores.
    if (users == 1 && CallCurlGlobalInit(CURL_GLOBAL_ALL) != 0) CallCurlGlobalCleanup();
  }
  Log(kLogTrace, kUnit, __LINE__, FormatArgs_Unsigned(VTWT_TEXT("libcurl global use taken: {}"), users));
}

void CurlGlobalCleanup() {
  std::uint32_t users = 0;
  {
    std::lock_guard<std::mutex> lock(g_curl_mutex);
    if (g_curl_users == 0) return;
    users = --g_curl_users;
    if (users == 0) CallCurlGlobalCleanup();
  }
  Log(kLogTrace, kUnit, __LINE__, FormatArgs_Unsigned(VTWT_TEXT("libcurl global use given back: {}"), users));
}

void SetCurlGlobalFunctions(const CurlGlobalFunctions& functions) {
  std::lock_guard<std::mutex> lock(g_curl_mutex);
  g_curl_functions = functions;
}

// ---- platform information and User-Agent ----

bool GetPlatformInfo(std::string& product, std::string& version, std::string& osName, std::string& osVersion,
                     std::string& machine) {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::size_t dot = config.applicationName.find('.');
  product = dot == std::string::npos ? "iOSApp" : config.applicationName.substr(dot);
  version = config.applicationVersion.empty() ? "0.0" : config.applicationVersion;
  osName = "iOS";
  osVersion = SystemVersionText();
  machine = MachineText();
  return true;
}

VtWebToolsSettings::VtWebToolsSettings() {
  GetPlatformInfo(productName, productVersion, osName, osVersion, deviceModel);
}

std::string BuildUserAgent(const VtWebToolsSettings& settings) {
  std::string text;
  if (!settings.productName.empty()) text = settings.productName + "/" + settings.productVersion;
  text += " VtWebTools/2.0";
  text += " " + settings.osName + "/" + settings.osVersion + " (" + settings.deviceModel + ")";
  return text;
}

// ---- core ----

VtWebToolsCore::VtWebToolsCore() { CurlGlobalInit(); }

VtWebToolsCore::~VtWebToolsCore() {
  Terminate(500);
  CurlGlobalCleanup();
}

std::uint32_t VtWebToolsCore::ConnectionKind() { return g_connection_kind.load(); }

std::uint32_t VtWebToolsCore::RequestKind() { return g_request_kind.load(); }

std::int32_t VtWebToolsCore::Initialize(const VtWebToolsSettings& settings) {
  MutexLock lock(mutex_);
  if (initialized_.load()) return kErrorWrongState;
  {
    // Allocated by the first core; later cores reuse them.
    std::lock_guard<std::mutex> kinds(g_kind_mutex);
    HandleManager& manager = HandleManager::Instance();
    std::uint32_t kind = 0;
    if (g_connection_kind.load() == 0) {
      if (!manager.AllocateKind(&kind)) return kErrorNoHandleKind;
      g_connection_kind.store(kind);
    }
    if (g_request_kind.load() == 0) {
      if (!manager.AllocateKind(&kind)) return kErrorOutOfMemory;
      g_request_kind.store(kind);
    }
  }
  userAgent_ = BuildUserAgent(settings);
  settings_ = settings;
  previousUpdate_.store(0);

  if (settings_.useUpdateThread) {
    running_.store(true);
    updateThread_ = std::make_unique<Thread>(&VtWebToolsCore::UpdateThreadMain, this, nullptr, "VtWebTools Update");
    // Initialisation goes on whether or not the thread started.
    updateThread_->Start(settings_.updateThreadPriority);
  }

  const std::int32_t created = CreateTaskGroupLocked(kDefaultTaskGroupName, settings_.defaultTaskGroup);
  if (created != kSuccess) {
    // The core stays uninitialised and may be destroyed: its update thread must not outlive this.
    StopUpdateThread();
    return created;
  }
  if (settings_.useUpdateThread) internalTaskGroup_.SetWakeListener({&VtWebToolsCore::WakeUpdateThread, this});
  internalTaskGroup_.SetSettings(TaskGroup::Settings{0, 0xFFFFFFFFu, 2, 0, 1000});

  if (settings_.instanceName.empty()) {
    char identity[2 * sizeof(void*) + 1] = {};
    std::snprintf(identity, sizeof identity, "%" PRIxPTR, reinterpret_cast<std::uintptr_t>(this));
    settings_.instanceName = identity;
  }
  initialized_.store(true);
  return kSuccess;
}

void VtWebToolsCore::UpdateThreadMain(void* userData, void*) {
  auto& core = *static_cast<VtWebToolsCore*>(userData);
  const auto period =
      std::chrono::milliseconds(core.settings_.updateIntervalMs > 0 ? core.settings_.updateIntervalMs : 0);
  // A tick skipped because another thread held the core is tried again soon: a wake-up it was
  // meant to answer may be behind it.
  const std::chrono::milliseconds kRetry(1);
  while (core.running_.load()) {
    bool ran = true;
    core.Tick(ran);
    // The pause ends early when the thread is stopped, so a teardown does not wait it out, and
    // when a task group has a job to hand over, so the job does not wait it out either.
    std::unique_lock<std::mutex> lock(core.pauseMutex_);
    core.pause_.wait_for(lock, ran ? period : std::min(period, kRetry),
                         [&core] { return !core.running_.load() || core.woken_; });
    core.woken_ = false;
  }
}

void VtWebToolsCore::WakeUpdateThread(void* userData) {
  auto& core = *static_cast<VtWebToolsCore*>(userData);
  {
    std::lock_guard<std::mutex> lock(core.pauseMutex_);
    if (core.woken_) return;
    core.woken_ = true;
  }
  core.pause_.notify_all();
}

void VtWebToolsCore::StopUpdateThread() {
  if (!updateThread_) return;
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    running_.store(false);
  }
  pause_.notify_all();
  updateThread_->Join();
  updateThread_.reset();
}

std::int32_t VtWebToolsCore::Update() {
  bool ran = true;
  return Tick(ran);
}

std::int32_t VtWebToolsCore::Tick(bool& ran) {
  // The elapsed time is measured before the lock is tried; two ticks in one millisecond pass 0.
  const std::uint64_t now = TheClock().NowMs() + 1;
  const std::uint64_t previous = previousUpdate_.exchange(now);
  const std::uint64_t elapsed = previous == 0 || now < previous ? 0 : now - previous;

  // A busy core skips this tick rather than block the update thread.
  if (!mutex_.TryLock()) {
    ran = false;
    return kSuccess;
  }
  HandleManager& manager = HandleManager::Instance();
  if (!initialized_.load()) {
    mutex_.Unlock();
    return kErrorWrongState;
  }
  for (auto& [name, group] : taskGroups_) group->Update(elapsed);
  internalTaskGroup_.Update(elapsed);
  for (UrlConnectionCore* connection : connections_) connection->CheckQueueTimeout(elapsed);

  // Connections first: destroying one releases the request it held.
  DestroyReleasable(connections_, manager);
  DestroyReleasable(requests_, manager);
  mutex_.Unlock();
  return kSuccess;
}

std::int32_t VtWebToolsCore::CancelAll() {
  MutexLock lock(mutex_);
  if (!initialized_.load() || cancelling_.load()) return kSuccess;
  CancelLocked();
  return kSuccess;
}

void VtWebToolsCore::CancelLocked() {
  cancelling_.store(true);
  // Under the core lock no connection can be made meanwhile, and each refuses starts from now on,
  // so no transfer begins after this.
  bool running = false;
  for (UrlConnectionCore* connection : connections_) {
    connection->RefuseStarts();
    running = running || connection->GetState() == UrlConnectionCore::kStateRunning;
  }
  if (running) {
    for (UrlConnectionCore* connection : connections_) connection->CancelRequest();
  }
}

std::int32_t VtWebToolsCore::Terminate(std::uint32_t timeoutMs) {
  if (!initialized_.load()) return kSuccess;
  {
    // Whether or not CancelAll ran before, every running transfer ends now: the teardown waits for
    // the workers, and a transfer left running would hold it until its server answers.
    MutexLock lock(mutex_);
    if (initialized_.load()) CancelLocked();
  }
  if (timeoutMs > 0 && !CanBeReleased()) {
    Clock& clock = TheClock();
    std::uint64_t slept = 0;
    for (;;) {
      const std::uint64_t before = clock.NowMs();
      clock.SleepMs(10);
      if (!settings_.useUpdateThread) Update();
      const std::uint64_t after = clock.NowMs();
      slept += after > before ? after - before : 0;
      if (CanBeReleased() || slept >= timeoutMs) break;
    }
  }
  Teardown();
  return kSuccess;
}

void VtWebToolsCore::Teardown() {
  MutexLock lock(mutex_);
  if (!initialized_.load()) return;
  cancelling_.store(false);
  // Stops every worker (after its running job) and drops the queued jobs.
  taskGroups_.clear();
  internalTaskGroup_.Shutdown();
  StopUpdateThread();

  // No job can reach the objects any more: unreferenced ones go now, whatever their state.
  // Connections first: they release the requests they hold.
  HandleManager& manager = HandleManager::Instance();
  DetachAll(connections_, manager);
  DetachAll(requests_, manager);
  initialized_.store(false);
}

UrlConnection VtWebToolsCore::CreateUrlConnection() {
  return CreateUrlConnectionWithSettings(UrlConnection::CreationSettings());
}

UrlConnection VtWebToolsCore::CreateUrlConnectionWithSettings(const UrlConnection::CreationSettings& creation) {
  MutexLock lock(mutex_);
  HandleManager& manager = HandleManager::Instance();
  if (!initialized_.load() || cancelling_.load()) return UrlConnection();
  UrlConnection::CreationSettings settings = creation;
  if (settings.userAgent.empty()) settings.userAgent = userAgent_;
  if (settings.caCertificatePath.empty()) settings.caCertificatePath = settings_.caCertificatePath;
  TaskGroup* group = FindTaskGroupLocked(settings.taskGroupName, settings.eventStream);
  if (!group) return UrlConnection();
  auto* connection = new (std::nothrow) UrlConnectionCore(settings, group, &TheClock());
  if (!Register(connection, g_connection_kind.load(), manager)) return UrlConnection();
  UrlConnection result(connection);
  connection->SetInstanceName(settings_.instanceName);
  connection->SetTransferListener({settings_.transferEnded, settings_.transferEndedContext});
  connections_.insert(connection);
  return result;
}

UrlRequest VtWebToolsCore::CreateUrlRequest(const UrlRequest::CreationSettings& settings) {
  MutexLock lock(mutex_);
  HandleManager& manager = HandleManager::Instance();
  if (!initialized_.load() || cancelling_.load()) return UrlRequest();
  auto* request = new (std::nothrow) UrlRequestCore(settings);
  if (!Register(request, g_request_kind.load(), manager)) return UrlRequest();
  UrlRequest result(request);
  requests_.insert(request);
  return result;
}

std::int32_t VtWebToolsCore::CreateTaskGroup(const std::string& name, const TaskGroup::Settings& settings) {
  MutexLock lock(mutex_);
  return CreateTaskGroupLocked(name, settings);
}

std::int32_t VtWebToolsCore::CreateTaskGroupLocked(const std::string& name, const TaskGroup::Settings& settings) {
  if (taskGroups_.count(name) != 0) return kErrorInvalidArgument;
  auto group = std::make_unique<TaskGroup>();
  if (settings_.useUpdateThread) group->SetWakeListener({&VtWebToolsCore::WakeUpdateThread, this});
  const std::int32_t result = group->SetSettings(settings);
  if (result != kSuccess) return result;
  taskGroups_.emplace(name, std::move(group));
  return kSuccess;
}

TaskGroup* VtWebToolsCore::FindTaskGroup(const std::string& name, bool eventStream) {
  MutexLock lock(mutex_);
  return FindTaskGroupLocked(name, eventStream);
}

TaskGroup* VtWebToolsCore::FindTaskGroupLocked(const std::string& name, bool eventStream) {
  if (eventStream) return &internalTaskGroup_;
  const auto it = taskGroups_.find(name);
  return it == taskGroups_.end() ? nullptr : it->second.get();
}

bool VtWebToolsCore::CanBeReleased() {
  MutexLock lock(mutex_);
  return ReferenceCount() <= 0 && connections_.empty() && requests_.empty();
}

std::string VtWebToolsCore::GetUserAgent() {
  MutexLock lock(mutex_);
  return userAgent_;
}

// ---- facade ----

VtWebTools::VtWebTools(const VtWebTools& other) : core_(other.core_) {
  if (core_) core_->AddRef();
}

VtWebTools& VtWebTools::operator=(const VtWebTools& other) {
  if (this == &other) return *this;
  TerminateWithTimeout(500);
  core_ = other.core_;
  if (core_) core_->AddRef();
  return *this;
}

VtWebTools::~VtWebTools() { Terminate(); }

std::int32_t VtWebTools::Initialize(const VtWebToolsSettings& settings) {
  if (IsInitialized()) return kErrorWrongState;
  TerminateWithTimeout(500);
  auto* core = new (std::nothrow) VtWebToolsCore();
  if (!core) return kErrorOutOfMemory;
  core->AddRef();
  const std::int32_t result = core->Initialize(settings);
  if (result != kSuccess) {
    // The failed core has no update thread and no objects left.
    delete core;
    return result;
  }
  core_ = core;
  return kSuccess;
}

bool VtWebTools::IsInitialized() const { return core_ && core_->IsInitialized(); }

std::int32_t VtWebTools::Update() { return IsInitialized() ? core_->Update() : kErrorInvalidHandle; }

std::int32_t VtWebTools::CancelAll() { return IsInitialized() ? core_->CancelAll() : kErrorInvalidHandle; }

std::int32_t VtWebTools::Shutdown() {
  if (!IsInitialized()) return kErrorInvalidHandle;
  if (core_->ReferenceCount() > 1) return kErrorWrongState;
  return Terminate();
}

std::int32_t VtWebTools::Terminate() { return TerminateWithTimeout(500); }

std::int32_t VtWebTools::TerminateWithTimeout(std::uint32_t timeoutMs) {
  VtWebToolsCore* core = std::exchange(core_, nullptr);
  if (!core) return kSuccess;
  if (core->Release() == 0) {
    core->Terminate(timeoutMs);
    if (core->CanBeReleased()) delete core;
  }
  return kSuccess;
}

UrlConnection VtWebTools::CreateUrlConnection() {
  return IsInitialized() ? core_->CreateUrlConnection() : UrlConnection();
}

UrlConnection VtWebTools::CreateUrlConnectionWithSettings(const UrlConnection::CreationSettings& settings) {
  return IsInitialized() ? core_->CreateUrlConnectionWithSettings(settings) : UrlConnection();
}

UrlRequest VtWebTools::CreateUrlRequest() {
  return IsInitialized() ? core_->CreateUrlRequest(UrlRequest::CreationSettings()) : UrlRequest();
}

}  // namespace vtwebtools
