// The event store's access tokens: the cached token ("FAT.bin", enciphered), the temporary token
// that events get until a real one exists ("TFAT.bin"), the links between them ("Linked.bin") and
// the sending side's resolution of temporary tokens. Everything here but the sending side's reads
// runs on the storing worker's thread.
//
// "FAT.bin" and "TFAT.bin" are replaced whole (FileIO::ReplaceStateRecord), so a kill leaves the old
// token or the new one, never an empty file that would turn every event into "N/A".
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tracking/BuiltInEvents.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NyraManager.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Uuid.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr int kCachedTokenUnreadable = 182001;
constexpr int kCachedTokenUnwritable = 182002;
constexpr int kTemporaryTokenUnreadable = 182003;
constexpr int kTemporaryTokenUnwritable = 182004;
constexpr int kLinkedTokenUnreadable = 182005;
constexpr int kLinkedTokenUnwritable = 182006;
constexpr int kTokenUnparsable = 182007;

std::int64_t FileSize(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// Removes the file when it exists; a failed removal is logged. False only on that failure.
bool RemoveIfExists(const std::string& path) {
  std::lock_guard<std::mutex> hold(FileSystemLock());
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
  return false;
}

TokenCipher CipherOf(const TrackingManagerImpl* manager) { return TokenCipher(manager ? manager->gameId : 0); }

}  // namespace

TemporaryTokenResult EventStore::ReadTemporaryToken(const std::string& path) {
  TemporaryTokenResult result;
  result.path = path;
  std::vector<std::uint8_t> payload;
  const StreamStatus status = FileIO::ReadStateRecord(path, payload);
  if (status.code == kReaderNoData) return result;
  if (!status.Ok()) {
    VTOTv3::Log(status.message, 2);
    Push(MakeErrorEvent(kTemporaryTokenUnreadable, msg::kManagerCannotReadTemporaryHbrAccessToken, kNotAvailable), true,
         false, true);
    return result;
  }
  std::string text(payload.begin(), payload.end());
  if (text.find(kTemporaryTokenPrefix) == std::string::npos) {
    RemoveIfExists(path);
    Push(MakeErrorEvent(kTemporaryTokenUnreadable, msg::kManagerCannotReadTemporaryHbrAccessToken, kNotAvailable), true,
         false, true);
    return result;
  }
  result.found = true;
  result.token = std::move(text);
  return result;
}

LinkedTokenMap EventStore::ReadLinkedTokens(const std::string& path) {
  LinkedTokenMap links;
  if (FileSize(path) <= 0) return links;
  StreamReader reader(path);
  reader.Open();
  StreamStatus status;
  for (;;) {
    std::vector<std::uint8_t> payload;
    status = reader.Read(payload);
    if (!status.Ok()) break;
    const std::string text(payload.begin(), payload.end());
    JsonDocument record;
    bool accepted = false;
    if (!kiv::json::NestsDeeperThan(text, kiv::json::kMaxDepth)) {
      record.Parse(text.c_str());
      accepted = !record.HasParseError() && record.IsObject() && record.MemberCount() == 1 &&
                 record.MemberBegin()->name.IsString() && record.MemberBegin()->value.IsString();
    }
    if (!accepted) {
      Push(MakeErrorEvent(kLinkedTokenUnreadable, msg::kManagerCannotReadLinkedHbrAccessToken, kNotAvailable), true,
           false, true);
      continue;
    }
    const auto& member = *record.MemberBegin();
    std::string name(member.name.GetString(), member.name.GetStringLength());
    std::string value(member.value.GetString(), member.value.GetStringLength());
    if (links.count(name) != 0) VTOTv3::Log(msg::kManagerDuplicateLinkedHbrAccessTokenHbrIdMay, 3);
    links[std::move(name)] = std::move(value);
  }
  if (status.code != kReaderNoData) VTOTv3::Log(status.message, 2);
  reader.Close();
  return links;
}

