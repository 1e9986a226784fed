#pragma once
// SaveGameManager: the save-game library. It keeps the player's save as a local file of
// compressed, enciphered chunks (SaveChunk.h) and up to five copies of it in the cloud storage
// service, described by a table-of-contents object in the same storage:
// - a write pass builds a file chunk by chunk and commits it over the previous one, which stays as
//   "backupSaveFile.dat"; it can then upload the result on a worker thread;
// - a read pass reads a file back chunk by chunk and checks it;
// - the cloud saves can be listed, one restored into a local file, or all of them deleted;
// - a save that customer care sends in an inbox message is downloaded into "tempCCSave.dat", then
//   accepted (it replaces a local file) or discarded.
//
// Every file goes through the platform layer's file system, named relative to the documents
// folder; files are private (0600) there. Cloud objects ("$savegamelib.objects.key1" to "key5" and
// "$savegamelib.objects.TOC") belong to the account type of the instance (20, anonymous, by
// default). Calls answer an int32 code (0 success; see Code) and log nothing; the codes of the
// online services pass through.
//
// Threads: synchronous calls run on the caller's thread and block on the online services. Listing,
// uploading and restoring run on the workers "GetCloudSaves Thread", "UploadSaveToCloud Thread" and
// "RestoreCloudSave Thread" (the customer-care restore shares the last), at most one per slot, and
// the completion callback runs on that worker. The passes' state is not locked: while a restore
// runs its passes on a worker, the owner must not use the passes.
#include <json/value.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Online/SaveGame/CloudSave.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/Thread.h"

class Nyra;
class PlatformLayer;
class PlatformFileSystem;

class SaveGameManager {
 public:
  enum Code : std::int32_t {
    kOk = 0,
    kMalformedChunk = -6,
    kChunkNoInflate = -7,
    kChunkNoCipher = -8,
    kChunkNoCompress = -9,
    kChunkBadCrc = -10,
    kTocUnreadable = -13,      // the table of contents does not parse, or has no usable entry
    kWorkerBusy = -15,         // a worker of that slot still runs (or could not start)
    kNoPass = -16,             // no pass of the needed kind, a write pass already open, a file not opened
    kRenameFailed = -17,       // a rename of a commit or an accept failed
    kChunkCountDiffers = -18,  // a read pass read fewer or more chunks than its trailer names
    kNotInitialized = -21,     // the online client is not initialised (customer-care restore)
    kMissingArgument = -22,    // no save, callback or user data, a missing parameter, no target
    kNoPlatform = -47,         // the platform layer is gone
    kCareNotAMessage = -122,   // the message is no object, or lacks "token", "tavikSaveKey" or "key"
    kCareWrongVersion = -123,  // the message's "version" is not "1"
    kCareSaveWaiting = -125,   // a customer-care save waits; no write pass can begin
    kNoQuota = -126,           // the quota allows no first save, or its "remaining" is no integer
    kSaveTooLarge = -127,      // the save would pass 20 MiB: the write pass is ended, nothing uploaded
    kRefreshFailed = -302,     // the customer-care refresh token could not be exchanged
    kNoServerTime = -5000,     // the server time could not be fetched for an upload
    kNoToc = 404,
    kClientGone = 811,
  };
  // Kinds of the asynchronous requests.
  enum Kind : std::int32_t {
    kKindList = 1,
    kKindUpload = 2,
    kKindRestoreByKey = 3,
    kKindRestore = 4,
    kKindCustomerCare = 5,
  };

  // The cloud saves a request reports. For a listing the receiver may keep them (move them out);
  // for an upload the one save is the request's own and lives until the callback returns; the
  // restores report none.
  using Results = std::vector<std::unique_ptr<CloudSave>>;
  using Callback = std::function<void(std::int32_t kind, Results& results, std::int32_t code, void* userData)>;

  static constexpr const char* kTempFile = "tempSaveFile.dat";
  static constexpr const char* kBackupFile = "backupSaveFile.dat";
  static constexpr const char* kDownloadFile = "tempSaveFile";
  static constexpr const char* kCustomerCareFile = "tempCCSave.dat";
  static constexpr const char* kTocKey = "$savegamelib.objects.TOC";
  static constexpr const char* kSaveKeyPrefix = "$savegamelib.objects.key";
  static constexpr int kSlots = 5;

  // The instance, unless one is alive (then an empty pointer). The library keeps a weak reference
  // to the live instance.
  static std::shared_ptr<SaveGameManager> Create(std::weak_ptr<Nyra> client, std::weak_ptr<PlatformLayer> platform);
  // Forgets the live instance, so that the next Create makes a new one (the auto-save's end does).
  static void ForgetInstance();

  // Waits for running workers and frees the pending save.
  ~SaveGameManager();
  SaveGameManager(const SaveGameManager&) = delete;
  SaveGameManager& operator=(const SaveGameManager&) = delete;

  // 1 when the instance is initialised (now or before), 0 when the online client is gone.
  std::int32_t Initialize();

