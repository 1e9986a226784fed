// The manager's life cycle: the launch (Initialize), resume and pause, the QA switch file, and the
// I/O service's workers with the storing worker on one of them.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "platform/PlatformLayer.h"
#include "tracking/AsyncHTTPClient.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Descriptor.h"
#include "tracking/DNSClient.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NyraManager.h"
#include "tracking/Porting.h"
#include "tracking/QaServer.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManagerImpl.h"

namespace vtotv3 {
namespace {

constexpr char kResumeMarkerName[] = "Resume.bin";
constexpr char kDataFolderName[] = "gv3/";
constexpr std::uint64_t kLeastFreeSpaceMB = 4;
constexpr int kDescriptorError = 131754;
constexpr int kDeviceRestartedLaunchType = 106370;

// The switch's member holds the integer 1 ("1" and 1.0 do not count).
bool SwitchOn(const JsonValue& vtot, const char* name) {
  const JsonValue* value = FindMemberValue(vtot, name);
  return value != nullptr && value->IsInt() && value->GetInt() == 1;
}

// The process's manager and the lock that builds it.
std::atomic<TrackingManagerImpl*> soleManager{nullptr};
std::mutex& SoleManagerLock() {
  static std::mutex lock;
  return lock;
}

// "gv3" under the documents folder when it exists or can be made (private: it holds the install
// identity and the access tokens), else the documents folder.
std::string DataDirectoryUnder(const std::string& documents) {
  // The documents path must end with a slash: "/a/" gives "/a/gv3/", whereas "/a" would give
  // "/agv3/".
  const std::string folder = documents + kDataFolderName;
  return FileIO::MakeDataFolder(folder) ? folder : documents;
}

// A time in seconds with every digit it has ("%.*g" at precision 17; "nan" and "inf" signed).
std::string ExactSeconds(double seconds) {
  char text[64];
  // Seventeen significant digits are enough to restore any double, so 0.1 is shown as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.*g", 17, seconds);
  return text;
}

std::string WithSlash(const std::string& folder) {
  // An empty folder becomes "/".
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

// The initialisers rely on the declaration order in the class: the folders come first, the owned
// store is built from them, and the store reference then binds to it. Moving ownedStore_ below
// store would bind the reference to a null pointer's target.
TrackingManagerImpl::TrackingManagerImpl(const std::string& documentsPath, const std::string& resourcePath,
                                         std::weak_ptr<Nyra> client, unsigned cores)
    : dataDirectory(DataDirectoryUnder(WithSlash(documentsPath))),
      resourceDirectory(WithSlash(resourcePath)),
      ownedStore_(std::make_unique<EventStore>(dataDirectory, resourceDirectory)),
      store(*ownedStore_),
      onlineClient(std::move(client)),
      freeSpaceMB(&Porting::GetFreeSpaceMB) {
  // Comes before the server and the workers, because both depend on the TCP switch. The file is
  // looked for in the documents folder, not in the data folder.
  ReadQaSwitches(WithSlash(documentsPath) + VTOTv3::kQaSwitchFileName);
  TakeFirstLaunch();
  RegisterPauseTypesOfTheManager();
  // Set before SpawnWorkers, since the storing worker stamps events with the manager's values.
  store.manager = this;
  nyraManager = std::make_shared<NyraManager>();
  nyraManager->Init(this);
  qaServer = TCPServer::StartIfSwitchedOn(io);
  store.qaServer = qaServer;
  SpawnWorkers(cores);
  unsigned revision = 0;
  // The first conversion skips "$Revision:" without being counted and the second reads 56487, so
  // success is a result of 1.
  if (std::sscanf(kRevisionText, "%*s %u", &revision) == 1) SetSdkRevision(revision);
}

TrackingManagerImpl::~TrackingManagerImpl() {
  // Does nothing if Shutdown was already called, as the workers are gone then.
  Shutdown();
  // The server's sockets belong to the I/O service, which goes before it.
  if (qaServer) qaServer->Stop();
  qaServer.reset();
  // A store of the caller's may be gone already; the manager's own goes after these members.
  if (ownedStore_) {
    store.qaServer.reset();
    // The store holds a plain pointer to the configuration that this manager owns, so it is
    // cleared before that member is destroyed.
    store.remoteConfig.store(nullptr);
    store.manager = nullptr;
  }
  // A manager built directly is not the registered one and leaves the process-wide switches and
  // types alone.
  if (soleManager.load() == this) {
    VTOTv3::SetNowSwitch(false);
    VTOTv3::SetLogSwitch(false);
    VTOTv3::SetTcpSwitch(false);
    ClearIgnoredEventTypes();
    soleManager.store(nullptr);
  }
}

TrackingManagerImpl* TrackingManagerImpl::GetInstance(std::weak_ptr<Nyra> client) {
  // The usual case takes no lock. The client passed in is used only by the call that builds the
  // manager and is ignored afterwards.
  if (TrackingManagerImpl* manager = soleManager.load()) return manager;
  std::lock_guard<std::mutex> hold(SoleManagerLock());
  // Checked again under the lock, because another thread may have built the manager while this one
  // waited. The lock is held during construction and is not recursive, so nothing the constructor
  // calls on this thread may call GetInstance.
  if (TrackingManagerImpl* manager = soleManager.load()) return manager;
  auto* manager = new TrackingManagerImpl(Porting::GetDocumentsPath(), Porting::GetResourcePath(), std::move(client),
                                          std::thread::hardware_concurrency());
  soleManager.store(manager);
  return manager;
}

void TrackingManagerImpl::WriteStartupReport() const {
  // Needs the platform that Initialize stores just before; without a layer the device lines say
  // that nothing is available.
  const std::shared_ptr<PlatformLayer> layer = platform.lock();
  const bool adTracking = layer && layer->deviceInfo && DeviceInfo::IsAdvertisingTrackingEnabled();
  const std::string revision = std::to_string(SdkRevision());
  const std::pair<const char*, std::string> lines[] = {
      {msg::kManagerSeparator, ""},
      {msg::kManagerUsingTimerOfType, "Asynchronous"},
      {msg::kManagerUsingSerializer, "Rapid JSON"},
      {msg::kManagerUsingThreadsFrom, "std"},
      {msg::kManagerUsingNetworkReactor, "KQUEUE"},
      {msg::kManagerUsingDevice, layer && layer->deviceInfo ? layer->deviceInfo->GetModel() : kNotAvailable},
      {msg::kManagerUsingPlatform, "ios"},
      {msg::kManagerUsingFirmware, Porting::GetOsVersion()},
      {msg::kManagerUsingRevision, revision},
      {msg::kManagerUsingCountOfNetworkWorkers, "16"},
      {msg::kManagerUsingDependency, "Using NYRA"},
      {msg::kManagerUsingDependency, "Using VTWT2"},
      {msg::kManagerUsingDeviceMac, Porting::GetMacAddress()},
      {msg::kManagerUsingHDDeviceIdentifierForVendor, "00000000-0000-0000-0000-000000000000"},
      {msg::kManagerUsingDeviceIdentifierForVendorIDFV, Porting::GetIdentifierForVendor()},
      {msg::kManagerUsingDeviceIdentifierForAdvertisingIDFA,
       adTracking ? Porting::GetAdvertisingIdentifier() : std::string(kNotAvailable)},
      {msg::kManagerUsingInMBFreeSpace, std::to_string(freeSpaceMB ? freeSpaceMB() : 0)},
      {msg::kManagerUsingDataDirectory, layer && layer->fileSystem ? dataDirectory : std::string("NOT AVAILABLE")},
      {msg::kManagerUsingDownloadCode, kNotAvailable},
      {msg::kManagerUsingXPLCode, kNotAvailable},
      {msg::kManagerUsingInjectedXPLCode, kNotAvailable},
      {msg::kManagerUsingTRSEncryption, "0"},
      {msg::kManagerUsingTRSVersion, "TRSv2"},
      {msg::kManagerUsingProtocol, "Binary/" + revision},
  };
  for (const auto& [text, value] : lines) VTOTv3::Log(text + value, 1);
}

std::string TrackingManagerImpl::ResumeMarkerPath() const { return store.dataDir + kResumeMarkerName; }

unsigned TrackingManagerImpl::WorkerCount(unsigned cores, bool tcp) {
  // Two cores without the TCP switch give 3 workers, four cores give 4, and six cores with the
  // switch give 5. A core count of 0, which the standard library returns when it does not know,
  // gives 3.
  return 3u + (cores > 3 ? 1u : 0u) + (tcp ? 1u : 0u);
}

void TrackingManagerImpl::ReadQaSwitches(const std::string& path) {
  const std::string text = FileIO::ReadAll(path);
  // Depth is checked on the raw text, before the parser descends into it. A missing, empty, too
  // deep or malformed file leaves the switches as they are.
  if (text.empty() || kiv::json::NestsDeeperThan(text, kiv::json::kMaxDepth)) return;
  JsonDocument document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) return;
  const JsonValue* vtot = FindMemberValue(document, "VTOT");
  if (vtot == nullptr || !vtot->IsObject()) return;
  // Switches are only turned on here; a member that is absent or 0 does not turn one off.
  if (SwitchOn(*vtot, "NOW")) VTOTv3::SetNowSwitch(true);
  if (SwitchOn(*vtot, "LOG")) VTOTv3::SetLogSwitch(true);
  if (SwitchOn(*vtot, "TCP")) VTOTv3::SetTcpSwitch(true);
  std::string shown;
  for (const char c : text) {
    // Drops control bytes such as line feeds, so the file fits on one log line. The cast keeps
    // bytes from 128 up, which a signed char would make negative.
    if (static_cast<unsigned char>(c) >= 32 && c != 127) shown.push_back(c);
  }
  VTOTv3::Log(msg::kManagerUsingQADEBUGTxt + shown, 1);
}

void TrackingManagerImpl::SpawnWorkers(unsigned cores) {
  // A second call while workers exist changes nothing.
  if (!workers_.empty()) return;
  // Without the guard run would return at once in the new threads, because no work has been posted
  // yet.
  workGuard_ = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
      boost::asio::make_work_guard(io));
  const unsigned count = WorkerCount(cores, VTOTv3::IsTcpSwitchOn());
  for (unsigned i = 0; i < count; ++i) {
    workers_.emplace_back([this] { io.run(); });
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_OTHER);
    pthread_setschedparam(workers_.back().native_handle(), SCHED_OTHER, &lowest);
    VTOTv3::Log(msg::kManagerStartASIOWorkerThread + std::to_string(i), 1);
  }
  // The stop flags are cleared before the two tasks are posted that Shutdown ends through them.
  store.storeStop.store(false);
  store.batchStop.store(false);
  store.postRecovery = [this] {
    boost::asio::post(io, [this] {
      // Tested when the handler runs and not when it is posted, since a shutdown may come in
      // between. A recovery still queued then does nothing when Shutdown polls the service.
      if (!store.batchStop.load()) store.RecoverUnsent();
    });
  };
  boost::asio::post(io, [this] { store.StoreWorker(); });
  boost::asio::post(io, [this] { store.BatchWorker(); });
  dnsClient = std::make_shared<DNSClient>(io, *this);
  dnsClient->state.store(DNSClient::kReset);
  // If the service address is not known yet, the probe is left for a later OnResume to start.
  if (nyraManager && nyraManager->serviceUrlKnown) dnsClient->Start();
  // Last: the tick reads the probe.
  store.StartNetworkTimer(io);
}

