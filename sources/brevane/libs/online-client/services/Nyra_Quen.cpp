#include "online-client/services/Nyra_Quen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/identity/NyraPlatform.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Quen.h"
#include "platform/PlatformLayer.h"
#include "sdkutils/Uuid.h"
#include "sdkutils/Xxtea.h"
#include "vtwebtools/Json.h"

namespace {

constexpr char kDataSuffix[] = ".data";
constexpr char kEtagSuffix[] = "_etag.data";
constexpr char kEtagVersion[] = "v1";

// ---- Parameter checks ----

bool Present(const Json::Value& params, const char* name) { return params.isMember(name) && !params[name].isNull(); }
bool IsText(const Json::Value& params, const char* name) { return Present(params, name) && params[name].isString(); }
bool AbsentOrText(const Json::Value& params, const char* name) {
  return !Present(params, name) || params[name].isString();
}
// A signed integer within 32 bits (a wider one is no offset).
bool AbsentOrInteger(const Json::Value& params, const char* name) {
  return !Present(params, name) || (NyraServiceFrontEnd::IsSignedInteger(params[name]) && params[name].isInt());
}
bool AbsentOrFlag(const Json::Value& params, const char* name) {
  return !Present(params, name) || params[name].isBool();
}
// The JSON library's unsigned kind only: a signed integer is refused.
bool IsUnsigned(const Json::Value& params, const char* name) {
  return Present(params, name) && params[name].type() == Json::uintValue && params[name].isUInt();
}

bool NameOnly(const Json::Value& params) { return params.isObject() && IsText(params, Nyra_Quen::kAssetNameKey); }
bool GetAssetWellFormed(const Json::Value& params) {
  return NameOnly(params) && AbsentOrInteger(params, "from_offset") && AbsentOrInteger(params, "to_offset");
}
bool GetAssetRangeWellFormed(const Json::Value& params) {
  return NameOnly(params) && IsText(params, "Etag") && AbsentOrInteger(params, "fromOffset") &&
         AbsentOrInteger(params, "toOffset");
}
bool DownloadToFileWellFormed(const Json::Value& params) {
  if (!GetAssetWellFormed(params) || !AbsentOrText(params, "file_name") || !AbsentOrText(params, "folder_structure"))
    return false;
  const std::string name = params[Nyra_Quen::kAssetNameKey].asString();
  if (name.empty() || !Nyra_Quen::IsSafeCacheName(name)) return false;
  for (const char* place : {"file_name", "folder_structure"}) {
    if (Present(params, place) && !Nyra_Quen::IsSafeCacheName(params[place].asString())) return false;
  }
  return true;
}
bool UploadWellFormed(const Json::Value& params) {
  return NameOnly(params) && IsText(params, "data") && AbsentOrFlag(params, "override") &&
         AbsentOrFlag(params, "only_this_client");
}
bool RuleWellFormed(const Json::Value& params) {
  return NameOnly(params) && AbsentOrFlag(params, "override_ip_geolocation");
}
bool CreateCouponsWellFormed(const Json::Value& params) {
  return params.isObject() && IsText(params, "data") && IsUnsigned(params, "length") && IsUnsigned(params, "num") &&
         (!Present(params, "uses") || IsUnsigned(params, "uses"));
}
bool CouponWellFormed(const Json::Value& params) { return params.isObject() && IsText(params, "coupon_code"); }

std::int32_t IntegerOr(const Json::Value& params, const char* name, std::int32_t fallback) {
  return Present(params, name) ? params[name].asInt() : fallback;
}
bool FlagOr(const Json::Value& params, const char* name, bool fallback) {
  return Present(params, name) ? params[name].asBool() : fallback;
}
std::string TextOr(const Json::Value& params, const char* name, const std::string& fallback) {
  return Present(params, name) ? params[name].asString() : fallback;
}

std::int32_t Finish(NyraRequest& request, std::int32_t result) {
  request.State().error = result;
  return result;
}

// A buffer the client allocated, freed on every path.
using Body = std::unique_ptr<std::uint8_t[]>;

// The body as JSON records of the asset kind: -22 without a body, -12 when it is not JSON.
std::int32_t ParseRecords(std::int32_t result, const Body& body, std::int32_t size,
                          std::vector<NyraResponse>& records) {
  if (result != 0) return result;
  return BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body.get()), static_cast<std::size_t>(size),
                                           records, Nyra_Quen::kRecordKind);
}

