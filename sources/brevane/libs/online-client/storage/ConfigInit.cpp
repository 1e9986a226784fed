// The config store's start-up and refreshes: the configuration in force (or the built-in default)
// handed to the store catalogue and the CRM manager, with the local user profile brought up for
// the account on the way.
#include <json/value.h>

#include <cinttypes>
#include <cstdio>

#include "online-client/core/NyraContext.h"
#include "crm/CrmManager.h"
#include "platform/PlatformLayer.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/UserProfile.h"
#include "vtwebtools/Json.h"

namespace {

// The CRM notifications the game's listener is subscribed to, in this order.
constexpr std::int32_t kCrmNotifications[] = {6, 7, 9, 11, 12, 8, 10, 16, 18};

std::string Code(std::int32_t code) {
  char text[16];
  std::snprintf(text, sizeof(text), "%" PRId32 "\n", code);
  return text;
}

// The "offline_store" section of a configuration as its consumers take it: compact JSON and a
// line feed (a missing section is JSON null).
std::string OfflineSection(const Json::Value& configuration) {
  return vtwebtools::JsonWriter::CompactText(configuration.isObject() ? configuration["offline_store"] : Json::Value());
}

}  // namespace

std::int32_t ConfigStore::Initialize(const ConfigInitParams& params, InitResultConsumer consumer, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!consumer || params.defaultConfig.empty()) return NyraResult::kBadParameter;
  {
    std::lock_guard<std::mutex> lock(settingsLock);
    initParams = params;
  }
  if (async)
    return QueueTask(NyraOpCodes::kConfigStoreInitialize, Json::Value(),
                     std::make_shared<InitResultConsumer>(std::move(consumer)), &NyraTask::slot2, callback, userData);

  std::lock_guard<std::mutex> one_at_a_time(statusLock);
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  language = params.language;

  // The built-in default configuration: its store-catalogue section is the fallback.
  std::string default_text;
  if (const std::int32_t code = DecryptBlob(params.defaultConfig.data(),
                                            params.defaultConfig.data() + params.defaultConfig.size(), default_text);
      code != 0) {
    initStatus.message += "Default config failed to decrypt, error: " + Code(code);
  } else {
    Json::Value default_config;
    if (vtwebtools::JsonReader::Parse(default_config, default_text) == 0 && default_config.isObject() &&
        default_config.isMember("offline_store"))
      defaultOfflineStoreSection = OfflineSection(default_config);
  }

  bool loaded = false;
  {
    std::lock_guard<std::mutex> lock(filesLock);
    loaded = EnsureLoaded();
  }
  if (!loaded) initStatus.message += "Could not init local data, error: -14\n";
  initResultConsumer = std::move(consumer);

  StartUserProfile(*held, params.accountType);
  SubscribeCrmListener(params.crmListener);

  bool has_config = false;
  std::string text;
  if (downloadFinished.load() && loaded) {
    {
      std::lock_guard<std::mutex> lock(filesLock);
      has_config = !storedFiles.empty();
    }
    has_config = has_config && PurgeExpiredFiles() == 0 && ReadCachedConfig(text) == 0;
  }
  if (has_config) {
    Json::Value configuration;
    if (vtwebtools::JsonReader::Parse(configuration, text) != 0) return NyraResult::kConfigNotJsonAtStart;
    std::int32_t code = InitCatalogue(OfflineSection(configuration));
    if (code == 0) {
      initStatus.message += "OfflineItems initialized with the cached game config\n";
      initStatus.offlineItemsReady = true;
    } else {
      initStatus.message += "OfflineItems failed to initialize with the cached game config, error: " + Code(code);
      code = InitCatalogue(defaultOfflineStoreSection);
      if (code == 0) {
        initStatus.message += "OfflineItems initialized with the default game config\n";
        initStatus.offlineItemsReady = true;
      } else {
        initStatus.initError = true;
        initStatus.message += "Error initializing OfflineItems with the default game config, error: " + Code(code);
      }
    }
    code = ApplyToCrm(configuration);
    if (code == 0)
      initStatus.crmReady = true;
    else
      initStatus.message += "\nCrmManager failed to initialize, error: " + Code(code);
  } else {
    initStatus.message +=
        "Error getting a stored config, the CrmManager will not be Initialized and Offline Items and IAP will be "
        "using the default game config \n";
    const std::int32_t code = InitCatalogue(defaultOfflineStoreSection);
    if (code == 0) {
      initStatus.offlineItemsReady = true;
    } else {
      initStatus.initError = true;
      initStatus.message += "Error initializing OfflineItems with the default game config \n" + std::to_string(code);
    }
  }

  if (client.expired()) return NyraResult::kClientGone;
  initResultConsumer(initStatus);
  return 0;
}

