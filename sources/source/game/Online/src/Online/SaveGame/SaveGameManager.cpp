/*
 * Builds a save in a temporary file and in a matching memory image, swaps the file over its
 * target, and reads such files back. A write pass runs BeginSave, then WriteSaveChunk per chunk,
 * then EndSave; a read pass runs OpenSaveForReading, ReadSaveChunk and CloseSave. The flags
 * writing_ and reading_ gate these calls, and the chunk count that EndSave appends is what
 * CloseSave checks. Slow cloud work goes through StartWorker, which hands an owned request to
 * RunRequest on a thread, where the callback receives the outcome.
 */
#include "Online/SaveGame/SaveGameManager.h"

#include <mutex>
#include <utility>

#include "Online/SaveGame/SaveChunk.h"
#include "Online/SaveGame/SaveRequest.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"

namespace {
// The mutex and the weak pointer below are allocated once and never deleted, so they stay usable
// while other statics are destroyed at exit. This mutex must be held for each access to
// LiveInstance.
std::mutex& CreatorMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::weak_ptr<SaveGameManager>& LiveInstance() {
  static std::weak_ptr<SaveGameManager>* instance = new std::weak_ptr<SaveGameManager>();
  return *instance;
}
}  // namespace

// The read pass's file: a chunk may take the bytes up to the trailer.
class SaveGameManager::FileSource : public savegame::ChunkSource {
 public:
  FileSource(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}
  bool Read(void* destination, std::uint64_t count) override {
    return std::fread(destination, 1, count, file_) == count;
  }
  // In a 1,000-byte file read up to offset 300, the answer is 700 less the trailer size. A failed
  // ftell or a position inside the trailer gives 0, so the decoder is never offered a negative
  // length.
  std::int64_t Remaining() override {
    const long at = std::ftell(file_);
    if (at < 0) return 0;
    const std::int64_t left = size_ - savegame::kTrailerSize - at;
    return left < 0 ? 0 : left;
  }

 private:
  std::FILE* file_;
  std::int64_t size_;
};

std::shared_ptr<SaveGameManager> SaveGameManager::Create(std::weak_ptr<Nyra> client,
                                                         std::weak_ptr<PlatformLayer> platform) {
  // One lock covers both the test and the store, so two threads creating at once cannot both get
  // an instance.
  std::lock_guard<std::mutex> lock(CreatorMutex());
  if (!LiveInstance().expired()) return nullptr;
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<SaveGameManager> made(new SaveGameManager(std::move(client), std::move(platform)));
  LiveInstance() = made;
  return made;
}

void SaveGameManager::ForgetInstance() {
  std::lock_guard<std::mutex> lock(CreatorMutex());
  LiveInstance().reset();
}

SaveGameManager::SaveGameManager(std::weak_ptr<Nyra> client, std::weak_ptr<PlatformLayer> platform)
    : client_(std::move(client)), platform_(std::move(platform)) {}

SaveGameManager::~SaveGameManager() {
  // The workers use the instance: they end first (the thread's destructor joins it).
  for (std::unique_ptr<vtwebtools::Thread>& worker : workers_) worker.reset();
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  // A write pass still open here was never committed, so its temporary file goes too. If the
  // platform layer is already gone, fclose still releases the handle.
  if (writeFile_) {
    if (files) {
      files->Close(writeFile_);
      files->Remove(kTempFile);
    } else {
      std::fclose(writeFile_);
    }
  }
  if (readFile_) {
    if (files) {
      files->Close(readFile_);
    } else {
      std::fclose(readFile_);
    }
  }
}

std::int32_t SaveGameManager::Initialize() {
  if (client_.expired()) return 0;
  initialised_ = true;
  return 1;
}

// The returned pointer is borrowed from the layer that hold keeps alive, so the caller must keep
// hold in scope for as long as it uses the pointer.
PlatformFileSystem* SaveGameManager::Files(std::shared_ptr<PlatformLayer>& hold) {
  hold = platform_.lock();
  return hold && hold->fileSystem ? hold->fileSystem.get() : nullptr;
}

// ---- The write pass ----

std::int32_t SaveGameManager::BeginSave(const std::string& target) {
  // Both refusals come before any file is touched, so a pass that is already open is not
  // disturbed.
  if (customerCareWaiting_) return kCareSaveWaiting;
  if (writing_) return kNoPass;
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  if (!files) return kNoPlatform;
  // The target exists afterwards, so that the commit always has one to keep as the backup.
  std::FILE* existing = files->Open(target, "ab");
  // Append mode creates a missing target as an empty file and leaves the bytes of an existing one
  // alone.
  if (!existing) return kMissingArgument;
  files->Close(existing);
  writeFile_ = files->Open(kTempFile, "wb");
  if (!writeFile_) return kNoPass;
  targetName_ = target;
  pendingSave_ = std::make_unique<CloudSave>();
  writing_ = true;
  chunksWritten_ = 0;
  return kOk;
}