// A copy for the caller's destination (none for an empty body).
void HandOut(const Body& body, std::int32_t size, std::uint8_t** data, std::int32_t* dataSize) {
  if (data) {
    *data = nullptr;
    if (body && size > 0) {
      *data = new std::uint8_t[static_cast<std::size_t>(size)];
      std::memcpy(*data, body.get(), static_cast<std::size_t>(size));
    }
  }
  if (dataSize) *dataSize = body ? size : 0;
}

bool EtagKey(std::uint32_t key[4]) {
  return sdkutils::UuidToWords(kiv::PlatformConfig::Instance().onlineAssetEtagKeyText, key) == sdkutils::kUuidDone;
}

// A file written beside its place, synced, and waiting to be renamed over it: the place then holds
// the old bytes or the new ones, never a part.
struct Staged {
  std::string temporary;
  std::string path;
};

// Writes the bytes to "{path}.tmp" and syncs them: false (nothing left behind) when that fails.
bool StageFile(PlatformFileSystem& files, const PlatformPath& place, const std::string& bytes, Staged& staged) {
  if (place.root.empty() || place.fileName.empty()) return false;
  staged.path = files.BuildPath(place, true);
  if (staged.path.empty()) return false;
  staged.temporary = staged.path + ".tmp";
  const int fd = ::open(staged.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) ok = false;
    if (ok) written += static_cast<std::size_t>(step);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(staged.temporary.c_str());
  return ok;
}

// Renames the staged file over its place and syncs the folder.
bool CommitFile(const Staged& staged) {
  if (std::rename(staged.temporary.c_str(), staged.path.c_str()) != 0) {
    ::unlink(staged.temporary.c_str());
    return false;
  }
  const std::string folder = staged.path.substr(0, staged.path.find_last_of('/') + 1);
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

bool ReplaceFile(PlatformFileSystem& files, const PlatformPath& place, const std::string& bytes) {
  Staged staged;
  return StageFile(files, place, bytes, staged) && CommitFile(staged);
}

void RemoveFile(PlatformFileSystem& files, const PlatformPath& place) {
  const std::string path = files.BuildPath(place, false);
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace

Nyra_Quen::Nyra_Quen(std::weak_ptr<NyraContext> clientHandle)
    : NyraServiceFrontEnd(std::move(clientHandle), NyraServiceDirectory::kAssetIndex) {}

Nyra_Quen::~Nyra_Quen() = default;

std::shared_ptr<BaseServiceManager> Nyra_Quen::MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                 const std::string& clientId) {
  return std::make_shared<Quen>(http, host, clientId);
}

std::shared_ptr<Quen> Nyra_Quen::QuenClient() {
  // The asset index only ever holds the asset client.
  return std::static_pointer_cast<Quen>(ServiceClient());
}

std::int32_t Nyra_Quen::StartQuen() { return StartService(); }

bool Nyra_Quen::IsSafeCacheName(const std::string& text) {
  if (text.find(':') != std::string::npos || text.find('\0') != std::string::npos) return false;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("/\\", at);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(at, end - at);
    if (piece == "." || piece == "..") return false;
    at = end + 1;
  }
  return true;
}

// ---- Ops 4509, 4501 and 4502: the e-tag and the bytes ----

std::int32_t Nyra_Quen::QueryEtag(const std::string& assetName, std::string& etag) {
  NyraRequest query;
  query.State().params[Nyra_Quen::kAssetNameKey] = assetName;
  const std::int32_t result = HandleGetAssetETag(query);
  etag = query.State().text;
  return result;
}

