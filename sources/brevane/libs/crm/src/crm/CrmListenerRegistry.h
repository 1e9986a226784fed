#pragma once
// The CRM manager's listeners: per action type an ordered list of entries, each a callback, its
// context and an enabled flag. Entries are never removed: a listener that goes away is disabled
// everywhere, and subscribing the same pair again enables its entries again.
#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CrmListenerRegistry {
 public:
  // Called with the listener's context, the success flag and the action's arguments.
  using Callback = void (*)(void* context, bool success, const Json::Value& arguments);

  struct CrmListener {
    Callback callback = nullptr;
    void* context = nullptr;
    bool enabled = true;
  };

  CrmListenerRegistry();
  virtual ~CrmListenerRegistry();
  CrmListenerRegistry(const CrmListenerRegistry&) = delete;
  CrmListenerRegistry& operator=(const CrmListenerRegistry&) = delete;

  // Calls every enabled listener of the type, in list order, over a copy of the list taken first,
  // so a listener may add or disable listeners.
  virtual void Notify(std::int32_t actionType, bool success, const Json::Value& arguments);
  // A null callback is ignored. An entry of the type with the same callback and context is enabled
  // again; otherwise a new enabled entry is appended.
  void AddListener(std::int32_t actionType, Callback callback, void* context);
  // Clears the enabled flag of every entry with the callback and context, in every list.
  void DisableListener(Callback callback, void* context);
  // A copy of the type's list.
  std::vector<CrmListener> GetListeners(std::int32_t actionType);

 private:
  std::mutex mutex_;
  std::map<std::int32_t, std::vector<CrmListener>> listeners_;
};