void ConfigStore::StartUserProfile(NyraContext& held, std::int32_t type) {
  UserProfile* profile = UserProfile::GetInstance();
  if (profile->initialized.load()) {
    std::string credential;
    held.GetCredentialInfo(type, NyraContext::kCredentialText, credential);
    Json::Value loaded;
    profile->Load(loaded);
    const Json::Value stored = loaded.isObject() ? loaded[NyraParameterNames::kCredential] : Json::Value();
    if (stored.isString() && stored.asString() == credential) return;
    // Another account: its configurations are not this one's.
    RemoveAllStoredFiles();
    UserProfile::Shutdown();
    profile = UserProfile::GetInstance();
    if (const std::int32_t code = profile->Initialize(type, false, NyraCallback(), nullptr); code != 0) {
      initStatus.message += "UserProfile failed to initialize, error: " + Code(code);
      return;
    }
  } else if (const std::int32_t code = profile->Initialize(type, false, NyraCallback(), nullptr); code != 0) {
    initStatus.initError = true;
    initStatus.message += "UserProfile failed to initialize, error: " + Code(code);
    return;
  }
  initStatus.userProfileReady = true;

  // The device, in the store's language; the answer changes nothing here.
  Nyra_Keld* auth = held.GetServices().Get<Nyra_Keld>();
  if (!auth) return;
  NyraDeviceInfo device = held.GetDeviceInfo();
  device.language = language;
  const auto width = static_cast<std::uint32_t>(device.screenSize & 0xFFFFFFFFu);
  const auto height = static_cast<std::uint32_t>(device.screenSize >> 32);
  auth->RegisterDevice(type, device.model, device.carrier, device.country, device.language, device.osVersion, &width,
                       &height, false, NyraCallback(), nullptr);
}

void ConfigStore::SubscribeCrmListener(const CrmListenerRegistry::CrmListener& listener) {
  if (const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance()) {
    if (crmListener.callback) manager->DisableListener(crmListener.callback, crmListener.context);
    for (const std::int32_t notification : kCrmNotifications)
      manager->AddListener(notification, listener.callback, listener.context);
  }
  crmListener = listener;
}

std::int32_t ConfigStore::InitCatalogue(const std::string& section) {
  Consumer consumer;
  {
    std::lock_guard<std::mutex> lock(settingsLock);
    consumer = catalogueInitConsumer;
  }
  return consumer ? consumer(section) : NyraResult::kNoConsumer;
}

std::int32_t ConfigStore::RefreshCatalogue(const std::string& section) {
  Consumer consumer;
  {
    std::lock_guard<std::mutex> lock(settingsLock);
    consumer = catalogueRefreshConsumer;
  }
  return consumer ? consumer(section) : NyraResult::kNoConsumer;
}

std::int32_t ConfigStore::ApplyToCrm(const Json::Value& configuration) {
  const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance();
  if (!manager) return NyraResult::kNoConsumer;
  manager->Reset();
  return manager->Initialize(configuration, true);
}

