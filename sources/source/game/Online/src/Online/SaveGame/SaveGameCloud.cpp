// The save-game library's cloud side: the table of contents, listing, upload, restores,
// customer-care downloads and deletion.
#include <cstring>
#include <limits>
#include <utility>

#include "Online/SaveGame/SaveChunk.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "Online/SaveGame/SaveRequest.h"
#include "Online/SaveGame/SaveToc.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Tavik.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

std::string Base64Of(const void* bytes, std::uint64_t count) {
  std::string text;
  vtwebtools::Codec::EncodeBase64(bytes, count, text, 0);
  return text;
}

Nyra_Tavik* StorageOf(Nyra& client) { return client.GetServices().Get<Nyra_Tavik>(); }
Nyra_Keld* AuthOf(Nyra& client) { return client.GetServices().Get<Nyra_Keld>(); }

}  // namespace

// Fetches the stored table of contents for one account type and parses it into toc. A storage
// error is passed on unchanged, so callers can tell a table that does not exist (kNoToc) from
// other failures.
std::int32_t SaveGameManager::ReadToc(std::int32_t type, Json::Value& toc) {
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) return kClientGone;
  Nyra_Tavik* storage = StorageOf(*client);
  if (!storage) return kClientGone;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  const std::int32_t read = storage->GetData(kTocKey, &data, &size, type, type, "", false, {}, nullptr);
  // The buffer is owned from here on, before the result is looked at, so it is freed on the error
  // path too.
  std::unique_ptr<std::uint8_t[]> owned(data);
  if (read != 0) return read;
  const std::string_view text(reinterpret_cast<const char*>(data),
                              data && size > 0 ? static_cast<std::size_t>(size) : 0);
  return savegame::ParseToc(text, toc);
}

// The synchronous form fills count and list before it returns. The asynchronous form only sets
// count to 0, leaves list alone and queues a request; it needs both a callback and non-null user
// data, and returns what StartWorker answers.
std::int32_t SaveGameManager::GetCloudSaves(std::int32_t& count, Results& list, bool async, const Callback& callback,
                                            void* userData) {
  count = 0;
  if (!async) return ListCloudSaves(count, list);
  if (!userData || !callback) return kMissingArgument;
  auto request = std::make_unique<Request>();
  request->kind = kKindList;
  request->callback = callback;
  request->userData = userData;
  return StartWorker(kSlotList, std::move(request));
}

std::int32_t SaveGameManager::ListCloudSaves(std::int32_t& count, Results& list) {
  // Taken once, so that the table is read and listed for the same account type.
  const std::int32_t type = accountType;
  Json::Value root;
  const std::int32_t read = ReadToc(type, root);
  if (read != kOk) return read;
  savegame::ListToc(root, type, count, list);
  return kOk;
}

// Runs in a fixed order: read the table of contents, find the remaining quota, let PlaceSave fit
// the save into the table, store the image, store the table. Each step returns its own error at
// once, and neither the image nor the table is written before the quota and the placing have
// passed.
std::int32_t SaveGameManager::UploadSaveToCloud(CloudSave& save) {
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) return kClientGone;
  Nyra_Tavik* storage = StorageOf(*client);
  if (!storage) return kClientGone;
  const std::int32_t type = accountType;
  Json::Value root;
  const std::int32_t read = ReadToc(type, root);
  // A missing table is normal for a first upload and is replaced by an empty one. Other read
  // errors end the upload, since going on would overwrite a table that could not be read.
  if (read == kNoToc) {
    root = Json::Value(Json::objectValue);
    root["TOC"] = Json::Value();
  } else if (read != kOk) {
    return read;
  }
  // The quota: the storage profile's "@quota"/"@savegamelib" "remaining"; -1 when unknown.
  std::vector<NyraResponse> answers;
  std::int32_t profile = storage->GetProfile(type, &answers, "me", "", "", false, {}, nullptr);
  // The same code also means that the storage profile does not exist yet. An empty profile is then
  // created and read again, so that the quota lookup below has an answer to work on.
  if (profile == kNoToc) {
    Json::Value empty(Json::objectValue);
    const std::int32_t made = storage->SetProfile(type, empty, 4, "me", "", "", false, {}, nullptr);
    if (made != 0) return made;
    answers.clear();
    profile = storage->GetProfile(type, &answers, "me", "", "", false, {}, nullptr);
  }
  if (profile != 0) return profile;
  // Stays -1 when the answer carries no quota object for the library. A quota object whose
  // "remaining" is not an integer is an error instead.
  std::int64_t remaining = -1;
  if (!answers.empty()) {
    const Json::Value& first = answers.front().value;
    if (first.isObject() && first["@quota"].isObject() && first["@quota"]["@savegamelib"].isObject()) {
      const Json::Value& quota = first["@quota"]["@savegamelib"];
      if (!quota["remaining"].isIntegral() || quota["remaining"].isBool()) return kNoQuota;
      // A value that fits only an unsigned 64-bit integer is held at the signed maximum:
      // 9223372036854775808 becomes 9223372036854775807 rather than a conversion that does not
      // fit.
      remaining = quota["remaining"].isUInt64() && !quota["remaining"].isInt64()
                      ? std::numeric_limits<std::int64_t>::max()
                      : quota["remaining"].asInt64();
    }
  }
  // Whatever placing does to root stays in memory until the last SetData, so a refused save leaves
  // the stored table as it was.
  const std::int32_t placed = savegame::PlaceSave(root, remaining, save);
  if (placed != kOk) return placed;
  const std::string key = save.GetKey();
  // The image goes up as Base64 text and before the table. If this write fails, the stored table
  // is not touched and gains no entry for an object that was not stored.
  const std::int32_t stored =
      storage->SetData(key, Base64Of(save.image.data(), save.image.size()), type, type, "me", 0, false, {}, nullptr);
  if (stored != 0) return stored;
  return storage->SetData(kTocKey, vtwebtools::JsonWriter::CompactText(root), type, type, "me", 0, false, {}, nullptr);
}

