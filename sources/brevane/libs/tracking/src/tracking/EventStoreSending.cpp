// The sending side of the event store: the batching worker and its sending cycle, package building
// from the hand-over files, validation with the isolation of invalid events, and the dispatch of
// packages to the upload clients.
//
// Nothing here loses an event: a package that no client takes, the valid events of an invalid
// package and the invalid ones that do not fit the isolated package all go back into their queue
// files (write now); events of the cycle's own temporary token wait there for a later cycle.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tracking/AsyncHTTPClient.h"
#include "tracking/Batcher.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr int kInvalidPackage = 162006;
constexpr int kInvalidPushedBackEvent = 162004;
constexpr int kInvalidEventInPackage = 162000;
constexpr int kIsolatedPackage = 162007;
// How long a dispatch waits between looks for an idle client while all of them are busy.
constexpr auto kBusyClientsPause = std::chrono::milliseconds(10);

// Routing parameters that only the SDK's own queues read ("previous_time" only on Launch/Resume).
constexpr const char* kRoutingParameters[] = {"promoted_batch", "pointcut_prio", "pointcut_normal",
                                              "pointcut_promoted_batch", kFatKey};

struct BuildRow {
  const std::string* path;
  const char* addingText;
};

std::string PackageLine(const JsonValue& root, const std::string& packageUuid) {
  return std::string(msg::kNetworkPackageWithEventUUID) + EventRoot_GetUUID(root) + " # " +
         std::to_string(EventRoot_GetType(root)) + " # package UUID # " + packageUuid;
}

// A new event whose root is a copy of the element.
std::shared_ptr<Event> EventOf(const JsonValue& element) {
  auto event = std::make_shared<Event>();
  JsonValue copy(element, JsonAllocator());
  event->SetRoot(copy);
  return event;
}

}  // namespace

// ---- Batching worker ----

void EventStore::BatchWorker() {
  std::unique_lock<std::mutex> batch(batchLock);
  while (!batchStop.load()) {
    // A wake-up that was not a signal runs a cycle as well: it only reads the files that exist.
    batchSignal.wait(batch);
    if (batchStop.load()) break;
    RunSendingCycle();
    batchReady.store(false);
  }
}

void EventStore::RunSendingCycle() {
  const std::string* const paths[] = {
      &priorityAsyncPath,        &streamAsyncPath,         &batchedAsyncPath, &pointcutPriorityAsyncPath,
      &pointcutBatchedAsyncPath, &pointcutStreamAsyncPath, &tfatAsyncPath,    &linkedAsyncPath};
  bool hasData[8];
  bool anyQueue = false;
  for (int i = 0; i < 8; ++i) {
    hasData[i] = FileIO::Size(*paths[i]) > 0;
    if (i < 6) anyQueue = anyQueue || hasData[i];
  }
  const bool launched = manager != nullptr && manager->launched.load();
  const bool runs = anyQueue && launched;
  if (runs) {
    auto scratch = std::make_shared<Event>();
    std::string temporaryToken;
    if (hasData[6]) {
      const TemporaryTokenResult read = ReadTemporaryToken(tfatAsyncPath);
      if (read.found) temporaryToken = read.token;
    }
    LinkedTokenMap links;
    if (hasData[7]) links = ReadLinkedTokens(linkedAsyncPath);
    PackageMap packages;
    if (hasData[0]) BuildPackage(kQueuePriority, scratch, links, temporaryToken, packages);
    if (hasData[3]) BuildPackage(kQueuePointcutPriority, scratch, links, temporaryToken, packages);
    if (hasData[1]) BuildPackage(kQueueNormal, scratch, links, temporaryToken, packages);
    if (hasData[5]) BuildPackage(kQueuePointcutNormal, scratch, links, temporaryToken, packages);
    if (hasData[2]) Batcher::BatchingPass(*this, links, temporaryToken);
    if (hasData[4]) Batcher::PointcutBatchingPass(*this, links, temporaryToken);
  }
  // The temporary token's copy is this cycle's alone: the token may be linked before the next one,
  // whose hand-over then finds no current temporary token and lets the events take their link.
  if (hasData[6]) FileIO::Remove(tfatAsyncPath);
  // The links go back for later cycles: events of a linked temporary token may still wait in the
  // queue files (held back, or written after this hand-over), and without their link they would
  // go out as "N/A".
  if (hasData[7]) FoldLinkedHandOver();
}

// ---- Package building ----

