/*
 * Runs three kinds of request against the ConfigStore along the same path: Execute sends the call,
 * the store's status callback writes a record shared by the tasks of that status type, and
 * OnFinished copies the record out. The status callbacks capture nothing, so a report does not
 * reach into a task object. The owner's output record, when not null, has to live until OnFinished
 * has run.
 */
#include "Online/Tasks/Impl/ConfigTasks.h"

#include <memory>
#include <mutex>
#include <utility>

#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"
#include "text/LocalizationManager.h"

namespace {
// The store may report on its own thread: each record is written and read under its lock.
template <class Record>
struct SharedRecord {
  std::mutex lock;
  Record value;
  void Store(const Record& record) {
    std::lock_guard<std::mutex> guard(lock);
    value = record;
  }
  void CopyTo(Record* out) {
    if (!out) return;
    std::lock_guard<std::mutex> guard(lock);
    *out = value;
  }
};
template <class Record>
SharedRecord<Record>& RecordOf() {
  // Allocated once and never deleted, so a report from the store's thread late in the process
  // still finds a live lock and record. There is one per status type, holding just the latest
  // report.
  static SharedRecord<Record>* record = new SharedRecord<Record>();
  return *record;
}

// Gives empty bytes for an empty name, an absent file and a stream that does not open; after a
// short read the vector is cut to the bytes received.
std::vector<std::uint8_t> ReadWhole(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  if (name.empty()) return bytes;
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  const kiv::String file(name.c_str());
  if (!streams.Exists(file)) return bytes;
  std::unique_ptr<kiv::IStream> stream = streams.CreateStream(file);
  if (!stream || (!stream->IsOpen() && !stream->Open())) return bytes;
  bytes.resize(stream->GetSize());
  const std::uint32_t read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  bytes.resize(read);
  stream->Close();
  return bytes;
}
}  // namespace

TaskInitializeCRM::TaskInitializeCRM(const std::string& defaultConfigFile, CrmListenerRegistry::CrmListener listener,
                                     InitStatus* output)
    : NyraRequestTask("InitializeCRM", 20), output_(output) {
  params_.accountType = 20;
  params_.language.clear();
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    params_.language = std::string(texts->CurrentLocale().Normalized().ShortCode().View());
  // The file is read here, in the constructor; Execute only passes the finished parameters on.
  params_.defaultConfig = ReadWhole(defaultConfigFile);
  params_.crmListener = listener;
}

void TaskInitializeCRM::Execute() {
  Send([this](Nyra& client) {
    ConfigStore* store = client.GetServices().Get<ConfigStore>();
    // Without a store Send gets kNoOperation and no status is recorded.
    if (!store) return static_cast<std::int32_t>(NyraResult::kNoOperation);
    return store->Initialize(
        params_, [](const InitStatus& status) { RecordOf<InitStatus>().Store(status); }, true, ResultCallback(), this);
  });
}

void TaskInitializeCRM::OnFinished() { RecordOf<InitStatus>().CopyTo(output_); }

TaskRefreshConfigs::TaskRefreshConfigs(DownloadStatus* output)
    : NyraRequestTask("RefreshConfigs", 20), output_(output) {}

void TaskRefreshConfigs::Execute() {
  Send([this](Nyra& client) {
    ConfigStore* store = client.GetServices().Get<ConfigStore>();
    if (!store) return static_cast<std::int32_t>(NyraResult::kNoOperation);
    const std::int32_t stored = store->GetStoredConfigCount();
    // The count passed is at least 1: a stored count of 0 or 1 gives 1, and 3 gives 3.
    return store->DownloadConfig(
        stored >= 2 ? stored : 1, [](const DownloadStatus& status) { RecordOf<DownloadStatus>().Store(status); }, true,
        ResultCallback(), this);
  });
}

void TaskRefreshConfigs::OnFinished() { RecordOf<DownloadStatus>().CopyTo(output_); }

TaskDispatchConfig::TaskDispatchConfig(std::int32_t mode, RefreshStatus* output)
    : NyraRequestTask("DispatchConfig", 20), mode_(mode), output_(output) {}

void TaskDispatchConfig::Execute() {
  Send([this](Nyra& client) {
    ConfigStore* store = client.GetServices().Get<ConfigStore>();
    if (!store) return static_cast<std::int32_t>(NyraResult::kNoOperation);
    const auto keep = [](const RefreshStatus& status) { RecordOf<RefreshStatus>().Store(status); };
    // Both calls report through the same record, so the owner reads the outcome alike in either
    // mode.
    if (mode_ == 0) return store->RefreshFromCachedConfig(keep, true, ResultCallback(), this);
    return store->RefreshOfflineItemsFromCache(keep, true, ResultCallback(), this);
  });
}

void TaskDispatchConfig::OnFinished() { RecordOf<RefreshStatus>().CopyTo(output_); }
