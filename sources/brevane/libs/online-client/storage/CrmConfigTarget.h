#pragma once
// What the config store calls of the CRM manager, which sits above the online client: the manager
// registers itself here when it is made, and the store reaches it through GetInstance, holding the
// strong reference only while it uses it.
#include <json/value.h>

#include <cstdint>
#include <memory>

class CrmConfigTarget {
 public:
  // Called with the listener's context, the success flag and the action's arguments.
  using Callback = void (*)(void* context, bool success, const Json::Value& arguments);

  // One listener of an action type: a callback, its context and whether it is enabled.
  struct CrmListener {
    Callback callback = nullptr;
    void* context = nullptr;
    bool enabled = true;
  };

  // Registers the target; nothing while another registered one lives.
  static void Register(const std::shared_ptr<CrmConfigTarget>& target);
  // The registered target, empty when there is none or it is gone.
  static std::shared_ptr<CrmConfigTarget> GetInstance();

  virtual ~CrmConfigTarget();

  // Saves and forgets the campaign state and marks the target not initialised; 0.
  virtual std::int32_t Reset() = 0;
  // 0 at once when initialised; otherwise reads its settings from the whole configuration.
  virtual std::int32_t Initialize(const Json::Value& configuration, bool log) = 0;
  // A null callback is ignored. An entry of the type with the same callback and context is enabled
  // again; otherwise a new enabled entry is appended.
  virtual void AddListener(std::int32_t actionType, Callback callback, void* context) = 0;
  // Clears the enabled flag of every entry with the callback and context, in every list.
  virtual void DisableListener(Callback callback, void* context) = 0;
};
