#pragma once
// The client's store of downloaded remote configurations (store catalogue, CRM campaigns, the
// game's settings). Each configuration is kept in its own enciphered file in the documents folder,
// listed in "filesConfig.dat" under its expiry time, so the game can start offline with the last
// known configuration and configurations published for later dates are on the device in time.
//
// Every file here is outside bytes: a blob's length is checked against the bytes read before any
// copy and its digest before its data is used, and a list entry must name "config" plus decimal
// digits, so nothing but the store's own files is ever opened or removed. Files are written to a
// temporary name and renamed over the old one, so a writer stopped mid-save leaves the old file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTask.h"
#include "online-client/storage/CrmConfigTarget.h"
#include "online-client/services/Nyra_Domra.h"

class NyraContext;

// One stored configuration; its key (the expiry time) is the key of the list.
struct StoredConfigFile {
  std::string fileName;    // "config" followed by the key in decimal
  std::string etag;        // the entity tag the configuration service gave with it
  std::uint32_t UTC = 0;   // 0 for entries made here; a read value is carried over
  double monotonic = 0.0;  // 0 for entries made here; a read value is carried over
};

// What a download reports to its result consumer.
struct DownloadStatus {
  bool failed = false;     // a step failed in a way that is reported
  bool upToDate = false;   // the last reported step left the configuration current
  bool newConfig = false;  // the configuration in force was downloaded and stored anew
  std::int32_t errorCode = 0;
  std::string message;  // the failure texts, in order
};

// What a start-up reports to its result consumer. The message grows with every start-up and the
// flags, once set, stay set.
struct InitStatus {
  std::string message;
  bool initError = false;          // a part was left unusable
  bool offlineItemsReady = false;  // the store catalogue accepted a configuration section
  bool crmReady = false;           // the CRM manager took the configuration in force
  bool userProfileReady = false;   // the local user profile was initialised
};

// What a refresh reports to its result consumer; cleared after every report.
struct RefreshStatus {
  std::string message;
  bool refreshError = false;
  bool offlineItemsRefreshed = false;
  bool crmRefreshed = false;
};

// What the game passes to the start-up.
struct ConfigInitParams {
  std::int32_t accountType = 20;
  std::string language = "en";
  // The built-in default configuration: a blob of the store's format under the store key.
  std::vector<std::uint8_t> defaultConfig;
  // The game's listener for the CRM manager's actions (its enabled flag is not used).
  CrmConfigTarget::CrmListener crmListener;
};

// The store is the client's configuration front-end: the service's operations are the base's.
class ConfigStore : public Nyra_Domra {
 public:
  // The key of a configuration without expiry: 2038-01-01 06:00:00 UTC.
  static constexpr std::int64_t kNoExpiry = 2145938400;
  static constexpr const char* kFilesConfigName = "filesConfig.dat";

  // Takes a section of the configuration; returns a 32-bit code.
  using Consumer = std::function<std::int32_t(const std::string&)>;
  using DownloadResultConsumer = std::function<void(const DownloadStatus&)>;
  using InitResultConsumer = std::function<void(const InitStatus&)>;
  using RefreshResultConsumer = std::function<void(const RefreshStatus&)>;

  explicit ConfigStore(std::weak_ptr<NyraContext> client);
  ~ConfigStore() override;
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  // The enciphered blob of the text: 0, or -2 when enciphering fails.
  static std::int32_t EncryptBlob(std::string_view text, std::vector<std::uint8_t>& out);
  // The data of a blob: 0; -3 when it cannot be deciphered or its length field claims more than
  // the bytes hold; -4 when its digest does not match.
  static std::int32_t DecryptBlob(const std::uint8_t* first, const std::uint8_t* end, std::string& out);
  // Seconds since 1970 UTC of a "YYYY-MM-DDTHH:MM:SSZ" text (years 1970 to 2038); kNoExpiry for
  // any other text.
  static std::int64_t ParseUtcTime(std::string_view text);
  // Adds the entries of a list text to the map (see LoadFilesConfig): 0, or 241 when it is not JSON.
  static std::int32_t ParseFilesConfig(std::string_view text, std::map<std::int64_t, StoredConfigFile>& into);
  // Whether the name is one the store writes for a configuration: "config" and decimal digits.
  static bool IsConfigFileName(std::string_view name);