std::int32_t Nyra_Quen::HandleGetAssetETag(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetETag, kInitialized, &NameOnly}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    const std::shared_ptr<Quen> quen = QuenClient();
    std::string etag;
    const std::int32_t result =
        quen->GetAssetETag(request.State().params[Nyra_Quen::kAssetNameKey].asString(), etag, &request);
    NyraUtils::AssignString(request, etag);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::GetAssetETag(const std::string& assetName, std::string* etag, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kGetAssetETag, NyraTaskArgs::ToTask(AssetArgs{assetName}), etag, nullptr, callback,
                     userData);
  }
  if (const std::int32_t started = StartQuen(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  std::string found;
  const std::int32_t result = QuenClient()->GetAssetETag(assetName, found, nullptr);
  if (etag) *etag = found;
  return result;
}

std::int32_t Nyra_Quen::Download(NyraRequest& request, const std::string& assetName, std::int32_t from, std::int32_t to,
                                 const std::string& etag, std::string* answerEtag) {
  if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  const std::int32_t result = QuenClient()->GetAsset(assetName, bytes, size, from, to, etag, &request, answerEtag);
  const Body body(bytes);
  NyraUtils::CopyBuffer(request, body.get(), size);
  return Finish(request, result);
}

std::int32_t Nyra_Quen::HandleGetAsset(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAsset, kInitialized, &GetAssetWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    return Download(request, params[Nyra_Quen::kAssetNameKey].asString(), IntegerOr(params, "from_offset", -1),
                    IntegerOr(params, "to_offset", -1), std::string(), nullptr);
  });
}

std::int32_t Nyra_Quen::HandleGetAssetRange(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetRange, kInitialized, &GetAssetRangeWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    return Download(request, params[Nyra_Quen::kAssetNameKey].asString(), IntegerOr(params, "fromOffset", -1),
                    IntegerOr(params, "toOffset", -1), params["Etag"].asString(), nullptr);
  });
}

std::int32_t Nyra_Quen::GetAsset(const std::string& assetName, std::uint8_t** data, std::int32_t* dataSize,
                                 std::int32_t fromOffset, std::int32_t toOffset, bool async,
                                 const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (assetName.empty()) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(NyraOpCodes::kGetAsset, NyraTaskArgs::ToTask(AssetRangeArgs{{assetName}, fromOffset, toOffset}),
                     data, dataSize, callback, userData);
  }
  if (const std::int32_t started = StartQuen(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  const std::int32_t result =
      QuenClient()->GetAsset(assetName, bytes, size, fromOffset, toOffset, std::string(), nullptr);
  const Body body(bytes);
  HandOut(body, size, data, dataSize);
  return result;
}

// ---- Op 4510: the download into the cache ----

std::int32_t Nyra_Quen::HandleDownloadAssetToFile(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kDownloadAssetToFile, kInitialized, &DownloadToFileWellFormed},
                [&](NyraContext& held) {
                  const std::shared_ptr<PlatformLayer> platform = held.GetPlatform().lock();
                  if (!platform || !platform->fileSystem) return Finish(request, NyraResult::kNoAssetCache);
                  std::lock_guard<std::mutex> oneAtATime(cacheLock_);
                  return DownloadToCache(request, *platform->fileSystem);
                });
}

std::int32_t Nyra_Quen::DownloadToCache(NyraRequest& request, PlatformFileSystem& files) {
  const Json::Value params = request.State().params;
  const std::string name = params[Nyra_Quen::kAssetNameKey].asString();
  const std::string fileName = TextOr(params, "file_name", name);
  const std::string folder = TextOr(params, "folder_structure", name);
  const std::string root = NyraPlatform::GetCachesPath();
  const PlatformPath data{root, folder, fileName + kDataSuffix};
  const PlatformPath etagFile{root, folder, fileName + kEtagSuffix};

  const auto firstDownload = [&]() {
    std::string answerEtag;
    const std::int32_t result = Download(request, name, IntegerOr(params, "from_offset", -1),
                                         IntegerOr(params, "to_offset", -1), std::string(), &answerEtag);
    if (result != 0) return result;
    std::string content;
    request.GetResponseAsString(content);
    StoreInCache(files, data, etagFile, content, answerEtag, name);
    return Finish(request, 0);
  };

  std::string cached;
  if (files.ReadFile(data, cached) != PlatformFileSystem::kFileDone) return firstDownload();
  std::string etag;
  std::string stored;
  std::string version;
  if (files.ReadFile(etagFile, stored) != PlatformFileSystem::kFileDone ||
      DecodeCachedAssetEtag(stored, etag, version) != 0) {
    // Bytes without a trusted e-tag: the service's e-tag is taken for them, and the conditional
    // read below replaces them when they are not that asset's.
    if (QueryEtag(name, etag) != 0) return firstDownload();
    ReplaceFile(files, etagFile, EncodeCachedAssetEtag(etag));
  }
  // The conditional read takes the offsets of its own names, checked as its handler would.
  if (!AbsentOrInteger(params, "fromOffset") || !AbsentOrInteger(params, "toOffset")) {
    request.SetParamsValid(false);
    return Finish(request, NyraResult::kBadParameter);
  }
  request.State().params["Etag"] = etag;
  std::string answerEtag;
  const std::int32_t result = Download(request, name, IntegerOr(params, "fromOffset", -1),
                                       IntegerOr(params, "toOffset", -1), etag, &answerEtag);
  if (result == NyraResult::kNotModified) {
    NyraUtils::AssignString(request, std::move(cached));
    return Finish(request, 0);
  }
  if (result != 0) return result;
  std::string content;
  request.GetResponseAsString(content);
  StoreInCache(files, data, etagFile, content, answerEtag, name);
  NyraUtils::AssignString(request, std::move(content));
  return Finish(request, 0);
}

