// The config store's start-up and refreshes: the configuration in force (or the built-in default)
// handed to the store catalogue and the CRM manager, with the local user profile brought up for
// the account on the way.
#include <json/value.h>

#include <cinttypes>
#include <cstdio>

#include "online-client/core/NyraContext.h"
#include "platform/PlatformLayer.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/CrmConfigTarget.h"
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
    std::lock_guard<std::mutex> lock(settingsLock_);
    initParams_ = params;
  }
  if (async)
    return QueueTask(NyraOpCodes::kConfigStoreInitialize, Json::Value(),
                     std::make_shared<InitResultConsumer>(std::move(consumer)), &NyraTask::slot2, callback, userData);

  std::lock_guard<std::mutex> oneAtATime(statusLock_);
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  language = params.language;

  // The built-in default configuration: its store-catalogue section is the fallback.
  std::string defaultText;
  if (const std::int32_t code = DecryptBlob(params.defaultConfig.data(),
                                            params.defaultConfig.data() + params.defaultConfig.size(), defaultText);
      code != 0) {
    initStatus_.message += "Default config failed to decrypt, error: " + Code(code);
  } else {
    Json::Value defaultConfig;
    if (vtwebtools::JsonReader::Parse(defaultConfig, defaultText) == 0 && defaultConfig.isObject() &&
        defaultConfig.isMember("offline_store"))
      defaultOfflineStoreSection_ = OfflineSection(defaultConfig);
  }

  bool loaded = false;
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    loaded = EnsureLoaded();
  }
  if (!loaded) initStatus_.message += "Could not init local data, error: -14\n";
  initResultConsumer_ = std::move(consumer);

  StartUserProfile(*held, params.accountType);
  SubscribeCrmListener(params.crmListener);

  bool hasConfig = false;
  std::string text;
  if (downloadFinished.load() && loaded) {
    {
      std::lock_guard<std::mutex> lock(filesLock_);
      hasConfig = !storedFiles_.empty();
    }
    hasConfig = hasConfig && PurgeExpiredFiles() == 0 && ReadCachedConfig(text) == 0;
  }
  if (hasConfig) {
    Json::Value configuration;
    if (vtwebtools::JsonReader::Parse(configuration, text) != 0) return NyraResult::kConfigNotJsonAtStart;
    std::int32_t code = InitCatalogue(OfflineSection(configuration));
    if (code == 0) {
      initStatus_.message += "OfflineItems initialized with the cached game config\n";
      initStatus_.offlineItemsReady = true;
    } else {
      initStatus_.message += "OfflineItems failed to initialize with the cached game config, error: " + Code(code);
      code = InitCatalogue(defaultOfflineStoreSection_);
      if (code == 0) {
        initStatus_.message += "OfflineItems initialized with the default game config\n";
        initStatus_.offlineItemsReady = true;
      } else {
        initStatus_.initError = true;
        initStatus_.message += "Error initializing OfflineItems with the default game config, error: " + Code(code);
      }
    }
    code = ApplyToCrm(configuration);
    if (code == 0)
      initStatus_.crmReady = true;
    else
      initStatus_.message += "\nCrmManager failed to initialize, error: " + Code(code);
  } else {
    initStatus_.message +=
        "Error getting a stored config, the CrmManager will not be Initialized and Offline Items and IAP will be "
        "using the default game config \n";
    const std::int32_t code = InitCatalogue(defaultOfflineStoreSection_);
    if (code == 0) {
      initStatus_.offlineItemsReady = true;
    } else {
      initStatus_.initError = true;
      initStatus_.message += "Error initializing OfflineItems with the default game config \n" + std::to_string(code);
    }
  }

  if (client.expired()) return NyraResult::kClientGone;
  initResultConsumer_(initStatus_);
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
      initStatus_.message += "UserProfile failed to initialize, error: " + Code(code);
      return;
    }
  } else if (const std::int32_t code = profile->Initialize(type, false, NyraCallback(), nullptr); code != 0) {
    initStatus_.initError = true;
    initStatus_.message += "UserProfile failed to initialize, error: " + Code(code);
    return;
  }
  initStatus_.userProfileReady = true;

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

