/*
 * Runs the community events on one worker thread: it loads the enciphered store, then takes queued
 * requests one at a time, trying to authorise before each until that succeeds. Callers on other
 * threads push requests, which wake the worker through queueLock_ and wakeUp_. events_ and
 * eventOrder_ together hold the known events and their order, and load and save work on them and
 * on finishedIds_ under stateLock_. Saving turns them into JSON text, enciphers it and replaces
 * the file by a rename; loading undoes the same steps. Listeners are held weakly and called from a
 * snapshot.
 */
#include "Bramlib/SocialEventsManagerImpl.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "Bramlib/SocialEventsLog.h"
#include "core/PlatformConfig.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraAccounts.h"
#include "online-client/services/Nyra_Keld.h"
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformLayer.h"
#include "sdkutils/Xxtea.h"
#include "vtwebtools/Clock.h"
#include "vtwebtools/Format.h"

SocialEventsManagerImpl::SocialEventsManagerImpl() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  // The same key enciphers and deciphers the store, so a store written under another key cannot be
  // read back. storageKey_ must have room for the whole configured key.
  std::copy(config.socialEventsStoreKey.begin(), config.socialEventsStoreKey.end(), storageKey_);
}

// Must not run on the worker thread, for instance by dropping the last owner inside a listener
// callback, since a thread cannot join itself.
SocialEventsManagerImpl::~SocialEventsManagerImpl() {
  running_.store(false);
  authorised_.store(false);
  {
    // Taken so that a worker between its check and its wait sees the change.
    std::lock_guard<std::mutex> lock(queueLock_);
  }
  wakeUp_.notify_all();
  // A call in flight on one of them ends as cancelled.
  accountRequest_.Cancel();
  summaryWriteRequest_.Cancel();
  summaryReadRequest_.Cancel();
  if (worker_.joinable()) {
    worker_.join();
    SOCIAL_EVENTS_LOG(1, "worker joined");
  }
  // Written after the join, when the worker can no longer touch the requests.
  for (NyraRequest* request : {&accountRequest_, &summaryWriteRequest_, &summaryReadRequest_})
    request->State().error = NyraResult::kCancelled;
}

std::int32_t SocialEventsManagerImpl::Initialize(std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                                                 std::weak_ptr<vtotv3::TrackingManager> tracking) {
  // The atomic exchange lets just one of several simultaneous callers go on. The flag must be true
  // before the thread starts, or the worker's loop would end at once.
  if (running_.exchange(true)) {
    SOCIAL_EVENTS_LOG(2, "already initialised");
    return kAlreadyRunning;
  }
  // Stored before the thread starts, because the worker locks the platform and the client as soon
  // as it loads the store.
  platform_ = std::move(platform);
  client_ = std::move(client);
  tracking_ = std::move(tracking);
  try {
    std::function<void()> body = [this] { WorkerMain(); };
    worker_ = threadStarter_ ? threadStarter_(std::move(body)) : std::thread(std::move(body));
  } catch (const std::system_error& error) {
    // Put back so that a later Initialize can try again instead of getting kAlreadyRunning.
    running_.store(false);
    SOCIAL_EVENTS_LOG(3, vtwebtools::FormatArgs_CStr("worker not started: {}", error.what()));
    return kThreadNotStarted;
  }
  SOCIAL_EVENTS_LOG(1, "worker started");
  return 0;
}

void SocialEventsManagerImpl::PushRequest(std::shared_ptr<SocialEventsRequest> request) {
  // An empty pointer is dropped here, so the worker can count on a real request. Requests pushed
  // before Initialize stay queued until the worker runs.
  if (!request) return;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(std::move(request));
  }
  wakeUp_.notify_all();
}

void SocialEventsManagerImpl::QueueConfig(const vtotv3::JsonValue& config) {
  // Copied on the calling thread, so the request carries its own tree and the worker does not read
  // the caller's.
  vtotv3::JsonValue copy(config, vtotv3::JsonAllocator());
  PushRequest(SocialEventsRequest::Make(SocialEventsRequest::kRequestApplyConfig, std::move(copy), accountType_));
}