// The authorisation for the storage scope comes first; the token is then read from the
// authorisation service for the same account type.
std::int32_t SaveGameManager::AuthorizedToken(Nyra& client, std::int32_t type, std::string& token) {
  const std::int32_t authorized = client.Authorize("storage", type, false, {}, nullptr);
  if (authorized != 0) return authorized;
  Nyra_Keld* auth = AuthOf(client);
  if (!auth) return kClientGone;
  return auth->GetAccessToken(type, token);
}

// Restores into target, either directly or on the worker. The asynchronous form shares
// kSlotRestore with the customer-care restore.
std::int32_t SaveGameManager::RestoreCloudSave(const std::string& target, const CloudSave* save, bool async,
                                               const Callback& callback, void* userData) {
  if (!save) return kMissingArgument;
  if (!async) return RestoreSave(target, *save);
  if (!userData || !callback) return kMissingArgument;
  auto request = std::make_unique<Request>();
  request->kind = kKindRestore;
  request->callback = callback;
  request->userData = userData;
  request->params["saveFileName"] = target;
  // The request gets its own copy, so the caller's save need not outlive this call.
  request->save = std::make_unique<CloudSave>(*save);
  return StartWorker(kSlotRestore, std::move(request));
}

// Downloads at most twice. A first answer of 401 drops the stored token and goes round again; a
// second 401, like other results, is returned to the caller.
std::int32_t SaveGameManager::DownloadWithStoredToken(const std::string& target, std::int32_t type,
                                                      const NyraDeviceId& uploader, const std::string& key) {
  for (int attempt = 0;; ++attempt) {
    std::shared_ptr<Nyra> client = client_.lock();
    if (!client) return kClientGone;
    std::string token;
    std::int32_t result = AuthorizedToken(*client, type, token);
    // Released before the download, which locks the client again for itself, so this method does
    // not keep the client alive through the transfer and the file work.
    client.reset();
    if (result != kOk) return result;
    result = DownloadSave(target, token, uploader, key);
    if (result != 401 || attempt > 0) return result;
    // The server no longer takes the stored token: its record goes, so that the authorisation asks
    // the server for a new one, and the download is tried once more with it.
    client = client_.lock();
    if (!client) return kClientGone;
    if (Nyra_Keld* auth = AuthOf(*client)) auth->ForgetToken(type);
  }
}

std::int32_t SaveGameManager::RestoreSave(const std::string& target, const CloudSave& save) {
  const std::int32_t result = DownloadWithStoredToken(target, accountType, save.uploader, save.GetKey());
  std::shared_ptr<PlatformLayer> hold;
  // The temporary download is removed whether or not the restore succeeded. hold is declared
  // outside the if so that it outlasts the use of files.
  if (PlatformFileSystem* files = Files(hold)) files->Remove(kDownloadFile);
  return result;
}