// Must not run on one of the workers, as a thread cannot join itself. The order matters: stop
// flags, wake-ups, join, the last drain to the files, and only then the upload clients.
void TrackingManagerImpl::Shutdown() {
  if (workers_.empty()) return;
  if (qaServer) qaServer->Stop();
  if (dnsClient) dnsClient->Stop();
  {
    // Setting the flag under the lock keeps the storing worker from missing the wake-up between
    // testing its condition and going to sleep.
    std::lock_guard<std::mutex> hold(store.incomingLock);
    store.storeStop.store(true);
  }
  store.storeSignal.notify_all();
  // Set before the lock as well: a sending cycle that waits for a busy client holds the lock and
  // ends its wait on this flag.
  store.batchStop.store(true);
  {
    std::lock_guard<std::mutex> hold(store.batchLock);
    store.batchReady.store(false);
    store.batchStop.store(true);
  }
  store.batchSignal.notify_all();
  // Releasing the guard alone would let queued handlers finish first; stop makes run return
  // without them.
  workGuard_.reset();
  io.stop();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
  store.StopNetworkTimer();
  // The callback captures this manager, so it is removed before the manager can go away.
  store.postRecovery = nullptr;
  // Accepted means written: what the storing worker had not yet drained goes to the queue files
  // now, on this thread, while the manager that stamps it is whole.
  store.DrainAtShutdown();
  // The upload clients stop, their cancelled handlers drain (each returns at once on a stopped
  // client) and the clients go now, while the manager is whole: a client puts back the package it
  // still holds.
  std::deque<std::shared_ptr<AsyncHTTPClient>> clients;
  {
    std::lock_guard<std::mutex> hold(store.clientsLock);
    // Swapped out so that the clients are stopped and destroyed without holding clientsLock.
    clients.swap(store.networkClients);
  }
  for (const std::shared_ptr<AsyncHTTPClient>& client : clients) client->Stop();
  // A stopped service runs no handlers, so it has to be restarted before poll can deliver the
  // cancelled ones.
  io.restart();
  io.poll();
  clients.clear();
  dnsClient.reset();
}