void Nyra_Quen::StoreInCache(PlatformFileSystem& files, const PlatformPath& data, const PlatformPath& etagFile,
                             const std::string& content, const std::string& answerEtag, const std::string& assetName) {
  // The old e-tag must never stand beside new bytes; and bytes whose replacement failed are known
  // to be stale, so they go with it (where the folder lets nothing go, the old pair stays whole).
  Staged staged;
  if (!StageFile(files, data, content, staged)) {
    RemoveFile(files, etagFile);
    RemoveFile(files, data);
    return;
  }
  RemoveFile(files, etagFile);
  if (!CommitFile(staged)) {
    RemoveFile(files, data);
    return;
  }
  // The e-tag of the very answer that brought the bytes: one asked for later may belong to a
  // newer version of the asset.
  std::string etag = answerEtag;
  if (etag.empty() && QueryEtag(assetName, etag) != 0) return;
  const std::string encoded = EncodeCachedAssetEtag(etag);
  if (!encoded.empty()) ReplaceFile(files, etagFile, encoded);
}

std::string Nyra_Quen::EncodeCachedAssetEtag(const std::string& etag) {
  Json::Value document(Json::objectValue);
  document["etag"] = etag;
  document[NyraParameterNames::kVersion] = kEtagVersion;
  std::uint32_t key[4];
  if (!EtagKey(key)) return {};
  std::string enciphered;
  if (sdkutils::XxteaEncrypt(vtwebtools::JsonWriter::StyledText(document), enciphered, key) != sdkutils::kXxteaDone)
    return {};
  return enciphered;
}

std::int32_t Nyra_Quen::DecodeCachedAssetEtag(const std::string& bytes, std::string& etag, std::string& version) {
  std::uint32_t key[4];
  if (!EtagKey(key)) return NyraResult::kAssetCacheUnreadable;
  std::string plain;
  if (bytes.empty() || sdkutils::XxteaDecrypt(bytes, plain, key) != sdkutils::kXxteaDone)
    return NyraResult::kAssetCacheUnreadable;
  // The zero padding after the text is not part of it.
  const std::size_t end = plain.find('\0');
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, std::string_view(plain).substr(0, end)) != 0 || !document.isObject() ||
      !document.isMember("etag"))
    return NyraResult::kNoAssetCache;
  const Json::Value& found = document["etag"];
  if (!found.isString()) return NyraResult::kNoAssetCache;
  etag = found.asString();
  if (document[NyraParameterNames::kVersion].isString()) version = document[NyraParameterNames::kVersion].asString();
  return 0;
}

// ---- Op 4503: the upload ----

