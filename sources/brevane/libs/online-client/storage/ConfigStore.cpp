#include "online-client/storage/ConfigStore.h"

#include <json/json.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "online-client/core/NyraContext.h"
#include "core/Log.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTime.h"
#include "online-client/identity/NyraDeviceId.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

constexpr std::size_t kDigestSize = 32;
constexpr std::size_t kHeaderSize = 4;
constexpr const char* kTemporarySuffix = ".tmp";

// The client's file system, with the client kept alive while it is used; code 811 when the client
// is gone, otherwise file system may be null (no platform layer).
struct FileAccess {
  std::shared_ptr<NyraContext> client;
  std::shared_ptr<PlatformLayer> platform;
  PlatformFileSystem* files = nullptr;
};

bool Reach(const std::weak_ptr<NyraContext>& weak, FileAccess& access) {
  access.client = weak.lock();
  if (!access.client) return false;
  access.platform = access.client->GetPlatform().lock();
  if (access.platform) access.files = access.platform->fileSystem.get();
  return true;
}

bool WriteAll(std::FILE* file, const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Writes the bytes under a temporary name and renames it over the name, so a reader never sees a
// half-written file and a failed write leaves the old one. 0, or the given failure codes.
std::int32_t ReplaceFile(PlatformFileSystem& files, const std::string& name, const std::vector<std::uint8_t>& bytes,
                         std::int32_t openFailed, std::int32_t writeFailed) {
  const std::string temporary = name + kTemporarySuffix;
  std::FILE* file = files.Open(temporary, "wb");
  if (!file) return openFailed;
  const bool written = WriteAll(file, bytes) && std::fflush(file) == 0;
  const bool closed = files.Close(file) == 0;
  if (!written || !closed || files.Rename(temporary, name) != 0) {
    files.Remove(temporary);
    return writeFailed;
  }
  return 0;
}

// Reads the whole named file: 0; open_failed when it cannot be opened or sized; short_read when it
// is empty or shorter than its size.
std::int32_t ReadWhole(PlatformFileSystem& files, const std::string& name, std::vector<std::uint8_t>& out,
                       std::int32_t openFailed, std::int32_t shortRead) {
  std::FILE* file = files.Open(name, "rb");
  if (!file) return openFailed;
  std::int64_t size = 0;
  if (files.GetFileSize(name, size) != 0) {
    files.Close(file);
    return openFailed;
  }
  if (size <= 0) {
    files.Close(file);
    return shortRead;
  }
  out.assign(static_cast<std::size_t>(size), 0);
  const std::size_t read = std::fread(out.data(), 1, out.size(), file);
  files.Close(file);
  return read == out.size() ? 0 : shortRead;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal 64-bit integer with an optional leading sign and nothing else.
bool ParseKey(const std::string& text, std::int64_t& key) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (!AllDigits(digits)) return false;
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), key);
  return error == std::errc() && end == text.data() + text.size();
}

// A number of the list file: booleans count as 0 or 1, other kinds as 0.
double NumberOf(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1.0 : 0.0;
  if (value.isNumeric()) return value.asDouble();
  return 0.0;
}

std::uint32_t UnsignedOf(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1u : 0u;
  if (value.isUInt()) return value.asUInt();
  if (value.isNumeric()) {
    const double number = value.asDouble();
    if (number >= 0.0 && number <= 4294967295.0) return static_cast<std::uint32_t>(number);
  }
  return 0;
}