void TrackingManagerImpl::Initialize(std::uint32_t gameIdentifier, const std::string& version,
                                     const std::string& descriptorText, const std::string& client,
                                     const std::shared_ptr<PlatformLayer>& layer) {
  // The launch counts once per manager; a second call leaves the identity unchanged.
  if (launched.load()) {
    VTOTv3::Log(msg::kManagerAUTHasCalledOnLaunchButWas, 3);
    return;
  }
  vgi = gameIdentifier;
  gameId = gameIdentifier;
  gameVersion = version;
  clientId = client;
  // Stored before the report, which reads the device from it.
  platform = layer;
  WriteStartupReport();
  LoadInstallInfo();
  // A descriptor that fails to load is reported but does not stop the launch. The error goes
  // directly to the store because launched is still false and AddEvent would refuse it.
  if (!Descriptor::Load(store, descriptorText)) {
    store.Push(MakeErrorEvent(kDescriptorError, msg::kManagerEventsDescriptorCouldNotBeAquired, kNotAvailable), true,
               true, true);
  }
  launched.store(true);
  // Consumed by the first OnResume, which loads the remote configuration and tells DetectDevice
  // that this is a launch.
  launchPending.store(true);
  VTOTv3::Log(msg::kManagerAUTHasLaunchedProperly, 1);
  VTOTv3::Log("[Manager]: Using game vgi: " + std::to_string(vgi), 1);
  VTOTv3::Log("[Manager]: Using game version: " + gameVersion, 1);
  VTOTv3::Log("[Manager]: Using client_id: " + clientId, 1);
  remoteConfig = std::make_shared<DomraConfigManager>(store, this);
  store.remoteConfig.store(remoteConfig.get());
}