std::string EventStore::ResolveTemporaryToken(const std::string& temporaryToken, const LinkedTokenMap& links,
                                              const std::string& eventUuid) {
  const auto found = links.find(temporaryToken);
  if (found == links.end()) {
    VTOTv3::Log(msg::kManagerCannotDetermineHbrAccessToken + eventUuid, 3);
    return kNotAvailable;
  }
  const std::size_t prefix = sizeof(kTemporaryTokenPrefix) - 1;
  const std::string bare = temporaryToken.size() > prefix ? temporaryToken.substr(prefix) : std::string();
  VTOTv3::Log(msg::kManagerReplacingTemporaryHbrAccessToken + VTOTv3::MaskSecret(bare) + " # event UUID: " + eventUuid,
              1);
  return found->second;
}

bool EventStore::HoldBackOrResolve(const std::shared_ptr<Event>& event, const std::string& currentTemporaryToken,
                                   const LinkedTokenMap& links) {
  const std::string token = event->GetTokenParameter();
  if (token.find(kTemporaryTokenPrefix) == std::string::npos) return false;
  if (!currentTemporaryToken.empty() && token == currentTemporaryToken) {
    VTOTv3::Log(msg::kManagerPushingBackEventBecauseOfTemporary + event->GetUUID(), 1);
    Push(event, false, false, true);
    return true;
  }
  event->SetStringParameter(kFatKey, ResolveTemporaryToken(token, links, event->GetUUID()));
  return false;
}

TokenRecord EventStore::LoadCachedToken() {
  TokenRecord record;
  record.path = fatPath;
  std::vector<std::uint8_t> payload;
  const StreamStatus status = FileIO::ReadStateRecord(fatPath, payload);
  if (status.code == kReaderNoData) return record;
  if (status.Ok()) {
    std::string stored(payload.begin(), payload.end());
    std::string token;
    if (CipherOf(manager).Decrypt(stored, token)) {
      record.loaded = true;
      record.token = std::move(token);
      record.stored = std::move(stored);
      return record;
    }
  } else {
    VTOTv3::Log(status.message, 2);
  }
  Push(MakeErrorEvent(kCachedTokenUnreadable, msg::kManagerCannotReadCachedHbrAccessToken, kNotAvailable), true, false,
       true);
  RemoveIfExists(fatPath);
  return record;
}

void EventStore::ClearTokensIfRefused(bool refused) {
  if (!refused) {
    tokensCleared = false;
    return;
  }
  if (tokensCleared) return;
  VTOTv3::Log(msg::kManagerUserBannedInHarborClearedHbrAccess, 1);
  RemoveIfExists(fatCache.path);
  RemoveIfExists(tfatCache.path);
  fatCache = TokenRecord{false, {}, {}, fatCache.path};
  tfatCache = TokenRecord{false, {}, {}, tfatCache.path};
  tokensCleared = true;
}

std::string EventStore::GetTokenForEvents() {
  const bool refused = manager != nullptr && manager->nyraManager != nullptr && manager->nyraManager->tokenRefused;
  ClearTokensIfRefused(refused);
  if (refused) return kNotAvailable;
  if (!fatCache.loaded) fatCache = LoadCachedToken();
  if (fatCache.loaded) return fatCache.stored;
  if (!tfatCache.loaded) {
    const TemporaryTokenResult read = ReadTemporaryToken(tfatPath);
    tfatCache = TokenRecord{read.found, read.token, {}, read.path};
  }
  if (tfatCache.loaded) return tfatCache.token;

  const std::string uuid = Uuid::Generate();
  const std::string temporary = kTemporaryTokenPrefix + uuid;
  VTOTv3::LogSecret(msg::kManagerGeneratedTemporaryHbrAccessToken, uuid, 1);
  const std::vector<std::uint8_t> payload(temporary.begin(), temporary.end());
  const StreamStatus status = FileIO::ReplaceStateRecord(tfatCache.path, payload);
  if (status.Ok()) {
    tfatCache.token = temporary;
    tfatCache.stored.clear();
    tfatCache.loaded = true;
    return temporary;
  }
  VTOTv3::Log(status.message, 2);
  RemoveIfExists(tfatCache.path);
  Push(MakeErrorEvent(kTemporaryTokenUnwritable, msg::kManagerCannotWriteTemporaryHbrAccessToken, kNotAvailable), true,
       false, true);
  return kNotAvailable;
}