void EventStore::BuildPackage(std::uint32_t kind, const std::shared_ptr<Event>& scratch, const LinkedTokenMap& links,
                              const std::string& currentTemporaryToken, PackageMap& packages) {
  BuildRow row{};
  switch (kind) {
    case kQueuePriority:
      row = {&priorityAsyncPath, msg::kNetworkAddingPriorityEventsToPackageWith};
      break;
    case kQueueNormal:
      row = {&streamAsyncPath, msg::kNetworkAddingStreamedEventsToPackageWith};
      break;
    case kQueuePointcutPriority:
      row = {&pointcutPriorityAsyncPath, msg::kNetworkAddingPriorityPointcutEventsToPackage};
      break;
    case kQueuePointcutNormal:
      row = {&pointcutStreamAsyncPath, msg::kNetworkAddingStreamedPointcutEventsToPackage};
      break;
    default:
      return;
  }
  StreamReader reader(*row.path);
  reader.Open();
  std::unordered_map<std::string, std::uint32_t> seen;
  StreamStatus status;
  std::vector<std::uint8_t> bytes;
  for (;;) {
    // A damaged record costs itself only; the records after it are still sent.
    status = reader.ReadNextWhole(bytes);
    if (!status.Ok()) break;
    scratch->Deserialize(bytes);
    if (!scratch->parsedOk) continue;
    scratch->queueKind = kQueueNormal;
    const std::string uuid = scratch->GetUUID();
    if (seen[uuid]++ > 0) {
      VTOTv3::Log(msg::kManagerDetectedDuplicationOfEvent + uuid, 3);
      continue;
    }
    if (HoldBackOrResolve(scratch, currentTemporaryToken, links)) continue;
    std::string token = scratch->GetTokenParameter();
    if (token.empty()) token = kNotAvailable;
    std::string version = scratch->GetVersion();
    if (version.empty() && manager != nullptr) version = manager->gameVersion;
    if (scratch->GetType() == kLaunchResumeEventType) scratch->RemoveParameter("previous_time");
    for (const char* name : kRoutingParameters) {
      if (scratch->HasParameter(name)) scratch->RemoveParameter(name);
    }
    std::shared_ptr<EventList>& package = packages[{version, token}];
    if (!package) {
      package = manager != nullptr ? std::make_shared<EventList>(PackageSources::Of(*manager))
                                   : std::make_shared<EventList>();
      if (manager == nullptr) package->AssignUUID();
      Value ver = Value::FromString(version);
      package->SetMember(kVerKey, ver.ToJson());
      package->SetHbrAccessToken(token);
    }
    if (package->GetEventCount() == 0) VTOTv3::Log(row.addingText + package->GetUUID(), 1);
    package->AddEvent(scratch);
    if (package->GetEventCount() >= packagesLimit.load()) ValidateAndSend(package);
  }
  if (status.code != kReaderNoData) VTOTv3::Log(status.message + " " + *row.path, 2);
  for (auto& entry : packages) {
    if (entry.second->GetEventCount() > 0) ValidateAndSend(entry.second);
  }
  reader.Close();
  // A reading that stopped before the end of the file leaves records unread: the file is kept
  // for the recovery to salvage, never deleted.
  if (reader.Exhausted()) {
    FileIO::Remove(*row.path);
  } else {
    FileIO::KeepAside(*row.path);
  }
}

// ---- Validation and isolation ----

void EventStore::ValidateAndSend(const std::shared_ptr<EventList>& package) {
  if (!package || package->GetEventCount() == 0) return;
  const EventList::ValidationReport report = package->Validate();
  if (report.status == kPackageValid) {
    const std::string uuid = package->GetUUID();
    for (const JsonValue& root : package->GetEvents().GetArray()) VTOTv3::Log(PackageLine(root, uuid), 1);
    Dispatch(package);
    return;
  }
  if (report.status != kPackageInvalidEvents) {
    const std::string reason = std::string(msg::kManagerInvalidPackageDetected) +
                               " # ValidationStatus: " + std::to_string(report.status) + " # [" + report.detail + "]";
    const std::shared_ptr<Event> rejected = ValidationStatusEvent::Make(kInvalidPackage, reason);
    VTOTv3::Log(msg::kManagerGeneratedEventToBeRejectedUUID + rejected->GetUUID(), 3);
    Push(rejected, true, false, true);
  }
  IsolateInvalidEvents(*package, report.invalidEvents);
  package->ClearEvents();
  package->AssignUUID();
}

void EventStore::IsolateInvalidEvents(const EventList& package,
                                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& invalidEvents) {
  std::shared_ptr<Event> announcement;
  const std::shared_ptr<EventList> isolated = ValidatePackage(package, invalidEvents, announcement);
  if (isolated) Dispatch(isolated);
}