void TrackingManagerImpl::OnResume() {
  if (resumed.load()) {
    VTOTv3::Log(msg::kManagerAUTHasResumedButNotPreviously, 3);
    return;
  }
  if (!launched.load()) {
    VTOTv3::Log(msg::kManagerAUTHasResumedButNotPreviouslyLaunched, 3);
    return;
  }
  VTOTv3::Log(msg::kManagerAUTHasResumedProperly, 1);
  store.keepBatchesBack.store(false);
  // The stored remote configuration is applied once, at the launch's resume.
  if (launchPending.load() && remoteConfig) remoteConfig->Load();
  {
    // The game time's update reads it on the storing worker.
    std::lock_guard<std::mutex> hold(store.gameTimeLock);
    StartSessionClock();
    // Reset together with the clock under one lock. A fresh reading of 2 seconds against a
    // lastElapsed of 300 from the previous session would make time run backwards.
    lastElapsed = 0;
  }
  if (nyraManager) {
    nyraManager->ForgetDeviceId();
    if (!nyraManager->serviceUrlKnown) {
      nyraManager->RequestServiceUrl();
    } else if (dnsClient) {
      dnsClient->Start();
    }
  }
  // Exactly 4 MB counts as full; 5 MB leaves the flag as it was.
  if (freeSpaceMB && freeSpaceMB() <= kLeastFreeSpaceMB) notEnoughSpace.store(true);
  sessionTimeTaken.store(false);
  gapTaken.store(false);
  // Cleared before DetectDevice, because the launch event below looks at it afterwards.
  deviceRestarted.store(false);
  store.UpdateGameTime();
  const std::string marker = ResumeMarkerPath();
  bool markerFound = false;
  {
    std::lock_guard<std::mutex> hold(FileSystemLock());
    markerFound = ::access(marker.c_str(), F_OK) == 0;
  }
  // The marker is made at a resume and removed by OnPause, so finding it means the last session
  // ended without a pause. A very first launch finds none and takes the paused branch.
  if (markerFound) {
    previousSessionCrashed.store(true);
  } else {
    previousSessionPaused.store(true);
    FileIO::Touch(marker);
  }
  // Has to come before the events below, since AddEvent refuses them while the session number is
  // 0.
  const std::uint32_t session = store.NextSessionId();
  VTOTv3::Log(msg::kManagerSessionIdentifierSesId + std::to_string(session), 1);
  store.DetectDevice(launchPending.load());
  launchPending.store(false);
  // The gap is given in whole minutes rounded up: 0 seconds give 0, 60 give 1 and 61 give 2.
  auto launch = std::make_shared<LaunchResumeEvent>(
      firstLaunch.load(), previousSessionPaused.load(), previousSessionCrashed.load(), sessionTime.load(),
      static_cast<std::uint32_t>(std::ceil(static_cast<double>(timeBetweenSessions.load()) / 60.0)));
  if (deviceRestarted.load()) {
    Value restarted(static_cast<std::int32_t>(kDeviceRestartedLaunchType));
    launch->SetParameter(kLaunchTypeKey, restarted.ToJson());
  }
  Value channel(std::int32_t{0});
  launch->SetParameter("channel_id", channel.ToJson());
  AddEvent(launch, false);
  CheckReinstall();
  // Cleared only now, because both the launch event and CheckReinstall depend on it.
  firstLaunch.store(false);
  previousSessionPaused.store(false);
  previousSessionCrashed.store(false);
  // Set last, so a call that returned early above leaves the manager paused and OnPause ignored.
  resumed.store(true);
  active.store(true);
}