// Usable at any stage of the pass: EndSave calls it after closing the file and clearing
// writeFile_, hence the test. With writing_ cleared, later chunk writes answer kNoPass and cannot
// reach the freed pendingSave_.
void SaveGameManager::AbortWritePass() {
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  if (writeFile_) {
    if (files) {
      files->Close(writeFile_);
    } else {
      std::fclose(writeFile_);
    }
    writeFile_ = nullptr;
  }
  if (files) files->Remove(kTempFile);
  pendingSave_.reset();
  writing_ = false;
}

std::int32_t SaveGameManager::WriteSaveChunk(const void* bytes, std::uint32_t length) {
  if (!writing_) return kNoPass;
  std::shared_ptr<Nyra> client = client_.lock();
  // The pass stays open here, so the same chunk can be tried again; a failure inside
  // WriteChunkWithKey ends the pass instead.
  if (!client) return kClientGone;
  const NyraDeviceId user = client->GetUserIdLocked();
  return WriteChunkWithKey(user.id, bytes, length);
}

std::int32_t SaveGameManager::WriteChunkWithKey(const std::uint8_t key[16], const void* bytes, std::uint32_t length) {
  // A save that would pass the image limit is refused whole: no part of it may be committed or
  // uploaded.
  const std::int64_t used = static_cast<std::int64_t>(pendingSave_->image.size());
  // Tests the plain length before any encoding work. With a 20 MiB limit (20,971,520 bytes) and
  // 20,971,000 used, 520 bytes are left, so a 600-byte chunk is refused.
  if (static_cast<std::int64_t>(length) > savegame::kMaxImageSize - used) {
    AbortWritePass();
    return kSaveTooLarge;
  }
  std::string chunk;
  const std::int32_t encoded = savegame::EncodeChunk(key, bytes, length, chunk);
  if (encoded != savegame::kChunkOk) {
    AbortWritePass();
    return encoded;
  }
  // Encoding changes the length, so the real size is tested again, with room kept for the trailer
  // that EndSave adds.
  if (used + static_cast<std::int64_t>(chunk.size()) + savegame::kTrailerSize > savegame::kMaxImageSize) {
    AbortWritePass();
    return kSaveTooLarge;
  }
  // A chunk that does not reach the file whole would leave a damaged save to commit.
  if (std::fwrite(chunk.data(), 1, chunk.size(), writeFile_) != chunk.size()) {
    AbortWritePass();
    return kNoPass;
  }
  // The image grows after the file write has succeeded, so both hold the same bytes and
  // chunksWritten_ counts the chunks in each.
  pendingSave_->AppendToImage(chunk.data(), chunk.size());
  ++chunksWritten_;
  return kOk;
}

std::int32_t SaveGameManager::Commit(PlatformFileSystem& files, const std::string& source, const std::string& target) {
  // The old backup goes first because a link cannot be made under a name that already exists.
  files.Remove(kBackupFile);
  // The backup is a second name of the old target where the file system has links, so the target
  // never goes missing: the last rename replaces it in one step. Otherwise it is moved aside.
  const bool linked = files.Link(target, kBackupFile) == 0;
  if (!linked) files.Rename(target, kBackupFile);
  if (files.Rename(source, target) != 0) {
    // With a link the target kept its name and needs no undoing; without one, the old file must be
    // moved back.
    if (!linked) files.Rename(kBackupFile, target);
    return kRenameFailed;
  }
  return kOk;
}