std::string TextOf(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to the date (proleptic Gregorian).
std::int64_t DaysFromEpoch(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = year / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

ConfigStore::ConfigStore(std::weak_ptr<NyraContext> clientHandle) : Nyra_Domra(std::move(clientHandle)) {}

ConfigStore::~ConfigStore() = default;

std::int32_t ConfigStore::EncryptBlob(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.size() > 0xFFFFFFFFu - kHeaderSize - kDigestSize) return NyraResult::kConfigNotEnciphered;
  const std::size_t plain = text.size() + kHeaderSize + kDigestSize;
  const std::size_t block = static_cast<std::size_t>(vtwebtools::Codec::GetEncryptedXXTEASize(plain));
  std::vector<std::uint8_t> buffer(block, 0);
  const auto n = static_cast<std::uint32_t>(text.size());
  for (std::size_t b = 0; b < kHeaderSize; ++b) buffer[b] = static_cast<std::uint8_t>(n >> (8 * b));
  if (!text.empty()) std::memcpy(buffer.data() + kHeaderSize, text.data(), text.size());
  if (!vtwebtools::Codec::GenerateMD5Hex(buffer.data(), kHeaderSize + text.size(),
                                         reinterpret_cast<char*>(buffer.data() + kHeaderSize + text.size())))
    return NyraResult::kConfigNotEnciphered;
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  out.assign(block, 0);
  if (!vtwebtools::Codec::EncryptXXTEA(buffer.data(), plain, out.data(), out.size(), key))
    return NyraResult::kConfigNotEnciphered;
  return 0;
}

std::int32_t ConfigStore::DecryptBlob(const std::uint8_t* first, const std::uint8_t* end, std::string& out) {
  if (!first || !end || end < first) return NyraResult::kConfigNotDeciphered;
  const auto count = static_cast<std::size_t>(end - first);
  if (count == 0 || count % 4 != 0) return NyraResult::kConfigNotDeciphered;
  std::vector<std::uint8_t> plain(count, 0);
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  if (!vtwebtools::Codec::DecryptXXTEA(first, count, plain.data(), plain.size(), key))
    return NyraResult::kConfigNotDeciphered;
  std::uint32_t n = 0;
  for (std::size_t b = 0; b < kHeaderSize; ++b) n |= static_cast<std::uint32_t>(plain[b]) << (8 * b);
  // The length is checked in 64 bits, before anything is copied, so no claimed size can wrap.
  if (std::uint64_t{kHeaderSize} + n + kDigestSize > count) return NyraResult::kConfigNotDeciphered;
  char digest[kDigestSize];
  if (!vtwebtools::Codec::GenerateMD5Hex(plain.data(), kHeaderSize + n, digest))
    return NyraResult::kConfigDigestMismatch;
  if (std::memcmp(digest, plain.data() + kHeaderSize + n, kDigestSize) != 0) return NyraResult::kConfigDigestMismatch;
  out.assign(reinterpret_cast<const char*>(plain.data() + kHeaderSize), n);
  return 0;
}

std::int64_t ConfigStore::ParseUtcTime(std::string_view text) {
  if (text.size() != 20) return kNoExpiry;
  auto field = [&](std::size_t at, std::size_t width, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour) || !field(14, 2, minute) ||
      !field(17, 2, second))
    return kNoExpiry;
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1970 || year > 2038 || month < 1 || month > 12 || day < 1) return kNoExpiry;
  const int monthDays = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > monthDays || hour >= 24 || minute >= 60 || second >= 60) return kNoExpiry;
  return DaysFromEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

bool ConfigStore::IsConfigFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "config";
  return name.size() > kPrefix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
         AllDigits(name.substr(kPrefix.size()));
}

std::int32_t ConfigStore::WriteFile(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  FileAccess access;
  if (!Reach(client, access)) return NyraResult::kClientGone;
  if (!access.files) return NyraResult::kConfigFileNoFiles;
  if (name != kFilesConfigName && !IsConfigFileName(name)) {
    KIV_LOG(kiv::kLogWarning, "[ConfigStore] refused to write the file \"%s\"", name.c_str());
    return NyraResult::kConfigFileNotWritten;
  }
  return ReplaceFile(*access.files, name, bytes, NyraResult::kConfigFileNotWritten, NyraResult::kConfigFileNotWritten);
}