std::string EventStore::TokenAccountPart(const std::string& token) {
  const std::size_t comma = token.find(',');
  if (comma != std::string::npos) return token.substr(0, comma);
  Push(MakeErrorEvent(kTokenUnparsable, msg::kManagerUnableToParseHbrAccessToken, kNotAvailable), true, false, true);
  return std::string();
}

void EventStore::OnNewToken(const std::string& token) {
  if (!fatCache.loaded) fatCache = LoadCachedToken();
  bool keep = false;
  if (fatCache.token.empty() && token.empty()) {
    keep = true;
  } else if (!fatCache.token.empty() && !token.empty()) {
    const std::string cached = TokenAccountPart(fatCache.token);
    const std::string fresh = TokenAccountPart(token);
    keep = !cached.empty() && cached == fresh;
  }
  if (keep) return;

  // The new record replaces the old one whole: a kill in between leaves one of the two tokens.
  fatCache = TokenRecord{false, {}, {}, fatPath};
  std::string enciphered;
  bool cached = false;
  if (!CipherOf(manager).Encrypt(token, enciphered)) {
    RemoveIfExists(fatPath);
  } else {
    const std::vector<std::uint8_t> payload(enciphered.begin(), enciphered.end());
    const StreamStatus status = FileIO::ReplaceStateRecord(fatPath, payload);
    if (status.Ok()) {
      VTOTv3::Log(msg::kManagerUpdatedCachedHbrAccessToken, 1);
      fatCache = TokenRecord{true, token, enciphered, fatPath};
      cached = true;
    } else {
      VTOTv3::Log(status.message, 2);
      RemoveIfExists(fatPath);
    }
  }
  if (!cached) {
    Push(MakeErrorEvent(kCachedTokenUnwritable, msg::kManagerCannotCacheHbrAccessTokenOn, kNotAvailable), true, false,
         true);
  }

  if (!tfatCache.loaded) {
    const TemporaryTokenResult read = ReadTemporaryToken(tfatPath);
    tfatCache = TokenRecord{read.found, read.token, {}, read.path};
  }
  if (!fatCache.loaded || !tfatCache.loaded) return;

  JsonValue link(rapidjson::kObjectType);
  JsonValue name(tfatCache.token.c_str(), static_cast<rapidjson::SizeType>(tfatCache.token.size()), JsonAllocator());
  JsonValue value(fatCache.stored.c_str(), static_cast<rapidjson::SizeType>(fatCache.stored.size()), JsonAllocator());
  link.AddMember(name, value, JsonAllocator());
  std::vector<std::uint8_t> record;
  WriteCompactJson(link, record);
  StreamStatus status;
  {
    std::lock_guard<std::mutex> linked(linkedFileLock);
    StreamWriter writer(linkedPath);
    status = writer.Open() ? writer.Write(record) : writer.CheckState();
    writer.Close();
  }
  if (!status.Ok()) {
    VTOTv3::Log(status.message, 2);
    Push(MakeErrorEvent(kLinkedTokenUnwritable, msg::kManagerCannotWriteLinkedHbrAccessToken, kNotAvailable), true,
         false, true);
    return;
  }
  if (!RemoveIfExists(tfatPath)) {
    Push(MakeErrorEvent(kTemporaryTokenUnwritable, msg::kManagerCannotWriteTemporaryHbrAccessToken, kNotAvailable),
         true, false, true);
    return;
  }
  const std::size_t prefix = sizeof(kTemporaryTokenPrefix) - 1;
  VTOTv3::LogSecret(msg::kManagerLinkedTemporaryHbrAccessToken,
                    tfatCache.token.size() > prefix ? tfatCache.token.substr(prefix) : std::string(), 1);
  RemoveIfExists(tfatCache.path);
  tfatCache = TokenRecord{false, {}, {}, tfatCache.path};
}

void EventStore::OnLinkingStarted() {
  VTOTv3::Log(msg::kManagerHbrAccessTokenLinkingInitiatedCleared, 1);
  RemoveIfExists(fatCache.path);
  RemoveIfExists(tfatCache.path);
  fatCache = TokenRecord{false, {}, {}, fatCache.path};
  tfatCache = TokenRecord{false, {}, {}, tfatCache.path};
}

}  // namespace vtotv3