std::int32_t SaveGameManager::EndSave(const std::string& description, bool async, const Callback& callback,
                                      void* userData) {
  if (!writing_) return kNoPass;
  // This and the next two checks run before anything changes, so the pass stays open and EndSave
  // can be called again.
  if (async && (!userData || !callback)) return kMissingArgument;
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) return kClientGone;
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  if (!files) return kNoPlatform;
  pendingSave_->description = description;
  pendingSave_->uploader = client->GetUserIdLocked();
  std::string trailer;
  // The trailer holds the number of chunks: after three successful writes it is 3. It joins the
  // image as well, so an upload carries the same bytes as the file.
  savegame::AppendWord(trailer, static_cast<std::uint32_t>(chunksWritten_));
  pendingSave_->AppendToImage(trailer.data(), trailer.size());
  // The file reaches the disk before it takes the target's name.
  const bool written =
      std::fwrite(trailer.data(), 1, trailer.size(), writeFile_) == trailer.size() && files->Sync(writeFile_) == 0;
  files->Close(writeFile_);
  // Cleared at once, so that neither AbortWritePass nor the destructor closes the handle a second
  // time.
  writeFile_ = nullptr;
  if (!written) {
    AbortWritePass();
    return kNoPass;
  }
  const std::int32_t committed = Commit(*files, kTempFile, targetName_);
  // The pass ends here whether or not the commit worked, and a new BeginSave becomes possible.
  std::unique_ptr<CloudSave> save = std::move(pendingSave_);
  writing_ = false;
  if (committed != kOk) {
    files->Remove(kTempFile);
    return committed;
  }
  if (!async) return kOk;
  auto request = std::make_unique<Request>();
  request->kind = kKindUpload;
  request->callback = callback;
  request->userData = userData;
  request->save = std::make_unique<CloudSave>(*save);
  // The local file is already committed at this point, so kWorkerBusy means that just the upload
  // did not start; the callback is then not called.
  return StartWorker(kSlotUpload, std::move(request));
}

// ---- The read pass ----

std::int32_t SaveGameManager::OpenSaveForReading(const std::string& name) {
  if (reading_) return kNoPass;
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  if (!files) return kNoPlatform;
  std::FILE* file = files->Open(name, "rb");
  if (!file) return kNoPass;
  std::uint8_t trailer[4];
  long size = -1;
  // The size stays -1 if the seek fails, which the length test below rejects. An empty file, such
  // as BeginSave creates for a new target, is rejected there too. The last seek returns to offset
  // 0, where the first chunk begins.
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  const bool readable = size >= savegame::kTrailerSize &&
                        std::fseek(file, size - savegame::kTrailerSize, SEEK_SET) == 0 &&
                        std::fread(trailer, 1, 4, file) == 4 && std::fseek(file, 0, SEEK_SET) == 0;
  if (!readable) {
    files->Close(file);
    return kNoPass;
  }
  readFile_ = file;
  readFileSize_ = size;
  chunkCount_ = static_cast<std::int32_t>(savegame::ReadWord(trailer));
  chunksRead_ = 0;
  reading_ = true;
  return kOk;
}

std::int32_t SaveGameManager::ReadSaveChunk(std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!reading_) return kNoPass;
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) return kClientGone;
  const NyraDeviceId user = client->GetUserIdLocked();
  return ReadChunkWithKey(user.id, bytes);
}

std::int32_t SaveGameManager::ReadChunkWithKey(const std::uint8_t key[16], std::vector<std::uint8_t>& bytes) {
  // A new source per chunk loses nothing, because the read position lives in the FILE handle.
  FileSource source(readFile_, readFileSize_);
  const std::int32_t result = savegame::DecodeChunk(source, key, bytes);
  // A failed chunk is not counted and does not end the pass. If the trailer names 3 and one fails,
  // chunksRead_ is 2 and CloseSave answers kChunkCountDiffers.
  if (result == savegame::kChunkOk) ++chunksRead_;
  return result;
}

std::int32_t SaveGameManager::CloseSave() {
  if (readFile_) {
    std::shared_ptr<PlatformLayer> hold;
    PlatformFileSystem* files = Files(hold);
    if (files) {
      files->Close(readFile_);
    } else {
      std::fclose(readFile_);
    }
    readFile_ = nullptr;
  }
  if (!reading_) return kNoPass;
  reading_ = false;
  // Stopping before the last chunk also counts as a difference; the file is closed and the pass
  // ended either way.
  return chunksRead_ == chunkCount_ ? kOk : kChunkCountDiffers;
}

// ---- Customer care, local side ----

std::int32_t SaveGameManager::AcceptCustomerCareSave(const std::string& target) {
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  // Returning here, or when the target cannot be opened, leaves the save waiting, so BeginSave
  // stays refused and the accept can be repeated.
  if (!files) return kNoPlatform;
  std::FILE* existing = files->Open(target, "ab");
  if (!existing) return kMissingArgument;
  files->Close(existing);
  const std::int32_t committed = Commit(*files, kCustomerCareFile, target);
  customerCareWaiting_ = false;
  return committed;
}