std::int32_t ConfigStore::SaveFilesConfig() {
  std::lock_guard<std::mutex> lock(filesLock_);
  return SaveLocked();
}

std::int32_t ConfigStore::SaveLocked() {
  if (storedFiles_.empty()) return NyraResult::kNoStoredConfig;
  Json::Value root(Json::arrayValue);
  for (const auto& [key, entry] : storedFiles_) {
    Json::Value item(Json::objectValue);
    item["key"] = std::to_string(static_cast<std::uint64_t>(key));
    item["fileName"] = entry.fileName;
    item["etag"] = entry.etag;
    item["UTC"] = Json::Value(static_cast<Json::UInt>(entry.UTC));
    item["monotonic"] = Json::Value(entry.monotonic);
    root.append(item);
  }
  const std::string text = vtwebtools::JsonWriter::StyledText(root);
  FileAccess access;
  if (!Reach(client, access)) return NyraResult::kClientGone;
  if (!access.files) return NyraResult::kConfigNoFiles;
  std::vector<std::uint8_t> blob;
  if (const std::int32_t code = EncryptBlob(text, blob); code != 0) return code;
  return ReplaceFile(*access.files, kFilesConfigName, blob, NyraResult::kNoStoredConfig,
                     NyraResult::kConfigListNotWritten);
}

std::int32_t ConfigStore::LoadFilesConfig() {
  std::lock_guard<std::mutex> lock(filesLock_);
  return LoadLocked();
}

std::int32_t ConfigStore::LoadLocked() {
  FileAccess access;
  if (!Reach(client, access)) return NyraResult::kClientGone;
  if (!access.files) return NyraResult::kConfigFileNoFiles;
  std::vector<std::uint8_t> bytes;
  if (const std::int32_t code = ReadWhole(*access.files, kFilesConfigName, bytes, NyraResult::kConfigListNotOpened,
                                          NyraResult::kConfigListEmpty);
      code != 0)
    return code;
  std::string text;
  if (DecryptBlob(bytes.data(), bytes.data() + bytes.size(), text) != 0) return NyraResult::kConfigListNotDeciphered;
  return ParseFilesConfig(text, storedFiles_);
}

std::int32_t ConfigStore::ParseFilesConfig(std::string_view text, std::map<std::int64_t, StoredConfigFile>& into) {
  Json::Value root;
  if (vtwebtools::JsonReader::Parse(root, text) != 0) return NyraResult::kConfigListNotJson;
  if (!root.isArray() && !root.isObject()) return 0;
  for (const Json::Value& item : root) {
    if (!item.isObject()) {
      KIV_LOG(kiv::kLogWarning, "[ConfigStore] dropped a stored-config entry that is not an object");
      continue;
    }
    std::int64_t key = 0;
    StoredConfigFile entry;
    entry.fileName = TextOf(item["fileName"]);
    entry.etag = TextOf(item["etag"]);
    entry.UTC = UnsignedOf(item["UTC"]);
    entry.monotonic = NumberOf(item["monotonic"]);
    // The list names the files the store opens and removes: only its own names get through.
    if (!ParseKey(TextOf(item["key"]), key) || !IsConfigFileName(entry.fileName)) {
      KIV_LOG(kiv::kLogWarning, "[ConfigStore] dropped a stored-config entry with key \"%s\" and file \"%s\"",
              TextOf(item["key"]).c_str(), entry.fileName.c_str());
      continue;
    }
    into.emplace(key, std::move(entry));
  }
  return 0;
}

std::int32_t ConfigStore::PurgeExpiredFiles() {
  std::lock_guard<std::mutex> lock(filesLock_);
  FileAccess access;
  if (!Reach(client, access)) return NyraResult::kClientGone;
  if (!access.files) return NyraResult::kConfigNoFiles;
  const std::int64_t now = Now();
  for (auto it = storedFiles_.begin(); it != storedFiles_.end() && storedFiles_.size() > 1;) {
    if (it->first >= now) break;  // keys ascend: the rest are in force later
    access.files->Remove(it->second.fileName);
    it = storedFiles_.erase(it);
  }
  SaveLocked();
  return 0;
}