void SocialEventsManagerImpl::QueueDismissal(const std::string& eventId) {
  vtotv3::JsonValue id(eventId.c_str(), static_cast<rapidjson::SizeType>(eventId.size()), vtotv3::JsonAllocator());
  PushRequest(SocialEventsRequest::Make(SocialEventsRequest::kRequestDismissEvent, std::move(id), accountType_));
}

// The listener is not kept alive by the list, and adding it twice makes it hear each notice twice.
void SocialEventsManagerImpl::AddListener(std::weak_ptr<SocialEventsListener> listener) {
  std::lock_guard<std::mutex> lock(listenersLock_);
  listeners_.push_back(std::move(listener));
}

void SocialEventsManagerImpl::RemoveListener(const std::shared_ptr<SocialEventsListener>& listener) {
  std::lock_guard<std::mutex> lock(listenersLock_);
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const std::weak_ptr<SocialEventsListener>& held) {
                                    // Neither owner ordering before the other means both share one
                                    // owner. This needs no lock() and removes every entry of a
                                    // listener added more than once. A notice already under way
                                    // may still reach it, because NotifyListeners works on a
                                    // snapshot.
                                    return !held.owner_before(listener) && !listener.owner_before(held);
                                  }),
                   listeners_.end());
}

std::vector<std::string> SocialEventsManagerImpl::EventIds() const { return eventOrder_; }

std::shared_ptr<SocialEvent> SocialEventsManagerImpl::FindEvent(const std::string& id) const {
  const auto found = events_.find(id);
  return found == events_.end() ? nullptr : found->second;
}

void SocialEventsManagerImpl::InsertEvent(const std::string& id, std::shared_ptr<SocialEvent> event) {
  // The first event under an id wins; a duplicate changes neither container. This keeps the ids of
  // eventOrder_ and events_ the same, which SaveLocalState relies on when it calls at().
  if (events_.emplace(id, std::move(event)).second) eventOrder_.push_back(id);
}

std::string SocialEventsManagerImpl::IdOf(const SocialEvent& event) {
  // Stays empty when "id" is missing or not a string, so all such events share one key and
  // InsertEvent keeps the first.
  std::string id;
  event.GetString("id", id);
  return id;
}

// ---- The worker ----

void SocialEventsManagerImpl::WorkerMain() {
  // Done once before the loop, so the first request already meets the restored events.
  LoadLocalState();
  while (running_.load()) {
    // A failure does not hold up the queue: the request below is still processed, and the next
    // attempt comes only after it, not on a timer.
    if (!authorised_.load()) {
      const std::shared_ptr<Nyra> client = client_.lock();
      Nyra_Keld* auth = client ? client->GetServices().Get<Nyra_Keld>() : nullptr;
      if (!auth) {
        SOCIAL_EVENTS_LOG(2, "no online client to authorise with");
      } else {
        NyraRequest request;
        request.State().params["accountType"] = accountType_;
        request.State().params["scope"] = "social";
        const std::int32_t result = auth->HandleAuthorize(request);
        if (result == 0) {
          authorised_.store(true);
        } else {
          // Offline, or before the player's account exists: said as information, retried at the next pass.
          SOCIAL_EVENTS_LOG(1, vtwebtools::FormatArgs_UInt("authorisation failed: {}", result));
        }
      }
    }
    std::shared_ptr<SocialEventsRequest> request;
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      wakeUp_.wait(lock, [this] { return !queue_.empty() || !running_.load(); });
      // Stopping takes priority over the queue, so requests still waiting are dropped.
      if (!running_.load()) break;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    // queueLock_ is free by now, so other threads can push while this request is being worked on.
    ProcessRequest(request);
    if (!running_.load()) break;
    if (clock_) {
      clock_->SleepMs(kPassPauseMs);
    } else {
      // Paced in real time, but a destruction ends the pause at once.
      std::unique_lock<std::mutex> lock(queueLock_);
      // The predicate looks at running_ alone: a new request also notifies wakeUp_ but does not
      // shorten the pause.
      wakeUp_.wait_for(lock, std::chrono::milliseconds(kPassPauseMs), [this] { return !running_.load(); });
    }
  }
}