void TrackingManagerImpl::OnPause() {
  // Without this check a second pause would overwrite the saved session time with the 0 of a
  // stopped clock.
  if (!resumed.load()) {
    VTOTv3::Log(msg::kManagerAUTHasPausedButNotPreviously, 3);
    return;
  }
  const std::uint32_t session = sessionNumber.load();
  // The three paused values are saved before resumed turns false, so an event added right after
  // the pause finds them ready for its stamp.
  pausedSessionNumber.store(session);
  pausedGameTime.store(store.UpdateGameTime());
  VTOTv3::Log(
      "[Manager]: Saved " + ExactSeconds(pausedGameTime.load()) + " as last gt for ses_id: " + std::to_string(session),
      1);
  pausedSessionTime.store(SessionElapsed());
  VTOTv3::Log("[Manager]: Saved " + ExactSeconds(pausedSessionTime.load()) +
                  " as last ses_t for ses_id: " + std::to_string(session),
              1);
  {
    std::lock_guard<std::mutex> hold(FileSystemLock());
    // A marker that is already gone is no failure. Removing it is what tells the next resume that
    // this session ended in order.
    if (std::remove(ResumeMarkerPath().c_str()) != 0 && errno != ENOENT) {
      VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    }
  }
  if (dnsClient) dnsClient->state.store(DNSClient::kReset);
  VTOTv3::Log(msg::kManagerAUTHasPausedProperly, 1);
  // Follows the SessionElapsed call above, which would return 0 once the clock is stopped.
  StopSessionClock();
  active.store(false);
  resumed.store(false);
}

}  // namespace vtotv3