// Unlike RestoreSave, this starts from a bare key and has no uploader, so it reads the table of
// contents first: the entry's "VTUID" yields the identifier the chunks were enciphered with.
std::int32_t SaveGameManager::RestoreCloudSaveByKey(const std::string& target, std::int32_t type,
                                                    const std::string& key) {
  Json::Value root;
  const std::int32_t read = ReadToc(type, root);
  if (read != kOk) return read;
  const Json::Value& toc = root["TOC"];
  // The checks run from the outside in, so an entry is not looked into before it is known to be an
  // object. A key the table does not hold ends here, before a token is asked for.
  if (!toc.isObject() || !toc.isMember(key) || !toc[key].isObject() || !toc[key]["VTUID"].isString()) {
    return kTocUnreadable;
  }
  const NyraDeviceId uploader = savegame::IdentifierOf(toc[key]["VTUID"].asString());
  const std::int32_t result = DownloadWithStoredToken(target, type, uploader, key);
  std::shared_ptr<PlatformLayer> hold;
  if (PlatformFileSystem* files = Files(hold)) files->Remove(kDownloadFile);
  return result;
}

// Works in stages: fetch the Base64 text, decode it, check the chunk count, write it to the
// temporary file, then read that file chunk by chunk while writing the target. The target is
// committed by EndSave at the end. The temporary file is left for the caller to remove.
std::int32_t SaveGameManager::DownloadSave(const std::string& target, const std::string& token,
                                           const NyraDeviceId& uploader, const std::string& key) {
  std::string text;
  {
    std::shared_ptr<Nyra> client = client_.lock();
    if (!client) return kClientGone;
    Nyra_Tavik* storage = StorageOf(*client);
    if (!storage) return kClientGone;
    std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    const std::int32_t read = storage->GetDataWithToken(key, token, &data, &size, false, {}, nullptr);
    std::unique_ptr<std::uint8_t[]> owned(data);
    if (read != 0) return read;
    // Copied out, so that both the service's buffer and the client can be released at the end of
    // this block, before the decoding and the file work.
    if (data && size > 0) text.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  // A downloaded save is held to the image limit before anything is allocated for it.
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(text, true);
  if (size > static_cast<std::uint64_t>(savegame::kMaxImageSize)) return kMalformedChunk;
  std::string bytes(size, '\0');
  if (size) {
    // Shrinks the buffer to the length the decoder reports, so no filler zeros remain behind the
    // trailer.
    bytes.resize(vtwebtools::Codec::DecodeBase64(text, reinterpret_cast<std::uint8_t*>(bytes.data()), size, true));
  }
  // The trailer must name exactly the chunks the file holds, and at least one, before anything is
  // written: a restore commits over the target, so a count below 0, a count of 0 (with or without
  // chunks before it), or one beyond what the file holds would put an empty or partial save there
  // and lose the older backup.
  // (Bytes too short for a trailer are no save file; the read pass refuses them below.)
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::int32_t named = 0;
  std::int64_t held = 0;
  // For example, a trailer of 3 behind two chunks is refused, and so is one of 2 when the second
  // chunk runs into the trailer.
  if (savegame::ReadTrailer(data, bytes.size(), named) &&
      (named < 1 || !savegame::CountChunks(data, bytes.size(), held) || static_cast<std::int64_t>(named) != held)) {
    return kChunkCountDiffers;
  }
  {
    std::shared_ptr<PlatformLayer> hold;
    PlatformFileSystem* files = Files(hold);
    if (!files) return kNoPlatform;
    std::FILE* file = files->Open(kDownloadFile, "wb");
    if (!file) return kNoPass;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed before the outcome is tested, so a short write does not leave the file open.
    files->Close(file);
    if (!written) return kNoPass;
  }
  const std::int32_t opened = OpenSaveForReading(kDownloadFile);
  if (opened != kOk) return opened;
  // Kept in a local before BeginSave runs, so the loop below does not depend on what the write
  // pass does with the member.
  const std::int32_t count = chunkCount_;
  const std::int32_t begun = BeginSave(target);
  // No write pass has begun at this point, so only the read pass needs closing.
  if (begun != kOk) {
    CloseSave();
    return begun;
  }
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) {
    CloseSave();
    AbortWritePass();
    return kClientGone;
  }
  // The restored file is keyed for the local user, whoever uploaded it.
  const NyraDeviceId local = client->GetUserIdLocked();
  client.reset();
  std::vector<std::uint8_t> chunk;
  for (std::int32_t i = 0; i < count; ++i) {
    // Each chunk is deciphered with the uploader's identifier and enciphered again with the local
    // user's. One chunk is held in memory at a time, and the vector is reused.
    const std::int32_t readChunk = ReadChunkWithKey(uploader.id, chunk);
    if (readChunk != kOk) {
      // The target and its backup stay as they were: nothing of this save is committed.
      CloseSave();
      AbortWritePass();
      return readChunk;
    }
    const std::int32_t written = WriteChunkWithKey(local.id, chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    if (written != kOk) {
      CloseSave();
      return written;
    }
  }
  // Called without a callback and with async off, so the commit result is known here.
  const std::int32_t committed = EndSave("", false, {}, nullptr);
  const std::int32_t closed = CloseSave();
  // The read pass is closed even when the commit fails, and the commit's error then takes
  // precedence over the one from closing.
  return committed != kOk ? committed : closed;
}

std::int32_t SaveGameManager::RestoreCustomerCareSave(const Json::Value& message, std::string& outName, bool async,
                                                      const Callback& callback, void* userData) {
  if (!Nyra::IsInitialized()) return kNotInitialized;
  // Set before the message is examined, so the caller has the file name even if the restore is
  // then refused.
  outName = kCustomerCareFile;
  if (!async) return RestoreFromMessage(message);
  // The asynchronous form checks the message's shape before queuing it, so a wrong message is
  // answered at once; the synchronous form leaves that to RestoreFromMessage.
  if ((message.isNumeric() && message.asDouble() == 0) || !message.isObject()) return kCareNotAMessage;
  auto request = std::make_unique<Request>();
  request->kind = kKindCustomerCare;
  request->callback = callback;
  request->userData = userData;
  request->params["CCMessage"] = message;
  return StartWorker(kSlotRestore, std::move(request));
}

// Takes the token, the storage key and the uploader's identifier from the message and downloads
// into the customer-care file. The version must be the string "1"; the number 1 is refused.
std::int32_t SaveGameManager::RestoreFromMessage(const Json::Value& message) {
  if (!message.isObject()) return kCareNotAMessage;
  // "type" (optional or mandatory restore) is the game's business, not the library's.
  if (!message["version"].isString() || message["version"].asString() != "1") return kCareWrongVersion;
  if (!message["token"].isString()) return kCareNotAMessage;
  std::string token = message["token"].asString();
  // With a refresh token present, the message's own token is replaced by a fresh one. A failed
  // refresh ends the restore and does not fall back to the token in the message.
  if (message["refresh_token"].isString()) {
    std::shared_ptr<Nyra> client = client_.lock();
    if (!client) return kClientGone;
    Nyra_Keld* auth = AuthOf(*client);
    if (!auth) return kClientGone;
    std::string answer;
    if (auth->RefreshAccessToken(&answer, "refresh_token", message["refresh_token"].asString(), "", false, {},
                                 nullptr) != 0) {
      return kRefreshFailed;
    }
    Json::Value parsed;
    if (vtwebtools::JsonReader::Parse(parsed, answer) != 0 || !parsed.isObject() ||
        !parsed["access_token"].isString()) {
      return kRefreshFailed;
    }
    token = parsed["access_token"].asString();
  }
  if (!message["tavikSaveKey"].isString() || !message["key"].isString()) return kCareNotAMessage;
  const std::string key = message["tavikSaveKey"].asString();
  const NyraDeviceId uploader = savegame::IdentifierOf(message["key"].asString());
  // Calls DownloadSave directly, without the second try on 401, because this token comes from the
  // message and not from the stored record that ForgetToken drops.
  const std::int32_t result = DownloadSave(kCustomerCareFile, token, uploader, key);
  std::shared_ptr<PlatformLayer> hold;
  if (PlatformFileSystem* files = Files(hold)) files->Remove(kDownloadFile);
  // Marked only after a complete restore, so a failed download does not announce a file that was
  // not committed.
  if (result == kOk) customerCareWaiting_ = true;
  return result;
}

std::int32_t SaveGameManager::DeleteCloudSaves() {
  std::shared_ptr<Nyra> client = client_.lock();
  if (!client) return kClientGone;
  Nyra_Tavik* storage = StorageOf(*client);
  if (!storage) return kClientGone;
  // The table goes first: if the deletion stops halfway, objects without an entry remain rather
  // than a table that lists deleted saves.
  std::int32_t result = storage->DeleteData(kTocKey, accountType, false, {}, nullptr);
  for (int i = 1; i <= kSlots; ++i) {
    // The keys are the prefix followed by 1 up to kSlots. A failure does not end the loop, so an
    // empty slot does not keep the later ones from being deleted.
    result = storage->DeleteData(kSaveKeyPrefix + std::to_string(i), accountType, false, {}, nullptr);
  }
  return result;
}