std::int32_t SaveGameManager::DiscardCustomerCareSave() {
  std::shared_ptr<PlatformLayer> hold;
  PlatformFileSystem* files = Files(hold);
  if (files) files->Remove(kCustomerCareFile);
  // The flag is cleared even without a file system, so write passes can begin again.
  customerCareWaiting_ = false;
  return kOk;
}

// ---- Workers ----

std::int32_t SaveGameManager::StartWorker(Slot slot, std::unique_ptr<Request> request) {
  static const char* const kNames[3] = {"GetCloudSaves Thread", "UploadSaveToCloud Thread", "RestoreCloudSave Thread"};
  vtwebtools::MutexLock lock(slotLock_);
  std::unique_ptr<vtwebtools::Thread>& worker = workers_[slot];
  // A callback still runs on its worker, so a request it starts for its own slot gets this answer.
  // The refused request is freed and its callback never runs.
  if (worker && worker->GetState() == vtwebtools::Thread::kStateRunning) return kWorkerBusy;
  // A finished thread (or one that could not start) is joined and freed.
  worker.reset();
  // The thread takes a raw pointer, so ownership passes by hand: RunRequest takes it back once the
  // thread runs.
  Request* handed = request.release();
  worker = std::make_unique<vtwebtools::Thread>(&SaveGameManager::RunRequest, this, handed, kNames[slot]);
  worker->Start(1);
  // RunRequest never ran in this case, so the request must be deleted here.
  if (worker->GetState() == vtwebtools::Thread::kStateStartFailed) {
    worker.reset();
    delete handed;
    return kWorkerBusy;
  }
  return kOk;
}

const char* SaveGameManager::WorkerName(int slot) const {
  vtwebtools::MutexLock lock(slotLock_);
  // The range test comes first, so a bad slot number never indexes the array.
  return slot >= 0 && slot < 3 && workers_[slot] ? workers_[slot]->Name() : nullptr;
}

bool SaveGameManager::IsWorkerRunning(int slot) const {
  vtwebtools::MutexLock lock(slotLock_);
  return slot >= 0 && slot < 3 && workers_[slot] && workers_[slot]->GetState() == vtwebtools::Thread::kStateRunning;
}

void SaveGameManager::RunRequest(void* manager, void* argument) {
  auto* self = static_cast<SaveGameManager*>(manager);
  // Owning the request from the first line frees it on every path, after the callback has
  // returned.
  std::unique_ptr<Request> request(static_cast<Request*>(argument));
  Results results;
  std::int32_t code = kOk;
  const Json::Value& params = request->params;
  switch (request->kind) {
    case kKindList: {
      std::int32_t count = 0;
      code = self->ListCloudSaves(count, results);
      break;
    }
    case kKindUpload: {
      std::shared_ptr<Nyra> client = self->client_.lock();
      if (!client) {
        code = kClientGone;
        break;
      }
      std::int64_t now = 0;
      if (client->GetServerTime(&now, false, {}, nullptr) != 0) {
        code = kNoServerTime;
        break;
      }
      // Drops this strong reference, so that this function does not keep the client alive during
      // the upload.
      client.reset();
      request->save->date = now;
      // The reference is taken before the move and stays valid, because moving the unique_ptr
      // leaves the save itself in place. If the client or the server time fails earlier, the
      // callback gets an empty list.
      CloudSave& save = *request->save;
      results.push_back(std::move(request->save));
      code = self->UploadSaveToCloud(save);
      break;
    }
    case kKindRestoreByKey:
      if (!params["saveFileName"].isString() || !params["tavikKeyValue"].isString()) {
        code = kMissingArgument;
      } else {
        // Without an integer "credentials", the instance's account type is used, read when the
        // worker gets here and not when the request was made.
        const std::int32_t type = params["credentials"].isInt() ? params["credentials"].asInt() : self->accountType;
        code = self->RestoreCloudSaveByKey(params["saveFileName"].asString(), type, params["tavikKeyValue"].asString());
      }
      break;
    case kKindRestore:
      code = params["saveFileName"].isString() && request->save
                 ? self->RestoreSave(params["saveFileName"].asString(), *request->save)
                 : kMissingArgument;
      break;
    case kKindCustomerCare:
      code = params["CCMessage"].isObject() ? self->RestoreFromMessage(params["CCMessage"]) : kMissingArgument;
      break;
    default:
      break;
  }
  // Runs on the worker thread, and failures reach it through the code. Saves left in results are
  // destroyed when this function returns, so a receiver that keeps one must move it out.
  if (request->callback) request->callback(request->kind, results, code, request->userData);
}