// ---- The local store ----

std::string SocialEventsManagerImpl::StoreFileName(const std::string& serviceUrl) {
  static const char kHex[] = "0123456789ABCDEF";
  // The escaped address is appended to the legacy name, so each service address gets its own
  // store. For "a.b:1" the part added is "a%2Eb%3A1". A percent sign is escaped too, so two
  // addresses cannot end in the same name, and no slash can open a further folder.
  std::string name = std::string(kStoreFolder) + "/" + kLegacyStoreName;
  for (const char c : serviceUrl) {
    // A plain char may be negative, and shifting it would then index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '_';
    if (plain) {
      name += c;
    } else {
      name += '%';
      name += kHex[byte >> 4];
      name += kHex[byte & 15];
    }
  }
  return name;
}

// The returned pointer is good only while the caller keeps holder, which holds the platform layer
// alive.
PlatformFileSystem* SocialEventsManagerImpl::FileSystem(std::shared_ptr<PlatformLayer>& holder) {
  holder = platform_.lock();
  if (!holder || !holder->fileSystem) {
    SOCIAL_EVENTS_LOG(2, "no file system");
    return nullptr;
  }
  return holder->fileSystem.get();
}

// On false the name is left as it was, and both load and save give up without touching a file.
bool SocialEventsManagerImpl::StoreName(std::string& name) {
  if (legacyFileName_) {
    name = kLegacyStoreName;
    return true;
  }
  const std::shared_ptr<Nyra> client = client_.lock();
  Nyra_Keld* auth = client ? client->GetServices().Get<Nyra_Keld>() : nullptr;
  if (!auth) {
    SOCIAL_EVENTS_LOG(2, "no online client for the store's name");
    return false;
  }
  std::string url;
  if (const std::int32_t result = auth->GetServiceUrl(url); result != 0) {
    // The game offline has no authentication address: information, not a fault.
    SOCIAL_EVENTS_LOG(1, vtwebtools::FormatArgs_UInt("no service address for the store: {}", result));
    return false;
  }
  name = StoreFileName(url);
  return true;
}

std::int32_t SocialEventsManagerImpl::ReadStore(PlatformFileSystem& files, const std::string& name,
                                                std::string& bytes) {
  std::int64_t size = 0;
  // This result alone lets LoadLocalState fall back to the legacy name; a file that is there but
  // refused gives another code.
  if (files.GetFileSize(name, size) != 0) return PlatformFileSystem::kFileNotOpened;
  const std::int64_t cap = kiv::PlatformConfig::Instance().socialEventsStoreCapBytes;
  // Encipherment writes whole words, at least two of them.
  if (size > cap || size < 8 || size % 4 != 0) {
    SOCIAL_EVENTS_LOG(
        3, vtwebtools::FormatArgs_UIntUInt("store of {} bytes refused (cap {})",
                                           static_cast<std::int32_t>(std::min<std::int64_t>(size, 0x7fffffff)),
                                           static_cast<std::int32_t>(std::min<std::int64_t>(cap, 0x7fffffff))));
    return PlatformFileSystem::kFileReadFailed;
  }
  const std::string documents = files.GetDocumentsPath();
  const std::size_t slash = name.rfind('/');
  // The name is split at its last slash: "dir/x" gives folder "dir" and file "x", and a name
  // without a slash gets an empty folder.
  const PlatformPath path{documents, slash == std::string::npos ? std::string() : name.substr(0, slash),
                          slash == std::string::npos ? name : name.substr(slash + 1)};
  const std::int32_t read = files.ReadFile(path, bytes);
  if (read != 0) return read;
  // The file may have changed since its size was taken.
  if (static_cast<std::int64_t>(bytes.size()) != size) return PlatformFileSystem::kFileReadFailed;
  return 0;
}