void ConfigStore::SubscribeCrmListener(const CrmConfigTarget::CrmListener& listener) {
  if (const std::shared_ptr<CrmConfigTarget> manager = CrmConfigTarget::GetInstance()) {
    if (crmListener_.callback) manager->DisableListener(crmListener_.callback, crmListener_.context);
    for (const std::int32_t notification : kCrmNotifications)
      manager->AddListener(notification, listener.callback, listener.context);
  }
  crmListener_ = listener;
}

std::int32_t ConfigStore::InitCatalogue(const std::string& section) {
  Consumer consumer;
  {
    std::lock_guard<std::mutex> lock(settingsLock_);
    consumer = catalogueInitConsumer_;
  }
  return consumer ? consumer(section) : NyraResult::kNoConsumer;
}

std::int32_t ConfigStore::RefreshCatalogue(const std::string& section) {
  Consumer consumer;
  {
    std::lock_guard<std::mutex> lock(settingsLock_);
    consumer = catalogueRefreshConsumer_;
  }
  return consumer ? consumer(section) : NyraResult::kNoConsumer;
}

std::int32_t ConfigStore::ApplyToCrm(const Json::Value& configuration) {
  const std::shared_ptr<CrmConfigTarget> manager = CrmConfigTarget::GetInstance();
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
  std::lock_guard<std::mutex> oneAtATime(statusLock_);
  refreshResultConsumer_ = std::move(consumer);
  if (!downloadFinished.load()) {
    refreshStatus_.refreshError = true;
    refreshStatus_.message += "DOWNLOAD_DID_NOT_FINISH";
    ReportRefresh();
    return NyraResult::kConfigDownloadRunning;
  }
  bool hasConfig = false;
  {
    std::lock_guard<std::mutex> lock(filesLock_);
    hasConfig = EnsureLoaded() && !storedFiles_.empty();
  }
  if (!hasConfig) {
    refreshStatus_.refreshError = true;
    refreshStatus_.offlineItemsRefreshed = false;
    refreshStatus_.crmRefreshed = false;
    refreshStatus_.message += "No cached config available";
    ReportRefresh();
    return NyraResult::kNoStoredConfig;
  }
  std::string text;
  if (const std::int32_t code = ReadCachedConfig(text); code != 0) {
    refreshStatus_.refreshError = true;
    refreshStatus_.message += "Could not GetCurrentConfig";
    ReportRefresh();
    return code;
  }
  Json::Value configuration;
  if (vtwebtools::JsonReader::Parse(configuration, text) != 0) {
    refreshStatus_.refreshError = true;
    refreshStatus_.message += "Failed to parse current config, error: 0 \n";
    ReportRefresh();
    return NyraResult::kConfigNotJson;
  }
  if (const std::int32_t code = RefreshCatalogue(OfflineSection(configuration)); code == 0) {
    refreshStatus_.offlineItemsRefreshed = true;
  } else {
    refreshStatus_.refreshError = true;
    refreshStatus_.message += "Failed to refresh offline items with cached config, error: " + Code(code);
    refreshStatus_.offlineItemsRefreshed = false;
  }
  const std::int32_t crm = ApplyToCrm(configuration);
  if (crm == 0) {
    refreshStatus_.crmRefreshed = true;
  } else {
    char textCode[16];
    std::snprintf(textCode, sizeof(textCode), "%" PRId32 " \n", crm);
    refreshStatus_.message += std::string("Failed to refresh crm manager with cached config, error: ") + textCode;
    refreshStatus_.crmRefreshed = false;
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
  std::lock_guard<std::mutex> oneAtATime(statusLock_);
  refreshResultConsumer_ = std::move(consumer);
  const std::int32_t code = RefreshCatalogue(defaultOfflineStoreSection_);
  if (code == 0) {
    refreshStatus_.offlineItemsRefreshed = true;
  } else {
    refreshStatus_.refreshError = true;
    refreshStatus_.message += "Failed to refresh offline items with cached config, error: " + Code(code);
  }
  if (const std::shared_ptr<CrmConfigTarget> manager = CrmConfigTarget::GetInstance()) manager->Reset();
  if (client.expired()) return NyraResult::kClientGone;
  ReportRefresh();
  return code;
}

void ConfigStore::ReportRefresh() {
  if (refreshResultConsumer_) refreshResultConsumer_(refreshStatus_);
  refreshStatus_ = RefreshStatus();
}

ConfigInitParams ConfigStore::GetInitParams() {
  std::lock_guard<std::mutex> lock(settingsLock_);
  return initParams_;
}