  // The write pass.
  std::int32_t BeginSave(const std::string& target);
  std::int32_t WriteSaveChunk(const void* bytes, std::uint32_t length);
  // Commits the written file; asynchronous, it then also uploads it (kind 2).
  std::int32_t EndSave(const std::string& description, bool async, const Callback& callback, void* userData);

  // The read pass.
  std::int32_t OpenSaveForReading(const std::string& name);
  // The next chunk's plain bytes (empty on failure).
  std::int32_t ReadSaveChunk(std::vector<std::uint8_t>& bytes);
  std::int32_t CloseSave();

  // The cloud. The out list receives the listed saves; the count grows by every entry, dropped
  // ones included. Asynchronous, the count is set to 0 and the list left alone.
  std::int32_t GetCloudSaves(std::int32_t& count, Results& list, bool async, const Callback& callback, void* userData);
  std::int32_t RestoreCloudSave(const std::string& target, const CloudSave* save, bool async, const Callback& callback,
                                void* userData);
  std::int32_t RestoreCloudSaveByKey(const std::string& target, std::int32_t accountType, const std::string& key);
  std::int32_t DeleteCloudSaves();
  // The table of contents of the account type: 0 with it; the storage's code (404 when there is
  // none), or kTocUnreadable.
  std::int32_t ReadToc(std::int32_t accountType, Json::Value& toc);

  // Customer care. The out name becomes "tempCCSave.dat".
  std::int32_t RestoreCustomerCareSave(const Json::Value& message, std::string& outName, bool async,
                                       const Callback& callback, void* userData);
  std::int32_t AcceptCustomerCareSave(const std::string& target);
  std::int32_t DiscardCustomerCareSave();
  bool IsCustomerCareSaveWaiting() const { return customerCareWaiting_; }
  // The name of the worker in the slot (0 listing, 1 upload, 2 restores), null while it is empty;
  // whether that worker still runs (until its callback has returned and its thread ended).
  const char* WorkerName(int slot) const;
  bool IsWorkerRunning(int slot) const;

  // The account whose cloud storage is used; set by the owner before a cloud operation.
  std::int32_t accountType = 20;

 private:
  struct Request;
  class FileSource;
  enum Slot { kSlotList = 0, kSlotUpload = 1, kSlotRestore = 2 };

  SaveGameManager(std::weak_ptr<Nyra> client, std::weak_ptr<PlatformLayer> platform);

  // The file system of the live platform layer (the layer held meanwhile), or null.
  PlatformFileSystem* Files(std::shared_ptr<PlatformLayer>& hold);
  std::int32_t WriteChunkWithKey(const std::uint8_t key[16], const void* bytes, std::uint32_t length);
  std::int32_t ReadChunkWithKey(const std::uint8_t key[16], std::vector<std::uint8_t>& bytes);
  // Ends the write pass without committing: the temporary file goes, the target stays.
  void AbortWritePass();
  // Puts the source over the target, keeping the target as the backup; the target is left as it
  // was when the final step fails (kRenameFailed).
  std::int32_t Commit(PlatformFileSystem& files, const std::string& source, const std::string& target);
  std::int32_t ListCloudSaves(std::int32_t& count, Results& list);
  std::int32_t UploadSaveToCloud(CloudSave& save);
  std::int32_t RestoreSave(const std::string& target, const CloudSave& save);
  std::int32_t DownloadSave(const std::string& target, const std::string& token, const NyraDeviceId& uploader,
                            const std::string& key);
  std::int32_t RestoreFromMessage(const Json::Value& message);
  std::int32_t AuthorizedToken(Nyra& client, std::int32_t type, std::string& token);
  // Authorises the account type for the storage and downloads the save with its stored token; a
  // 401 drops that token's record and tries once more with a new authorisation.
  std::int32_t DownloadWithStoredToken(const std::string& target, std::int32_t type, const NyraDeviceId& uploader,
                                       const std::string& key);
  // Starts the request on its slot's worker; kWorkerBusy when the slot's thread still runs.
  std::int32_t StartWorker(Slot slot, std::unique_ptr<Request> request);
  static void RunRequest(void* manager, void* request);

  std::string targetName_;
  std::unique_ptr<CloudSave> pendingSave_;
  std::weak_ptr<Nyra> client_;
  std::weak_ptr<PlatformLayer> platform_;
  std::FILE* writeFile_ = nullptr;
  std::FILE* readFile_ = nullptr;
  std::int64_t readFileSize_ = 0;
  std::int32_t chunksWritten_ = 0;  // by the write pass
  std::int32_t chunkCount_ = 0;     // the read pass's trailer
  std::int32_t chunksRead_ = 0;
  bool customerCareWaiting_ = false;
  bool writing_ = false;
  bool reading_ = false;
  bool initialised_ = false;
  std::unique_ptr<vtwebtools::Thread> workers_[3];
  mutable vtwebtools::Mutex slotLock_;
};