void SocialEventsManagerImpl::LoadLocalState() {
  // Held to the end, the listeners' calls included, so a callback must not enter code that takes
  // stateLock_ again.
  std::lock_guard<std::mutex> state(stateLock_);
  std::shared_ptr<PlatformLayer> holder;
  PlatformFileSystem* files = FileSystem(holder);
  if (!files) return;
  std::string name;
  if (!StoreName(name)) return;
  std::string bytes;
  std::int32_t read = ReadStore(*files, name, bytes);
  // Tried only when the store under the current name could not be opened; a damaged one does not
  // bring the legacy store back. SaveLocalState later writes under the current name.
  if (read == PlatformFileSystem::kFileNotOpened && name != kLegacyStoreName) {
    read = ReadStore(*files, kLegacyStoreName, bytes);
  }
  if (read != 0) {
    // An absent file is normal on a first run and logs as information; anything else logs as a
    // fault.
    SOCIAL_EVENTS_LOG(read == PlatformFileSystem::kFileNotOpened ? 1 : 3,
                      vtwebtools::FormatArgs_UInt("no local store read: {}", read));
    return;
  }
  std::string text;
  if (const int deciphered = sdkutils::XxteaDecrypt(bytes, text, storageKey_); deciphered != 0) {
    SOCIAL_EVENTS_LOG(3, vtwebtools::FormatArgs_UInt("local store not deciphered: {}", deciphered));
    return;
  }
  std::vector<std::shared_ptr<SocialEvent>> loaded;
  std::set<std::string> finished;
  if (!ReadStoreText(text, loaded, finished)) {
    SOCIAL_EVENTS_LOG(3, "local store is no JSON");
    return;
  }
  // Reached only after the whole text was read, so a failure above leaves the events in memory as
  // they were. The events are replaced, while finished ids are added to those already known.
  events_.clear();
  eventOrder_.clear();
  finishedIds_.insert(finished.begin(), finished.end());
  for (const std::shared_ptr<SocialEvent>& event : loaded) InsertEvent(IdOf(*event), event);
  if (!loaded.empty()) NotifyListeners(Notice::kAdded, loaded);
}

// Each event is written as a string holding its own JSON, not as a nested object: one event with
// id 7 and one finished id 3 give {"events":[{"data":"{\"id\":\"7\"}"}],"finishedEvents":["3"]}.
// ReadStoreText must undo the same two layers.
std::string SocialEventsManagerImpl::StoreText(const std::vector<std::shared_ptr<SocialEvent>>& events,
                                               const std::set<std::string>& finished) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("events");
  writer.StartArray();
  for (const std::shared_ptr<SocialEvent>& event : events) {
    const std::string data = event->ToJson();
    writer.StartObject();
    writer.Key("data");
    writer.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
    writer.EndObject();
  }
  writer.EndArray();
  writer.Key("finishedEvents");
  writer.StartArray();
  for (const std::string& id : finished) writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
  writer.EndArray();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool SocialEventsManagerImpl::ReadStoreText(const std::string& text, std::vector<std::shared_ptr<SocialEvent>>& loaded,
                                            std::set<std::string>& finished) {
  vtotv3::JsonDocument document;
  // Only a bad outer document fails the whole read, before either output is touched; bad entries
  // further down are skipped one by one.
  if (!SocialEvent::ParseOutside(text, document)) return false;
  if (const vtotv3::JsonValue* ids = vtotv3::FindMemberValue(document, "finishedEvents"); ids && ids->IsArray()) {
    for (const vtotv3::JsonValue& id : ids->GetArray()) {
      if (id.IsString()) finished.emplace(id.GetString(), id.GetStringLength());
    }
  }
  if (const vtotv3::JsonValue* events = vtotv3::FindMemberValue(document, "events"); events && events->IsArray()) {
    for (const vtotv3::JsonValue& element : events->GetArray()) {
      const vtotv3::JsonValue* data = vtotv3::FindMemberValue(element, "data");
      if (!data || !data->IsString()) continue;
      vtotv3::JsonDocument event;
      // The outer check saw this text as a mere string, so its nesting and numbers have to be
      // checked again here.
      if (!SocialEvent::ParseOutside(std::string(data->GetString(), data->GetStringLength()), event) ||
          !event.IsObject())
        continue;
      loaded.push_back(std::make_shared<SocialEvent>(std::move(event)));
    }
  }
  return true;
}

