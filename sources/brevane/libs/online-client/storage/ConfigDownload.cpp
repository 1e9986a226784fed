// The config store's download: the chain of configurations from the one in force on, each stored
// under its expiry time.
#include <json/value.h>

#include <iterator>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTime.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/storage/ConfigStore.h"
#include "vtwebtools/Json.h"

namespace {

// A configuration's successor is asked for this long after the configuration expires.
constexpr std::int64_t kNextConfigDelay = 150;

// The entry at a zero-based position of the list (key order), or null.
const std::pair<const std::int64_t, StoredConfigFile>* EntryAt(const std::map<std::int64_t, StoredConfigFile>& list,
                                                               std::size_t position) {
  if (position >= list.size()) return nullptr;
  return &*std::next(list.begin(), static_cast<std::ptrdiff_t>(position));
}

}  // namespace

std::int32_t ConfigStore::DownloadConfig(std::int32_t count, DownloadResultConsumer consumer, bool async,
                                         const NyraCallback& callback, void* userData) {
  if (async) {
    Json::Value params(Json::objectValue);
    params["number"] = count;
    return QueueTask(NyraOpCodes::kDownloadConfig, std::move(params),
                     std::make_shared<DownloadResultConsumer>(std::move(consumer)), &NyraTask::slot1, callback,
                     userData);
  }

  std::lock_guard<std::mutex> oneAtATime(downloadLock_);
  downloadResultConsumer_ = std::move(consumer);
  downloadFinished.store(false);
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    EnsureLoaded();
  }
  std::int32_t code = PurgeExpiredFiles();
  DownloadStatus status;
  for (std::int32_t step = 0; step < count; ++step) {
    const auto position = static_cast<std::size_t>(step);
    const std::map<std::int64_t, StoredConfigFile> list = GetStoredFiles();
    const auto* stored = EntryAt(list, position);
    const std::string etag = stored ? stored->second.etag : std::string();
    std::vector<NyraResponse> answer;
    if (step == 0) {
      code = GetConfig(accountType, etag, &answer, "myprofile", "default", "", "", false, NyraCallback(), nullptr);
    } else {
      // The anchor is the configuration the asked one follows. Without one (or with a key no
      // expiry text gives) there is no time to ask for: the step keeps the code before it.
      const auto* anchor = EntryAt(list, position - 1);
      if (!anchor || anchor->first == 0) continue;
      if (anchor->first == kNoExpiry) {
        code = NyraResult::kConfigChainEnd;
        break;
      }
      std::string time;
      NyraUtils::FormatUtcTime(anchor->first + kNextConfigDelay, time);
      code = time.empty() ? NyraResult::kNoTime
                          : GetConfig(accountType, etag, &answer, "", "", "", time, false, NyraCallback(), nullptr);
    }

    if (code == NyraResult::kNotModified) {
      if (step == 0) downloadFinished.store(true);
      status.upToDate = true;
      status.newConfig = false;
      continue;
    }
    if (code != 0) {
      // Only the configuration in force decides the download; a later one that cannot be had
      // leaves the chain as it is.
      if (step != 0) continue;
      status.failed = true;
      status.upToDate = false;
      status.newConfig = false;
      status.errorCode = code;
      status.message += "Failed to download config, error: " + std::to_string(code) + " \n";
      downloadFinished.store(true);
      break;
    }

    // A changed configuration replaces the chain from here on.
    if (!etag.empty()) TrimStoredFiles(position);
    code = StoreDownloaded(answer, GetLastEtag());
    if (code == 0) {
      status.upToDate = true;
      if (step == 0) {
        downloadFinished.store(true);
        status.newConfig = true;
      }
    } else {
      status.failed = true;
      status.upToDate = false;
      status.newConfig = false;
      status.errorCode = code;
      status.message += "Config not stored";
    }
  }
  if (downloadResultConsumer_) downloadResultConsumer_(status);
  return code;
}

std::int32_t ConfigStore::QueueTask(std::int32_t opCode, Json::Value params, std::shared_ptr<void> object,
                                    void* NyraTask::*slot, const NyraCallback& callback, void* userData) {
  auto task = std::make_unique<NyraTask>();
  task->opCode = opCode;
  task->params = std::move(params);
  (*task).*slot = object.get();
  task->slotObject = std::move(object);
  task->callback = callback;
  task->userData = userData;
  return ThreadManager::GetInstance()->PushTask(std::move(task));
}

std::int32_t ConfigStore::StoreDownloaded(const std::vector<NyraResponse>& answer, const std::string& etag) {
  if (answer.empty()) return NyraResult::kBadAnswer;
  const Json::Value& record = answer.front().value;
  if (!record.isObject() || !record.isMember("expiry")) return NyraResult::kMissingMember;
  const Json::Value& expiry = record["expiry"];
  if (!expiry.isString() && !expiry.isNull()) return NyraResult::kMissingMember;
  std::vector<std::uint8_t> blob;
  if (const std::int32_t code = EncryptBlob(vtwebtools::JsonWriter::StyledText(record), blob); code != 0) return code;
  if (!saveToFiles) return 0;
  const std::string expiryText = expiry.isString() ? expiry.asString() : std::string();
  const std::int64_t key = expiryText.empty() ? kNoExpiry : ParseUtcTime(expiryText);
  const std::string name = "config" + std::to_string(key);
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    if (!storedFiles_.emplace(key, StoredConfigFile{name, etag, 0, 0.0}).second) return 0;
    SaveLocked();
  }
  return WriteFile(blob, name);
}