std::int32_t ConfigStore::TrimStoredFiles(std::size_t position) {
  std::lock_guard<std::mutex> lock(filesLock_);
  FileAccess access;
  Reach(client, access);
  if (position < storedFiles_.size()) {
    auto it = std::next(storedFiles_.begin(), static_cast<std::ptrdiff_t>(position));
    while (it != storedFiles_.end()) {
      if (access.files) access.files->Remove(it->second.fileName);
      it = storedFiles_.erase(it);
    }
  }
  return SaveLocked();
}

std::int32_t ConfigStore::ReadCachedConfig(std::string& out) {
  FileAccess access;
  if (!Reach(client, access)) return NyraResult::kClientGone;
  if (!access.files) return NyraResult::kConfigNoFiles;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    if (storedFiles_.empty()) return NyraResult::kNoStoredConfig;
    name = storedFiles_.begin()->second.fileName;
  }
  std::vector<std::uint8_t> bytes;
  if (const std::int32_t code =
          ReadWhole(*access.files, name, bytes, NyraResult::kNoStoredConfig, NyraResult::kConfigFileEmpty);
      code != 0)
    return code;
  return DecryptBlob(bytes.data(), bytes.data() + bytes.size(), out);
}

bool ConfigStore::EnsureLoaded() {
  if (filesLoaded_) return true;
  if (LoadLocked() != 0) return false;
  filesLoaded_ = true;
  return true;
}

std::int32_t ConfigStore::GetStoredConfigCount() {
  if (!downloadFinished.load()) return NyraResult::kConfigDownloadRunning;
  std::lock_guard<std::mutex> lock(filesLock_);
  if (!EnsureLoaded()) return 0;
  return static_cast<std::int32_t>(storedFiles_.size());
}

std::int32_t ConfigStore::GetConfigTime(std::string& out) {
  if (!downloadFinished.load()) return NyraResult::kConfigDownloadRunning;
  std::int64_t key = 0;
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    if (!EnsureLoaded() || storedFiles_.empty()) return NyraResult::kNoStoredConfig;
    key = storedFiles_.begin()->first;
  }
  std::string text;
  NyraUtils::FormatUtcTime(key, text);
  if (text.empty()) return NyraResult::kNoTime;
  out = text;
  return 0;
}

void ConfigStore::SetOfflineStoreCallback(Consumer consumer) {
  std::lock_guard<std::mutex> lock(settingsLock_);
  catalogueInitConsumer_ = std::move(consumer);
}

void ConfigStore::SetIapCallback(Consumer consumer) {
  std::lock_guard<std::mutex> lock(settingsLock_);
  catalogueRefreshConsumer_ = std::move(consumer);
}

void ConfigStore::RemoveAllStoredFiles() {
  TrimStoredFiles(0);
  // Saving an empty list keeps the old list file; left there, it would bring the removed
  // configurations back (without their files) at the next start.
  FileAccess access;
  if (Reach(client, access) && access.files) access.files->Remove(kFilesConfigName);
}

void ConfigStore::PutStoredFile(std::int64_t key, const StoredConfigFile& entry) {
  std::lock_guard<std::mutex> lock(filesLock_);
  storedFiles_[key] = entry;
}

std::map<std::int64_t, StoredConfigFile> ConfigStore::GetStoredFiles() {
  std::lock_guard<std::mutex> lock(filesLock_);
  return storedFiles_;
}

void ConfigStore::SetTimeSource(std::function<std::int64_t()> now) { timeSource_ = std::move(now); }

std::int64_t ConfigStore::Now() {
  if (timeSource_) return timeSource_();
  return static_cast<std::int64_t>(std::time(nullptr));
}