std::int32_t Nyra_Quen::UploadAsset(std::int32_t accountType, const std::string& assetName, const std::uint8_t* bytes,
                                    std::uint32_t dataSize, bool overrideExisting, bool onlyThisClient, bool async,
                                    const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  }
  if (assetName.empty() || (!bytes && dataSize > 0)) return NyraResult::kBadParameter;
  if (async) {
    // The queued call owns a copy: the caller's bytes may be gone by the time it runs.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes, bytes + dataSize);
    auto task = std::make_unique<NyraTask>();
    task->opCode = NyraOpCodes::kUploadAsset;
    task->params =
        NyraTaskArgs::ToTask(UploadArgs{{assetName}, accountType, dataSize, overrideExisting, onlyThisClient});
    task->slot1 = copy->data();
    task->slotObject = std::move(copy);
    task->callback = callback;
    task->userData = userData;
    return ThreadManager::GetInstance()->PushTask(std::move(task));
  }
  if (const std::int32_t authorised = Authorize(accountType, kUploadScope); authorised != 0) return authorised;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  const std::string data = dataSize > 0 ? std::string(reinterpret_cast<const char*>(bytes), dataSize) : std::string();
  const std::int32_t result =
      QuenClient()->UploadAsset(token, assetName, data, overrideExisting, onlyThisClient, nullptr);
  if (!token.empty()) ForgetRefusedToken(accountType, result);
  return result;
}

std::int32_t Nyra_Quen::HandleUploadAsset(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kUploadAsset, kInitialized, &UploadWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised = AuthorizeRequest(request, kUploadScope, token, fromStore); authorised != 0)
      return authorised;
    const Json::Value& params = request.State().params;
    const std::int32_t result = QuenClient()->UploadAsset(token, params[Nyra_Quen::kAssetNameKey].asString(),
                                                          params["data"].asString(), FlagOr(params, "override", false),
                                                          FlagOr(params, "only_this_client", true), &request);
    if (fromStore) ForgetRefusedToken(params[NyraParameterNames::kAccountType].asInt(), result);
    return Finish(request, result);
  });
}

// ---- Ops 4512, 4504 and 4505: records ----

