// The storing worker: the one consumer of incomingQueue. Ordinary events are stamped, their marked
// parameters enciphered, and written to the queue file of their kind; control events carry the
// send trigger (hand the filled queue files over to the batching worker), the erase order, the QA
// events, the buffer flush and the access-token events.
//
// The hand-over moves a queue file under its writer's lock (StreamWriter::MoveTo), so a write-now
// push that comes in between lands either in the file handed over or in the fresh one, never in a
// closed writer whose failure path would move or delete the queue file.
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tracking/Batcher.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NyraManager.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

enum ControlType : std::uint32_t {
  kSendTrigger = 0,
  kEraseQueues = EventStore::kEraseQueuesType,
  kBufferFlush = 6,
  kAccessToken = 8,
  kLinkingStarted = 9,
  kTokenRefused = 10,
};

constexpr int kRenameAttempts = 5;
constexpr int kInvalidEventAdded = 162001;
// A write that fails again after the queue file was repaired is dropped (its error event is out).
constexpr int kMostFailedWrites = 2;
constexpr std::size_t kPaddedLength = 8;
constexpr char kPromotedBatchKey[] = "promoted_batch";

// Hand-over and erase order of the queue kinds.
constexpr std::uint32_t kQueueOrder[] = {kQueuePriority,       kQueuePointcutPriority, kQueueNormal,
                                         kQueuePointcutNormal, kQueueBatching,         kQueuePointcutBatching};

std::int64_t SizeOf(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

void RemoveIfExists(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
}

bool RenameWithAttempts(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    VTOTv3::Log(msg::kFsFileFailedToRename, 1);
  }
  return false;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
  return text;
}

}  // namespace

void EventStore::StoreWorker() {
  std::unique_lock<std::mutex> incoming(incomingLock);
  while (!storeStop.load()) {
    storeSignal.wait(incoming, [this] { return storeStop.load() || !incomingQueue.empty(); });
    if (storeStop.load()) break;
    {
      HoldsIncoming holds;
      DrainIncoming();
    }
    storeReady.store(false);
    // Events parked while the queue was drained move over with a buffer flush, whose push needs
    // incomingLock: ask for it with the lock let go.
    incoming.unlock();
    RequestBufferFlush();
    incoming.lock();
  }
}

void EventStore::DrainAtShutdown() {
  std::lock_guard<std::mutex> incoming(incomingLock);
  {
    std::lock_guard<std::mutex> overflow(overflowLock);
    incomingQueue.insert(incomingQueue.end(), overflowQueue.begin(), overflowQueue.end());
    overflowQueue.clear();
    overflowPending.store(false, std::memory_order_release);
  }
  if (incomingQueue.empty()) return;
  VTOTv3::Log("[Manager]: Writing " + std::to_string(incomingQueue.size()) + " queued events at shutdown", 1);
  HoldsIncoming holds;
  DrainIncoming();
}

void EventStore::DrainIncoming() {
  while (!incomingQueue.empty()) {
    const std::shared_ptr<Event> event = incomingQueue.front();
    const std::uint32_t type = event->GetType();
    switch (type) {
      case kSendTrigger:
        incomingQueue.pop_front();
        // No sending cycle runs any more after a shutdown: the queue files stay as they are.
        if (!storeStop.load()) OnSendTrigger();
        break;
      case kEraseQueues:
        incomingQueue.pop_front();
        EraseQueues();
        break;
      case kLinkControlType:
      case kUnlinkControlType:
      case kMessageControlType:
      case kLibraryControlType:
        MirrorEvent(*event);
        incomingQueue.pop_front();
        break;
      case kBufferFlush:
        incomingQueue.pop_front();
        break;
      case kAccessToken:
        incomingQueue.pop_front();
        OnNewToken(event->GetTokenParameter());
        break;
      case kLinkingStarted:
        incomingQueue.pop_front();
        OnLinkingStarted();
        break;
      case kTokenRefused:
        incomingQueue.pop_front();
        OnTokenRefused();
        break;
      default:
        StoreOrdinaryEvent(event);
        break;
    }
  }
}

void EventStore::StoreOrdinaryEvent(const std::shared_ptr<Event>& event) {
  Event& e = *event;
  if (e.failedWrites == 0) {
    if (HasBatchSize(static_cast<int>(e.GetType()))) {
      if (manager != nullptr && !e.HasParameter(kSesIdKey)) {
        Value session(manager->sessionNumber.load());
        e.SetParameter(kSesIdKey, session.ToJson());
      }
      if (manager != nullptr && !e.HasParameter(kVerKey)) e.SetStringParameter(kVerKey, manager->gameVersion);
      if (!e.HasParameter(kFatKey)) e.SetStringParameter(kFatKey, GetTokenForEvents());
      if (e.HasParameter(kPromotedBatchKey)) StampStoreParameters(event);
    } else {
      StampStoreParameters(event);
    }
    if (e.queueKind != kQueuePointcutPriority && e.queueKind != kQueuePointcutBatching &&
        e.queueKind != kQueuePointcutNormal) {
      EncryptParameters(e);
    }
  }
  if (!WriteQueues(event, false)) {
    if (++e.failedWrites >= kMostFailedWrites) {
      VTOTv3::Log(std::string(msg::kManagerCannotWriteToEventsFileOf) + " # " + e.GetUUID(), 2);
      if (!incomingQueue.empty() && incomingQueue.front() == event) incomingQueue.pop_front();
    }
    return;
  }
  ReportInvalidEvent(e, kInvalidEventAdded, msg::kManagerInvalidEventAddedToVTOT);
}