  // Writes the bytes to the named file, replacing it whole: 0; 240 without the platform layer;
  // 250 when the file cannot be written; 811 when the client is gone. Only "filesConfig.dat" and
  // configuration names are taken (250 for others).
  std::int32_t WriteFile(const std::vector<std::uint8_t>& bytes, const std::string& name);
  // Writes the list to "filesConfig.dat": 0; -12 for an empty list (the old file stays) or when
  // the file cannot be opened; -2 when enciphering fails; -6 when writing fails; -16 without the
  // platform layer; 811 when the client is gone.
  std::int32_t SaveFilesConfig();
  // Reads "filesConfig.dat" into the list (entries already there stay; a key read twice keeps its
  // first entry; entries with a malformed key or file name are dropped with a log line): 0; 240
  // without the platform layer; 249 when the file cannot be opened; 251 when it is empty or short;
  // 253 when the blob is damaged; 241 when its text is not JSON; 811 when the client is gone.
  std::int32_t LoadFilesConfig();
  // Drops expired configurations and their files, always keeping the last one: 0, -16, 811.
  std::int32_t PurgeExpiredFiles();
  // Drops the entries from the zero-based position on, with their files; the result of
  // SaveFilesConfig.
  std::int32_t TrimStoredFiles(std::size_t position);
  // The configuration in force (the lowest key): 0; -3, -4 for a damaged file; -5 when it is empty
  // or short; -12 for an empty list or a file that cannot be opened; -16 without the platform
  // layer; 811 when the client is gone.
  std::int32_t ReadCachedConfig(std::string& out);
  // The number of stored configurations (0 when the list cannot be loaded), or -11 while a
  // download runs.
  std::int32_t GetStoredConfigCount();
  // The expiry of the configuration in force as "%Y-%m-%d %H:%M:%SZ": 0; -11 while a download
  // runs; -12 when there is none; -5001 when it cannot be formatted.
  std::int32_t GetConfigTime(std::string& out);

  // Brings the stored configurations up to date: the one in force, then for each stored one the one
  // that follows it, count requests at most. Queued (0) with the flag; otherwise run here, and the
  // code of the last step: 0 stored; 304 unchanged; 305 the chain ends at a configuration without
  // expiry; -12 the answer held no configuration; -34 it has no usable "expiry"; -5001 the time
  // could not be formed; the service's and the file operations' codes. The status goes to the
  // consumer. One download runs at a time: one that comes while another runs waits for it to end.
  // Queued downloads run on job threads of their own, so they may take their turns, and complete,
  // in either order.
  std::int32_t DownloadConfig(std::int32_t count, DownloadResultConsumer consumer, bool async,
                              const NyraCallback& callback, void* userData);

  // The start-up: the default configuration's store-catalogue section, the stored list, the local
  // user profile of the account (a profile of another credential drops every stored configuration
  // first) with the device registered, the game's CRM listener (the previous one disabled), then
  // the configuration in force to the catalogue and the CRM manager, or the default section to the
  // catalogue. Queued (0) with the flag; the queued run takes the parameters kept from this call.
  // -22 without a consumer or a default configuration; -24 when the configuration in force is not
  // JSON (nothing reported); 811 when the client is gone; else 0 and the status reported.
  std::int32_t Initialize(const ConfigInitParams& params, InitResultConsumer consumer, bool async,
                          const NyraCallback& callback, void* userData);
  // The configuration in force to the catalogue's refresh and the CRM manager: the CRM manager's
  // code (0, -47 without one); -11 while a download runs; -12 without a stored configuration; the
  // read's code; -15 when it is not JSON; 811 when the client is gone. Queued (0) with the flag.
  std::int32_t RefreshFromCachedConfig(RefreshResultConsumer consumer, bool async, const NyraCallback& callback,
                                       void* userData);
  // The default section to the catalogue's refresh, and the CRM manager reset: the catalogue's
  // code (-47 without a consumer); 811 when the client is gone. Queued (0) with the flag.
  std::int32_t RefreshOfflineItemsFromCache(RefreshResultConsumer consumer, bool async, const NyraCallback& callback,
                                            void* userData);
  // A copy of the parameters of the last start-up (what a queued start-up runs with).
  ConfigInitParams GetInitParams();