std::int32_t ConfigStore::RefreshFromCachedConfig(RefreshResultConsumer consumer, bool async,
                                                  const NyraCallback& callback, void* userData) {
  if (async)
    return QueueTask(NyraOpCodes::kRefreshFromCachedConfig, Json::Value(),
                     std::make_shared<RefreshResultConsumer>(std::move(consumer)), &NyraTask::slot2, callback,
                     userData);
  std::lock_guard<std::mutex> one_at_a_time(statusLock);
  refreshResultConsumer = std::move(consumer);
  if (!downloadFinished.load()) {
    refreshStatus.refreshError = true;
    refreshStatus.message += "DOWNLOAD_DID_NOT_FINISH";
    ReportRefresh();
    return NyraResult::kConfigDownloadRunning;
  }
  bool has_config = false;
  {
    std::lock_guard<std::mutex> lock(filesLock);
    has_config = EnsureLoaded() && !storedFiles.empty();
  }
  if (!has_config) {
    refreshStatus.refreshError = true;
    refreshStatus.offlineItemsRefreshed = false;
    refreshStatus.crmRefreshed = false;
    refreshStatus.message += "No cached config available";
    ReportRefresh();
    return NyraResult::kNoStoredConfig;
  }
  std::string text;
  if (const std::int32_t code = ReadCachedConfig(text); code != 0) {
    refreshStatus.refreshError = true;
    refreshStatus.message += "Could not GetCurrentConfig";
    ReportRefresh();
    return code;
  }
  Json::Value configuration;
  if (vtwebtools::JsonReader::Parse(configuration, text) != 0) {
    refreshStatus.refreshError = true;
    refreshStatus.message += "Failed to parse current config, error: 0 \n";
    ReportRefresh();
    return NyraResult::kConfigNotJson;
  }
  if (const std::int32_t code = RefreshCatalogue(OfflineSection(configuration)); code == 0) {
    refreshStatus.offlineItemsRefreshed = true;
  } else {
    refreshStatus.refreshError = true;
    refreshStatus.message += "Failed to refresh offline items with cached config, error: " + Code(code);
    refreshStatus.offlineItemsRefreshed = false;
  }
  const std::int32_t crm = ApplyToCrm(configuration);
  if (crm == 0) {
    refreshStatus.crmRefreshed = true;
  } else {
    char text_code[16];
    std::snprintf(text_code, sizeof(text_code), "%" PRId32 " \n", crm);
    refreshStatus.message += std::string("Failed to refresh crm manager with cached config, error: ") + text_code;
    refreshStatus.crmRefreshed = false;
  }
  if (client.expired()) return NyraResult::kClientGone;
  ReportRefresh();
  return crm;
}

std::int32_t ConfigStore::RefreshOfflineItemsFromCache(RefreshResultConsumer consumer, bool async,
                                                       const NyraCallback& callback, void* userData) {
  if (async)
    return QueueTask(NyraOpCodes::kRefreshOfflineItemsFromCache, Json::Value(),
                     std::make_shared<RefreshResultConsumer>(std::move(consumer)), &NyraTask::slot2, callback,
                     userData);
  std::lock_guard<std::mutex> one_at_a_time(statusLock);
  refreshResultConsumer = std::move(consumer);
  const std::int32_t code = RefreshCatalogue(defaultOfflineStoreSection);
  if (code == 0) {
    refreshStatus.offlineItemsRefreshed = true;
  } else {
    refreshStatus.refreshError = true;
    refreshStatus.message += "Failed to refresh offline items with cached config, error: " + Code(code);
  }
  if (const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance()) manager->Reset();
  if (client.expired()) return NyraResult::kClientGone;
  ReportRefresh();
  return code;
}

void ConfigStore::ReportRefresh() {
  if (refreshResultConsumer) refreshResultConsumer(refreshStatus);
  refreshStatus = RefreshStatus();
}

ConfigInitParams ConfigStore::GetInitParams() {
  std::lock_guard<std::mutex> lock(settingsLock);
  return initParams;
}