void EventStore::EncryptParameters(Event& e) {
  if (e.isInternal || e.parametersEncrypted) return;
  e.parametersEncrypted = true;
  if (!e.kindFixed) {
    e.encryptedParamKeys = Batcher::GetEventSettings(*this, static_cast<int>(e.GetType()), 2);
  }
  const TokenCipher cipher(manager != nullptr ? manager->gameId : 0);
  for (const std::string& name : e.encryptedParamKeys) {
    if (!e.HasParameter(name)) continue;
    std::string value = e.GetStringParameter(name);
    if (value.empty()) continue;
    if (value.size() < kPaddedLength) value.resize(kPaddedLength, ' ');
    std::string enciphered;
    std::string back;
    if (!cipher.Encrypt(value, enciphered) || !cipher.Decrypt(enciphered, back)) continue;
    if (TrimRight(value) == TrimRight(back)) e.SetStringParameter(name, enciphered);
  }
}

void EventStore::OnSendTrigger() {
  const bool recoveryWasStarted = recoveryStarted.load();
  if (!recoveryWasStarted && postRecovery) postRecovery();
  const std::uint32_t count = manager != nullptr ? manager->sendTriggerCount.fetch_add(1) + 1 : 0;
  const bool connected =
      manager != nullptr && manager->dnsClient != nullptr && manager->dnsClient->GetState() == DNSClient::kConnected;
  const bool notOverwhelmed = manager != nullptr && !manager->networkOverwhelmed.load();
  const bool urlKnown = manager != nullptr && manager->nyraManager != nullptr && manager->nyraManager->serviceUrlKnown;
  const bool notRecovering = !recoveryRunning.load();
  const bool active = manager != nullptr && manager->active.load();
  // While the service is overwhelmed a trigger is blocked without trying the sending cycle's lock,
  // and every tenth one lifts the block: were overwhelmed one of the conditions that let a trigger
  // reach its count, the block would never end and nothing would be sent again.
  if (connected && urlKnown && notRecovering && recoveryWasStarted && active) {
    std::unique_lock<std::mutex> batch(batchLock, std::defer_lock);
    if (notOverwhelmed) {
      VTOTv3::Log(msg::kManagerTimerHasFiredForNetwork, 0);
      batch.try_lock();
    }
    if (batch.owns_lock()) {
      VTOTv3::Log(msg::kManagerTimerProperlyAcquiredLOCKOnNetwork, 0);
      if (!sendingEnabled.load()) {
        VTOTv3::Log(
            sendDelayed.load() ? msg::kManagerSendingOfEventsIsBlockedBy : msg::kManagerSendingOfEventsIsBlocked, 2);
      }
      HandOverQueues();
      batchReady.store(true);
      batchSignal.notify_one();
    } else if (manager->networkOverwhelmed.load()) {
      VTOTv3::Log(msg::kManagerTimerHasFiredButIsBlocked + std::to_string(count), 2);
      if (count % 10 == 0) manager->networkOverwhelmed.store(false);
    } else {
      VTOTv3::Log(msg::kManagerTimerFailedToProperlyAcquireLOCK, 2);
    }
    return;
  }
  if (!active) return;
  VTOTv3::Log(msg::kManagerTimerHasNotFiredForNetwork, 2);
  VTOTv3::Log(std::string(msg::kManagerDetectedHasConnectivity) + (connected ? "1" : "0"), 1);
  VTOTv3::Log(std::string(msg::kManagerDetectedNetworkIsNotOverwhelmed) + (notOverwhelmed ? "1" : "0"), 1);
  VTOTv3::Log(std::string(msg::kManagerDetectedTRSWasRetrievedFromNyra) + (urlKnown ? "1" : "0"), 1);
  VTOTv3::Log(std::string(msg::kManagerDetectedNotCurrentlyRecovering) + (notRecovering ? "1" : "0"), 1);
  VTOTv3::Log(std::string(msg::kManagerDetectedTimerForRecoveryNotYet) + (recoveryWasStarted ? "1" : "0"), 1);
}

void EventStore::HandOverQueues() {
  for (const std::uint32_t kind : kQueueOrder) {
    if (!sendingEnabled.load()) return;
    const QueueRow& row = rows_[kind];
    if (SizeOf(*row.asyncPath) >= 0) continue;
    if (SizeOf(*row.path) <= 0) continue;
    row.writer->MoveTo(*row.asyncPath, kRenameAttempts);
  }
  if (!sendingEnabled.load()) return;
  if (SizeOf(tfatAsyncPath) < 0 && SizeOf(tfatPath) > 0) FileIO::Copy(tfatPath, tfatAsyncPath);
  if (!sendingEnabled.load()) return;
  std::lock_guard<std::mutex> linked(linkedFileLock);
  if (SizeOf(linkedAsyncPath) < 0 && SizeOf(linkedPath) > 0) RenameWithAttempts(linkedPath, linkedAsyncPath);
}

void EventStore::EraseQueues() {
  std::unique_lock<std::mutex> batch(batchLock);
  bool first = true;
  for (const std::uint32_t kind : kQueueOrder) {
    if (!first) {
      batch.unlock();
      batch.lock();
    }
    first = false;
    const QueueRow& row = rows_[kind];
    row.writer->Close();
    RemoveIfExists(*row.path);
    RemoveIfExists(*row.asyncPath);
    row.writer->Open();
  }
}

}  // namespace vtotv3
