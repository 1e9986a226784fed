#include "crm/CrmManager.h"

#include <mutex>

namespace {

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::weak_ptr<CrmManager>& Instance() {
  static std::weak_ptr<CrmManager> instance;
  return instance;
}

std::atomic<bool> g_initialised{false};

}  // namespace

CrmManager::CrmManager() = default;

CrmManager::~CrmManager() { g_initialised.store(false); }

std::shared_ptr<CrmManager> CrmManager::CreateInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  if (!Instance().expired()) return nullptr;
  std::shared_ptr<CrmManager> manager(new CrmManager());
  Instance() = manager;
  return manager;
}

std::shared_ptr<CrmManager> CrmManager::GetInstance() {
  std::lock_guard<std::mutex> lock(InstanceMutex());
  return Instance().lock();
}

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
