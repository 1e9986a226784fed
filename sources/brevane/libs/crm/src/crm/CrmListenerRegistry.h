#pragma once
// The CRM manager's listeners: per action type an ordered list of entries, each a callback, its
// context and an enabled flag. Entries are never removed: a listener that goes away is disabled
// everywhere, and subscribing the same pair again enables its entries again.
#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "online-client/storage/CrmConfigTarget.h"

class CrmListenerRegistry : public CrmConfigTarget {
 public:
  CrmListenerRegistry();
  ~CrmListenerRegistry() override;
  CrmListenerRegistry(const CrmListenerRegistry&) = delete;
  CrmListenerRegistry& operator=(const CrmListenerRegistry&) = delete;

  // Calls every enabled listener of the type, in list order, each with its own copy of the
  // arguments, over a copy of the list taken first, so a listener may add or disable listeners.
  virtual void Notify(std::int32_t actionType, bool success, const Json::Value& arguments);
  void AddListener(std::int32_t actionType, Callback callback, void* context) override;
  void DisableListener(Callback callback, void* context) override;
  // A copy of the type's list.
  std::vector<CrmListener> GetListeners(std::int32_t actionType);

 private:
  std::mutex mutex_;
  std::map<std::int32_t, std::vector<CrmListener>> listeners_;
};