  void SetOfflineStoreCallback(Consumer consumer);
  void SetIapCallback(Consumer consumer);

  // Adds an entry under its key, replacing one there (a download stores what it fetched this way).
  void PutStoredFile(std::int64_t key, const StoredConfigFile& entry);
  // A copy of the list.
  std::map<std::int64_t, StoredConfigFile> GetStoredFiles();
  // The current time in seconds since 1970; tests set their own. Null restores the system time.
  void SetTimeSource(std::function<std::int64_t()> now);

  std::string language;
  std::int32_t accountType = 20;
  bool saveToFiles = true;
  // False while a download runs; readers on the game thread look at it without a lock.
  std::atomic<bool> downloadFinished{true};

 private:
  // Loads the list once (under filesLock); false when it cannot be loaded.
  bool EnsureLoaded();
  // Stores the first record of a downloaded answer under its expiry with the entity tag: 0, also
  // when that expiry is stored already; -12 without a record; -34 without a usable "expiry"; the
  // codes of EncryptBlob and WriteFile.
  std::int32_t StoreDownloaded(const std::vector<NyraResponse>& answer, const std::string& etag);
  // Queues a task of the operation whose slot points to the object, which the task owns.
  static std::int32_t QueueTask(std::int32_t opCode, Json::Value params, std::shared_ptr<void> object,
                                void* NyraTask::*slot, const NyraCallback& callback, void* userData);
  // Start-up steps and the consumers' calls (-47 for a missing consumer or CRM manager).
  void StartUserProfile(NyraContext& held, std::int32_t type);
  void RemoveAllStoredFiles();
  void SubscribeCrmListener(const CrmConfigTarget::CrmListener& listener);
  std::int32_t InitCatalogue(const std::string& section);
  std::int32_t RefreshCatalogue(const std::string& section);
  std::int32_t ApplyToCrm(const Json::Value& configuration);
  // Hands the refresh status to its consumer, then clears it.
  void ReportRefresh();
  std::int32_t SaveLocked();
  std::int32_t LoadLocked();
  std::int64_t Now();

  // Guards the list and its loading: every access to storedFiles takes it.
  std::mutex filesLock_;
  std::map<std::int64_t, StoredConfigFile> storedFiles_;
  bool filesLoaded_ = false;
  // Held for the whole of a download, so two never run at once.
  std::mutex downloadLock_;
  DownloadResultConsumer downloadResultConsumer_;
  InitResultConsumer initResultConsumer_;
  RefreshResultConsumer refreshResultConsumer_;
  // Held for the whole of a start-up or a refresh, so their reports never mix; a download does
  // not take it, and a refresh during a download is refused at once.
  std::mutex statusLock_;
  // Guards what the game sets while operations run: the catalogue consumers and initParams.
  std::mutex settingsLock_;
  Consumer catalogueRefreshConsumer_;
  Consumer catalogueInitConsumer_;
  ConfigInitParams initParams_;
  CrmConfigTarget::CrmListener crmListener_{nullptr, nullptr, false};
  std::string defaultOfflineStoreSection_;
  InitStatus initStatus_;
  RefreshStatus refreshStatus_;
  std::function<std::int64_t()> timeSource_;
};
