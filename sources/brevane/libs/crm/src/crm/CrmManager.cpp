#include "crm/CrmManager.h"

#include <mutex>

#include "core/SoleInstance.h"

namespace {

std::atomic<bool> g_initialised{false};

}  // namespace

CrmManager::CrmManager() = default;

CrmManager::~CrmManager() { g_initialised.store(false); }

std::shared_ptr<CrmManager> CrmManager::CreateInstance() {
  return kiv::SoleInstance<CrmManager>::Create([] { return std::shared_ptr<CrmManager>(new CrmManager()); });
}

std::shared_ptr<CrmManager> CrmManager::GetInstance() { return kiv::SoleInstance<CrmManager>::Get(); }

bool CrmManager::IsInitialized() { return g_initialised.load(); }

std::int32_t CrmManager::Reset() {
  g_initialised.store(false);
  return 0;
}

std::int32_t CrmManager::Initialize(const Json::Value& configuration, bool /*log*/) {
  if (g_initialised.load()) return 0;
  if (!configuration.isObject()) return -44;
  g_initialised.store(true);
  Json::Value notice(Json::objectValue);
  notice["crm_action_type"] = kConfigAppliedAction;
  notice["config_object"] = configuration;
  Notify(kConfigAppliedAction, true, notice);
  return 0;
}

void CrmManager::Update() { ++updateCount; }

std::int32_t CrmManager::Trigger(const std::string& pointcut, bool& fired, bool internet, const Json::Value& arguments,
                                 std::int64_t serverTime) {
  fired = false;
  std::lock_guard<std::mutex> lock(triggersLock_);
  triggers_.push_back(TriggerRecord{pointcut, internet, arguments, serverTime});
  return 0;
}

std::vector<CrmManager::TriggerRecord> CrmManager::Triggers() const {
  std::lock_guard<std::mutex> lock(triggersLock_);
  return triggers_;
}

std::int32_t CrmManager::Pause() {
  paused = true;
  return 0;
}

std::int32_t CrmManager::Resume() {
  paused = false;
  return 0;
}