std::int32_t Nyra_Quen::HandleGetAssetRule(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetRule, kInitialized, &RuleWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised = AuthorizeRequest(request, kUploadScope, token, fromStore); authorised != 0)
      return authorised;
    const Json::Value& params = request.State().params;
    std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    std::int32_t result =
        QuenClient()->GetAssetRule(token, params[Nyra_Quen::kAssetNameKey].asString(),
                                   FlagOr(params, "override_ip_geolocation", false), bytes, size, &request);
    const Body body(bytes);
    if (fromStore) ForgetRefusedToken(params[NyraParameterNames::kAccountType].asInt(), result);
    std::vector<NyraResponse> records;
    result = ParseRecords(result, body, size, records);
    request.SetResponses(records);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::MetadataRecords(const std::string& assetName, const char* field,
                                        std::vector<NyraResponse>& records, const NyraRequest* origin) {
  if (const std::int32_t started = StartQuen(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  const std::int32_t sent = QuenClient()->GetAssetMetadata(assetName, field, bytes, size, origin);
  const Body body(bytes);
  return ParseRecords(sent, body, size, records);
}

std::int32_t Nyra_Quen::HandleGetAssetHash(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetHash, kInitialized, &NameOnly}, [&](NyraContext&) {
    std::vector<NyraResponse> records;
    const std::int32_t result =
        MetadataRecords(request.State().params[Nyra_Quen::kAssetNameKey].asString(), "hash", records, &request);
    request.SetResponses(records);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::HandleGetAssetSize(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetSize, kInitialized, &NameOnly}, [&](NyraContext&) {
    std::vector<NyraResponse> records;
    const std::int32_t result =
        MetadataRecords(request.State().params[Nyra_Quen::kAssetNameKey].asString(), "size", records, &request);
    request.SetResponses(records);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::GetAssetHash(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (assetName.empty()) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(NyraOpCodes::kGetAssetHash, NyraTaskArgs::ToTask(AssetArgs{assetName}), nullptr, nullptr, callback,
                     userData, resultList);
  }
  std::vector<NyraResponse> records;
  const std::int32_t result = MetadataRecords(assetName, "hash", records, nullptr);
  if (resultList) resultList->insert(resultList->end(), records.begin(), records.end());
  return result;
}

std::int32_t Nyra_Quen::GetAssetSize(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (assetName.empty()) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(NyraOpCodes::kGetAssetSize, NyraTaskArgs::ToTask(AssetArgs{assetName}), nullptr, nullptr, callback,
                     userData, resultList);
  }
  std::vector<NyraResponse> records;
  const std::int32_t result = MetadataRecords(assetName, "size", records, nullptr);
  if (resultList) resultList->insert(resultList->end(), records.begin(), records.end());
  return result;
}

// ---- Op 4508: the address ----

std::int32_t Nyra_Quen::HandleGetAssetUrl(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetAssetUrl, kInitialized, &NameOnly}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::string url;
    const std::int32_t result =
        QuenClient()->GetAssetUrl(request.State().params[Nyra_Quen::kAssetNameKey].asString(), url, &request);
    NyraUtils::AssignString(request, url);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::GetAssetUrl(const std::string& assetName, std::string* url, bool async,
                                    const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (assetName.empty()) return NyraResult::kBadParameter;
  if (async) {
    return QueueTask(NyraOpCodes::kGetAssetUrl, NyraTaskArgs::ToTask(AssetArgs{assetName}), url, nullptr, callback,
                     userData);
  }
  if (const std::int32_t started = StartQuen(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  std::string found;
  const std::int32_t result = QuenClient()->GetAssetUrl(assetName, found, nullptr);
  if (url) *url = found;
  return result;
}

// ---- Ops 4506, 4507 and 4511: coupons ----

std::int32_t Nyra_Quen::HandleCreateCoupons(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kCreateCoupons, kInitialized, &CreateCouponsWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised = AuthorizeRequest(request, kUploadScope, token, fromStore); authorised != 0)
      return authorised;
    const Json::Value& params = request.State().params;
    const std::uint32_t uses = Present(params, "uses") ? params["uses"].asUInt() : 1u;
    std::string answer;
    const std::int32_t result = QuenClient()->CreateCoupons(token, params["data"].asString(), params["length"].asUInt(),
                                                            params["num"].asUInt(), uses, answer, &request);
    if (fromStore) ForgetRefusedToken(params[NyraParameterNames::kAccountType].asInt(), result);
    NyraUtils::AssignString(request, answer);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::CreateCoupons(std::int32_t accountType, const std::string& data, std::string* coupons,
                                      std::uint32_t couponLength, std::uint32_t numberOfCoupons,
                                      std::uint32_t couponUses, bool async, const NyraCallback& callback,
                                      void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  }
  if (async) {
    return QueueTask(NyraOpCodes::kCreateCoupons,
                     NyraTaskArgs::ToTask(CouponsArgs{accountType, data, couponLength, numberOfCoupons, couponUses}),
                     coupons, nullptr, callback, userData);
  }
  if (const std::int32_t authorised = Authorize(accountType, kUploadScope); authorised != 0) return authorised;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  std::string answer;
  const std::int32_t result =
      QuenClient()->CreateCoupons(token, data, couponLength, numberOfCoupons, couponUses, answer, nullptr);
  if (!token.empty()) ForgetRefusedToken(accountType, result);
  if (coupons) *coupons = answer;
  return result;
}

std::int32_t Nyra_Quen::HandleRedeemCoupon(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kRedeemCoupon, kInitialized, &CouponWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    const std::int32_t result =
        QuenClient()->RedeemCoupon(request.State().params["coupon_code"].asString(), bytes, size, &request);
    const Body body(bytes);
    NyraUtils::CopyBuffer(request, body.get(), size);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::HandleGetCoupon(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetCoupon, kInitialized, &CouponWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartQuen(); started != 0) return Finish(request, started);
    std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    const std::int32_t result =
        QuenClient()->GetCoupon(request.State().params["coupon_code"].asString(), bytes, size, &request);
    const Body body(bytes);
    NyraUtils::CopyBuffer(request, body.get(), size);
    return Finish(request, result);
  });
}

std::int32_t Nyra_Quen::RedeemCoupon(const std::string& couponCode, std::uint8_t** data, std::int32_t* dataSize,
                                     bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kRedeemCoupon, NyraTaskArgs::ToTask(CouponArgs{couponCode}), data, dataSize, callback,
                     userData);
  }
  if (const std::int32_t started = StartQuen(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  const std::int32_t result = QuenClient()->RedeemCoupon(couponCode, bytes, size, nullptr);
  const Body body(bytes);
  HandOut(body, size, data, dataSize);
  return result;
}