std::shared_ptr<EventList> EventStore::ValidatePackage(
    const EventList& package, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& invalidEvents,
    std::shared_ptr<Event>& announcement) {
  const std::string token = package.HasHbrAccessToken() ? package.GetHbrAccessToken() : kNotAvailable;
  std::shared_ptr<EventList> isolated;
  if (!invalidEvents.empty()) {
    isolated =
        manager != nullptr ? std::make_shared<EventList>(PackageSources::Of(*manager)) : std::make_shared<EventList>();
    if (manager == nullptr) isolated->AssignUUID();
    Value ver = Value::FromString(package.GetVersion());
    isolated->SetMember(kVerKey, ver.ToJson());
    isolated->SetHbrAccessToken(kNotAvailable);
    announcement = MakeErrorEvent(kIsolatedPackage, msg::kManagerSendingIsolatedInvalidPackageOverThe,
                                  "Package UUID: " + isolated->GetUUID());
    isolated->AddEvent(announcement);
  }
  const JsonValue& events = package.GetEvents();
  if (!events.IsArray()) return isolated;
  std::uint32_t index = 0;
  for (const JsonValue& element : events.GetArray()) {
    const std::uint32_t at = index++;
    const std::shared_ptr<Event> event = EventOf(element);
    const auto invalid =
        std::find_if(invalidEvents.begin(), invalidEvents.end(), [at](const auto& entry) { return entry.first == at; });
    if (invalid == invalidEvents.end()) {
      event->SetStringParameter(kFatKey, token);
      VTOTv3::Log(msg::kRecoverPushingBackFromINVALIDPACKAGEUUID + event->GetUUID(), 1);
      Push(event, false, false, true);
      continue;
    }
    const std::string uuid = event->HasUUID() ? event->GetUUID() : std::string(kNotAvailable);
    if (!event->HasParameter(kRejectedEventKey)) {
      const std::string reason = std::string(msg::kManagerInvalidEventDetectedInPackageBefore) +
                                 " # ValidationStatus: " + std::to_string(static_cast<std::int32_t>(invalid->second));
      Push(MakeErrorEvent(kInvalidEventInPackage, reason, "Event UUID: " + uuid), true, false, true);
    }
    if (isolated->GetEventCount() < packagesLimit.load()) {
      VTOTv3::Log(PackageLine(event->GetRoot(), isolated->GetUUID()), 1);
      isolated->AddEvent(event);
    } else {
      VTOTv3::Log(msg::kRecoverPushingBackFromLEFTOVERUUID + event->GetUUID(), 1);
      Push(event, false, false, true);
    }
  }
  return isolated;
}

// ---- Dispatch ----

void EventStore::Dispatch(const std::shared_ptr<EventList>& package) {
  std::shared_ptr<AsyncHTTPClient> client;
  if (manager != nullptr) {
    for (;;) {
      client = FindIdleClient();
      if (client) {
        if (manager->networkOverwhelmed.exchange(false)) {
          VTOTv3::Log(msg::kManagerOverwhelmedNetworkOneClientHasFinished, 1);
        }
        break;
      }
      {
        std::lock_guard<std::mutex> hold(clientsLock);
        if (networkClients.size() < kMostNetworkClients) {
          client = std::make_shared<AsyncHTTPClient>(*manager);
          networkClients.push_back(client);
        }
      }
      if (client) break;
      client = FindIdleClient();
      if (client) {
        if (manager->networkOverwhelmed.exchange(false)) {
          VTOTv3::Log(msg::kManagerOverwhelmedNetworkOneClientHasFinished, 1);
        }
        break;
      }
      if (!manager->networkOverwhelmed.load()) {
        VTOTv3::Log(msg::kManagerOverwhelmedNetworkNoTimersWillFire, 1);
        manager->networkOverwhelmed.store(true);
        break;
      }
      // Uploads in flight end, at the latest, at their deadline: the wait is bounded. A shutdown
      // ends it at once; the package then goes back to the queue files.
      if (batchStop.load()) break;
      std::this_thread::sleep_for(kBusyClientsPause);
    }
  }
  if (!client) {
    PushBackPackage(*package);
    return;
  }
  client->Connect(package);
  package->ClearEvents();
  package->AssignUUID();
}

std::shared_ptr<AsyncHTTPClient> EventStore::FindIdleClient() {
  std::lock_guard<std::mutex> hold(clientsLock);
  for (std::shared_ptr<AsyncHTTPClient>& client : networkClients) {
    const std::int32_t status = client->status.load();
    if (AsyncHTTPClient::IsFailed(status)) {
      client = std::make_shared<AsyncHTTPClient>(*manager);
      return client;
    }
    if (status == AsyncHTTPClient::AWAITING_WORK || status == AsyncHTTPClient::OK_STATUS) return client;
  }
  return nullptr;
}

void EventStore::PushBackPackage(EventList& package) {
  std::string token = package.GetHbrAccessToken();
  if (token.empty()) token = kNotAvailable;
  const JsonValue& events = package.GetEvents();
  if (events.IsArray()) {
    for (const JsonValue& element : events.GetArray()) {
      const std::shared_ptr<Event> event = EventOf(element);
      event->SetStringParameter(kFatKey, token);
      ReportInvalidEvent(*event, kInvalidPushedBackEvent, msg::kManagerInvalidEventDetectedFromPUSHBACK);
      VTOTv3::Log(msg::kRecoverPushingBackFromLEFTOVERUUID + event->GetUUID(), 1);
      Push(event, false, false, true);
    }
  }
  package.ClearEvents();
}

}  // namespace vtotv3
