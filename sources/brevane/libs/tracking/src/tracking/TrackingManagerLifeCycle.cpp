// The manager's life cycle: the launch (Initialize), resume and pause, the QA switch file, and the
// I/O service's workers with the storing worker on one of them.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/PlatformLayer.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Descriptor.h"
#include "tracking/DNSClient.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NyraManager.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManagerImpl.h"

namespace vtotv3 {
namespace {

constexpr char kResumeMarkerName[] = "Resume.bin";
constexpr std::uint64_t kLeastFreeSpaceMB = 4;
constexpr int kDescriptorError = 131754;
constexpr int kDeviceRestartedLaunchType = 106370;

// The switch's member holds the integer 1 ("1" and 1.0 do not count).
bool SwitchOn(const JsonValue& vtot, const char* name) {
  const JsonValue* value = FindMemberValue(vtot, name);
  return value != nullptr && value->IsInt() && value->GetInt() == 1;
}

}  // namespace

TrackingManagerImpl::~TrackingManagerImpl() { Shutdown(); }

std::string TrackingManagerImpl::ResumeMarkerPath() const { return store.dataDir + kResumeMarkerName; }

unsigned TrackingManagerImpl::WorkerCount(unsigned cores, bool tcp) {
  return 3u + (cores > 3 ? 1u : 0u) + (tcp ? 1u : 0u);
}

void TrackingManagerImpl::ReadQaSwitches(const std::string& path) {
  const std::string text = FileIO::ReadAll(path);
  if (text.empty() || NestsDeeperThan(text, kMaxJsonDepth)) return;
  JsonDocument document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) return;
  const JsonValue* vtot = FindMemberValue(document, "VTOT");
  if (vtot == nullptr || !vtot->IsObject()) return;
  if (SwitchOn(*vtot, "NOW")) VTOTv3::SetNowSwitch(true);
  if (SwitchOn(*vtot, "LOG")) VTOTv3::SetLogSwitch(true);
  if (SwitchOn(*vtot, "TCP")) VTOTv3::SetTcpSwitch(true);
  std::string shown;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 32 && c != 127) shown.push_back(c);
  }
  VTOTv3::Log(msg::kManagerUsingQADEBUGTxt + shown, 1);
}

void TrackingManagerImpl::SpawnWorkers(unsigned cores) {
  if (!workers_.empty()) return;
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
  store.storeStop.store(false);
  boost::asio::post(io, [this] { store.StoreWorker(); });
  dnsClient = std::make_shared<DNSClient>(io, *this);
  dnsClient->state.store(DNSClient::kReset);
  if (nyraManager && nyraManager->serviceUrlKnown) dnsClient->Start();
}

void TrackingManagerImpl::Shutdown() {
  if (workers_.empty()) return;
  if (dnsClient) dnsClient->Stop();
  {
    std::lock_guard<std::mutex> hold(store.incomingLock);
    store.storeStop.store(true);
  }
  store.storeSignal.notify_all();
  workGuard_.reset();
  io.stop();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
  dnsClient.reset();
}

void TrackingManagerImpl::Initialize(std::uint32_t gameIdentifier, const std::string& version,
                                     const std::string& descriptorText, const std::string& client,
                                     const std::shared_ptr<PlatformLayer>& layer) {
  if (launched.load()) {
    VTOTv3::Log(msg::kManagerAUTHasCalledOnLaunchButWas, 3);
    return;
  }
  vgi = gameIdentifier;
  gameId = gameIdentifier;
  gameVersion = version;
  clientId = client;
  platform = layer;
  LoadInstallInfo();
  if (!Descriptor::Load(store, descriptorText)) {
    store.Push(MakeErrorEvent(kDescriptorError, msg::kManagerEventsDescriptorCouldNotBeAquired, kNotAvailable), true,
               true, true);
  }
  launched.store(true);
  launchPending.store(true);
  VTOTv3::Log(msg::kManagerAUTHasLaunchedProperly, 1);
  VTOTv3::Log("[Manager]: Using game vgi: " + std::to_string(vgi), 1);
  VTOTv3::Log("[Manager]: Using game version: " + gameVersion, 1);
  VTOTv3::Log("[Manager]: Using client_id: " + clientId, 1);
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
  StartSessionClock();
  lastElapsed = 0;
  if (nyraManager) {
    if (!nyraManager->serviceUrlKnown) {
      nyraManager->RequestServiceUrl();
    } else if (dnsClient) {
      dnsClient->Start();
    }
  }
  if (freeSpaceMB && freeSpaceMB() <= kLeastFreeSpaceMB) notEnoughSpace.store(true);
  sessionTimeTaken.store(false);
  gapTaken.store(false);
  deviceRestarted.store(false);
  store.UpdateGameTime();
  const std::string marker = ResumeMarkerPath();
  bool markerFound = false;
  {
    std::lock_guard<std::mutex> hold(FileSystemLock());
    markerFound = ::access(marker.c_str(), F_OK) == 0;
  }
  if (markerFound) {
    previousSessionCrashed.store(true);
  } else {
    previousSessionPaused.store(true);
    FileIO::Touch(marker);
  }
  const std::uint32_t session = store.NextSessionId();
  VTOTv3::Log(msg::kManagerSessionIdentifierSesId + std::to_string(session), 1);
  store.DetectDevice(launchPending.load());
  launchPending.store(false);
  auto launch = std::make_shared<LaunchResumeEvent>(
      firstLaunch.load(), previousSessionPaused.load(), previousSessionCrashed.load(), sessionTime.load(),
      static_cast<std::uint32_t>(std::ceil(static_cast<double>(timeBetweenSessions.load()) / 60.0)));
  if (deviceRestarted.load()) {
    Value restarted(static_cast<std::int32_t>(kDeviceRestartedLaunchType));
    launch->SetParameter(kLaunchTypeKey, restarted.ToJson());
  }
  AddEvent(launch, false);
  CheckReinstall();
  firstLaunch.store(false);
  previousSessionPaused.store(false);
  previousSessionCrashed.store(false);
  resumed.store(true);
  active.store(true);
}

void TrackingManagerImpl::OnPause() {
  if (!resumed.load()) {
    VTOTv3::Log(msg::kManagerAUTHasPausedButNotPreviously, 3);
    return;
  }
  pausedSessionNumber.store(sessionNumber.load());
  pausedGameTime.store(store.UpdateGameTime());
  pausedSessionTime.store(SessionElapsed());
  {
    std::lock_guard<std::mutex> hold(FileSystemLock());
    if (std::remove(ResumeMarkerPath().c_str()) != 0 && errno != ENOENT) {
      VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    }
  }
  if (dnsClient) dnsClient->state.store(DNSClient::kReset);
  VTOTv3::Log(msg::kManagerAUTHasPausedProperly, 1);
  StopSessionClock();
  active.store(false);
  resumed.store(false);
}

}  // namespace vtotv3