void SocialEventsManagerImpl::SaveLocalState() {
  std::lock_guard<std::mutex> state(stateLock_);
  std::vector<std::shared_ptr<SocialEvent>> events;
  events.reserve(eventOrder_.size());
  for (const std::string& id : eventOrder_) events.push_back(events_.at(id));
  const std::string text = StoreText(events, finishedIds_);
  std::shared_ptr<PlatformLayer> holder;
  PlatformFileSystem* files = FileSystem(holder);
  if (!files) return;
  std::string name;
  if (!StoreName(name)) return;
  // The path must end in a slash, because the folder name is appended to it directly below.
  const std::string documents = files->GetDocumentsPath();
  // The store holds the player's account picture: a private file in private folders.
  ::mkdir(documents.c_str(), 0700);
  // The legacy store does not use kStoreFolder, so there is no folder to make. The chmod also
  // narrows a folder that already existed with wider rights.
  if (!legacyFileName_) {
    files->CreateDirectories(documents, {kStoreFolder});
    ::chmod((documents + kStoreFolder).c_str(), 0700);
  }
  std::string bytes;
  // Enciphered before any file is opened, so a failure here leaves the disk as it was.
  if (const int enciphered = sdkutils::XxteaEncrypt(text, bytes, storageKey_); enciphered != 0) {
    SOCIAL_EVENTS_LOG(3, vtwebtools::FormatArgs_UInt("local store not enciphered: {}", enciphered));
    return;
  }
  // Written whole under a temporary name and renamed, so a stop half-way leaves the old store.
  const std::string temporary = name + ".tmp";
  std::FILE* file = files->Open(temporary, "wb");
  if (!file) {
    SOCIAL_EVENTS_LOG(3, "local store not opened for writing");
    return;
  }
  // The three results are taken separately so that the file is closed even after a failed write.
  // Sync comes before the rename, so the new name does not point at data that has not been
  // flushed.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool synced = files->Sync(file) == 0;
  const bool closed = files->Close(file) == 0;
  if (!written || !synced || !closed || files->Rename(temporary, name) != 0) {
    // The old store is still in place under its name; only the temporary file goes.
    files->Remove(temporary);
    SOCIAL_EVENTS_LOG(3, "local store not written");
  }
}

std::vector<std::shared_ptr<SocialEventsListener>> SocialEventsManagerImpl::LiveListeners() {
  // Listeners are called outside the lock, so one may add or remove listeners from its callback.
  std::vector<std::shared_ptr<SocialEventsListener>> live;
  std::lock_guard<std::mutex> lock(listenersLock_);
  live.reserve(listeners_.size());
  for (const std::weak_ptr<SocialEventsListener>& held : listeners_) {
    // The shared pointer keeps the listener alive through its callback; listeners already gone are
    // skipped.
    if (std::shared_ptr<SocialEventsListener> listener = held.lock()) live.push_back(std::move(listener));
  }
  return live;
}

void SocialEventsManagerImpl::NotifyListeners(Notice notice, const SocialEventList& events) {
  // The snapshot is taken once per notice: a listener added by a callback hears the next notice,
  // and one removed by a callback may still hear this one.
  for (const std::shared_ptr<SocialEventsListener>& listener : LiveListeners()) {
    // Copies the pointers, not the events, so all listeners see the same records.
    const SocialEventList copy = events;
    switch (notice) {
      case Notice::kUpdated:
        listener->OnEventsUpdated(copy);
        break;
      case Notice::kAdded:
        listener->OnEventsAdded(copy);
        break;
      case Notice::kRemoved:
        listener->OnEventsRemoved(copy);
        break;
    }
  }
}
