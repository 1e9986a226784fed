#include "crm/CrmListenerRegistry.h"

CrmListenerRegistry::CrmListenerRegistry() = default;

CrmListenerRegistry::~CrmListenerRegistry() = default;

void CrmListenerRegistry::Notify(std::int32_t actionType, bool success, const Json::Value& arguments) {
  std::vector<CrmListener> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot = listeners_[actionType];
  }
  for (const CrmListener& listener : snapshot) {
    if (!listener.enabled) continue;
    Json::Value ownCopy = arguments;
    listener.callback(listener.context, success, ownCopy);
  }
}

void CrmListenerRegistry::AddListener(std::int32_t actionType, Callback callback, void* context) {
  if (!callback) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<CrmListener>& list = listeners_[actionType];
  for (CrmListener& listener : list) {
    if (listener.callback == callback && listener.context == context) {
      listener.enabled = true;
      return;
    }
  }
  list.push_back(CrmListener{callback, context, true});
}

void CrmListenerRegistry::DisableListener(Callback callback, void* context) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [type, list] : listeners_) {
    for (CrmListener& listener : list)
      if (listener.callback == callback && listener.context == context) listener.enabled = false;
  }
}

std::vector<CrmListenerRegistry::CrmListener> CrmListenerRegistry::GetListeners(std::int32_t actionType) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = listeners_.find(actionType);
  return found == listeners_.end() ? std::vector<CrmListener>() : found->second;
}
