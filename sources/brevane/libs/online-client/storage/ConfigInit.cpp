// The config store's start-up and refreshes: the configuration in force (or the built-in default)
// handed to the store catalogue and the CRM manager, with the local user profile brought up for
// the account on the way.
#include <json/value.h>

#include <cinttypes>
#include <cstdio>

#include "core/Nyra.h"
#include "crm/CrmManager.h"
#include "platform/PlatformLayer.h"
#include "services/Nyra_Keld.h"
#include "storage/ConfigStore.h"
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
  return consumer ? consumer(section) : -47;
}

std::int32_t ConfigStore::RefreshCatalogue(const std::string& section) {
  Consumer consumer;
  {
    std::lock_guard<std::mutex> lock(settingsLock);
    consumer = catalogueRefreshConsumer;
  }
  return consumer ? consumer(section) : -47;
}

std::int32_t ConfigStore::ApplyToCrm(const Json::Value& configuration) {
  const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance();
  if (!manager) return -47;
  manager->Reset();
  return manager->Initialize(configuration, true);
}

std::int32_t ConfigStore::RefreshFromCachedConfig(RefreshResultConsumer consumer, bool async,
                                                  const NyraCallback& callback, void* userData) {
  if (async)
    return QueueTask(kRefreshFromCachedConfigOp, Json::Value(),
                     std::make_shared<RefreshResultConsumer>(std::move(consumer)), &NyraTask::slot2, callback,
                     userData);
  std::lock_guard<std::mutex> one_at_a_time(statusLock);
  refreshResultConsumer = std::move(consumer);
  if (!downloadFinished.load()) {
    refreshStatus.refreshError = true;
    refreshStatus.message += "DOWNLOAD_DID_NOT_FINISH";
    ReportRefresh();
    return -11;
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
    return -12;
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
    return -15;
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
  if (client.expired()) return 811;
  ReportRefresh();
  return crm;
}

std::int32_t ConfigStore::RefreshOfflineItemsFromCache(RefreshResultConsumer consumer, bool async,
                                                       const NyraCallback& callback, void* userData) {
  if (async)
    return QueueTask(kRefreshOfflineItemsFromCacheOp, Json::Value(),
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
  if (client.expired()) return 811;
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
