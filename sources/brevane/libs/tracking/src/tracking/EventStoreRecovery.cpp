// The recovery of unsent events, once per store on the first send trigger: packages that were in
// flight when the previous run ended (their crash backups, "<sha1>.sha1") and hand-over files that
// no sending cycle consumed go back into the queue files; leftover links go back into
// "Linked.bin". Every event is put back before its file goes, so a kill in between costs a
// duplicate at most (the tracking service drops duplicate UUIDs), never an event.
//
// Backups and hand-over files are outside bytes: a backup passes a size cap before it is read and
// the JSON parser's depth check before it is parsed; one that cannot be read, like a hand-over file
// whose reading stops at damage, is kept aside (".damaged") instead of being removed.
#include <string>
#include <vector>

#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"

namespace vtotv3 {
namespace {

constexpr char kBackupSuffix[] = ".sha1";
// A package is at most packagesLimit events; no backup of a real one comes near this.
constexpr std::int64_t kMostBackupBytes = std::int64_t{64} << 20;
constexpr int kInvalidEventFromUnsent = 162002;
constexpr int kInvalidEventFromCrash = 162003;
constexpr int kLinkedTokenUnwritable = 182006;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void EventStore::RecoverUnsent() {
  if (recoveryStarted.exchange(true)) return;
  VTOTv3::Log(msg::kManagerFirstTimerEntersRecoveryMode, 1);
  recoveryRunning.store(true);
  std::unique_lock<std::mutex> batch(batchLock);
  std::vector<std::string> names;
  if (!FileIO::ListDirectory(dataDir, names)) {
    VTOTv3::Log(msg::kManagerFailedToReadDataDirectoryContents, 3);
  } else {
    for (const std::string& name : names) {
      if (EndsWith(name, kBackupSuffix)) RecoverBackup(dataDir + name);
    }
  }
  batch.unlock();
  batch.lock();
  const std::string* const handOvers[] = {&priorityAsyncPath, &pointcutPriorityAsyncPath,
                                          &streamAsyncPath,   &pointcutStreamAsyncPath,
                                          &batchedAsyncPath,  &pointcutBatchedAsyncPath};
  {
    std::lock_guard<std::mutex> tokens(tokenFileLock);
    for (const std::string* path : handOvers) {
      if (FileIO::Size(*path) == 0) FileIO::Remove(*path);
    }
    if (FileIO::Size(linkedAsyncPath) == 0) FileIO::Remove(linkedAsyncPath);
  }
  auto scratch = std::make_shared<Event>();
  for (const std::string* path : handOvers) PushBackHandOverFile(scratch, *path);
  // Queue files kept aside (a damaged header, a reading that stopped early) give back every
  // record that still checks.
  const std::string* const queues[] = {&priorityPath,       &pointcutPriorityPath, &streamPath,
                                       &pointcutStreamPath, &batchedPath,          &pointcutBatchedPath};
  for (const std::string& name : names) {
    for (const std::string* queue : queues) {
      const std::string base = queue->substr(dataDir.size());
      if (name.rfind(base, 0) == 0 && name.find(".damaged") != std::string::npos) {
        PushBackHandOverFile(scratch, dataDir + name, true);
        break;
      }
    }
  }
  if (FileIO::Size(linkedAsyncPath) > 0) FoldLinkedHandOver();
  if (FileIO::Size(tfatAsyncPath) >= 0) FileIO::Remove(tfatAsyncPath);
  batch.unlock();
  recoveryRunning.store(false);
}

void EventStore::RecoverBackup(const std::string& path) {
  const std::int64_t size = FileIO::Size(path);
  if (size < 1) {
    FileIO::Remove(path);
    return;
  }
  if (size > kMostBackupBytes) {
    VTOTv3::Log("[Recover]: (!) A backup of " + std::to_string(size) + " bytes passes the cap: " + path, 2);
    FileIO::KeepAside(path);
    return;
  }
  const std::string text = FileIO::ReadAll(path);
  JsonDocument backup;
  if (!kiv::json::NestsDeeperThan(text, kiv::json::kMaxDepth)) backup.Parse(text.data(), text.size());
  if (text.empty() || kiv::json::NestsDeeperThan(text, kiv::json::kMaxDepth) || backup.HasParseError() ||
      !backup.IsObject()) {
    FileIO::KeepAside(path);
    return;
  }
  std::string token = kNotAvailable;
  const JsonValue* stored = FindMemberValue(backup, kHbrAccessTokenKey);
  if (stored != nullptr && stored->IsString()) {
    const std::string enciphered(stored->GetString(), stored->GetStringLength());
    std::string clear;
    if (TokenCipher(manager != nullptr ? manager->gameId : 0).Decrypt(enciphered, clear) &&
        !HasControlCharacters(clear)) {
      token = enciphered;
    }
  }
  if (token == kNotAvailable) VTOTv3::Log(msg::kManagerOlderFormatOfHbrAccessToken, 1);
  const JsonValue* events = FindMemberValue(backup, "events");
  if (events != nullptr && events->IsArray()) {
    for (const JsonValue& element : events->GetArray()) {
      if (!element.IsObject()) {
        VTOTv3::Log("[Recover]: (!) A backup element is not an event, skipped: " + path, 2);
        continue;
      }
      auto event = std::make_shared<Event>();
      JsonValue copy(element, JsonAllocator());
      event->SetRoot(copy);
      event->SetStringParameter(kFatKey, token);
      ReportInvalidEvent(*event, kInvalidEventFromCrash, msg::kManagerInvalidEventDetectedFromCRASH);
      Push(event, false, false, true);
      VTOTv3::Log(msg::kRecoverPushingBackFromCRASHUUID + event->GetUUID(), 1);
    }
  }
  FileIO::Remove(path);
}

void EventStore::PushBackHandOverFile(const std::shared_ptr<Event>& scratch, const std::string& path, bool kept) {
  if (FileIO::Size(path) < 0) return;
  StreamReader reader(path);
  // A file kept aside is read past a damaged header too.
  reader.SetSalvage(kept);
  reader.Open();
  StreamStatus status;
  std::vector<std::uint8_t> bytes;
  int pushed = 0;
  for (;;) {
    status = reader.ReadNextWhole(bytes);
    if (!status.Ok()) break;
    scratch->Deserialize(bytes);
    if (!scratch->parsedOk) continue;
    scratch->queueKind = kQueueNormal;
    VTOTv3::Log(msg::kRecoverPushingBackFromRESUMEUUID + scratch->GetUUID(), 1);
    ReportInvalidEvent(*scratch, kInvalidEventFromUnsent, msg::kManagerInvalidEventDetectedFromUNSENT);
    Push(scratch, false, false, true);
    ++pushed;
  }
  reader.Close();
  if (kept) VTOTv3::Log("[Recover]: Salvaged " + std::to_string(pushed) + " events from " + path, 1);
  if (!reader.Exhausted()) {
    // Records are left unread (a damaged header, an I/O failure): the file stays for a later run.
    VTOTv3::Log(status.message + " " + path, 2);
    if (!kept) FileIO::KeepAside(path);
    return;
  }
  FileIO::Remove(path);
}

void EventStore::FoldLinkedHandOver() {
  int unwritten = 0;
  {
    std::lock_guard<std::mutex> linked(linkedFileLock);
    StreamReader reader(linkedAsyncPath);
    reader.Open();
    StreamWriter writer(linkedPath);
    const bool open = writer.Open();
    StreamStatus status;
    std::vector<std::uint8_t> bytes;
    for (;;) {
      status = reader.ReadNextWhole(bytes, false);
      if (!status.Ok()) break;
      const StreamStatus written = open ? writer.Write(bytes) : writer.CheckState();
      if (!written.Ok()) {
        VTOTv3::Log(written.message, 2);
        ++unwritten;
      }
    }
    if (status.code != kReaderNoData) VTOTv3::Log(status.message + " " + linkedAsyncPath, 2);
    reader.Close();
    FileIO::Remove(linkedAsyncPath);
    writer.Close();
  }
  // Reported once the file is let go: a report goes through the incoming queue.
  for (int i = 0; i < unwritten; ++i) {
    Push(MakeErrorEvent(kLinkedTokenUnwritable, msg::kManagerCannotWriteLinkedHbrAccessToken, kNotAvailable), true,
         false, true);
  }
}

}  // namespace vtotv3
