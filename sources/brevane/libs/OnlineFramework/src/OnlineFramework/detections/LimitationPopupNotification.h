#pragma once
// The CRM listener of the limitation pop-up: keeps the process-wide flag LimitationPopupEnabled
// from the configuration's "13yolimitationpopup" section. The framework creates it at its start
// and it stays registered with the CRM manager (key 18, the configuration notice) until it is
// destroyed with the framework. It is not one of the detections.
#include <json/value.h>

#include <atomic>
#include <memory>
#include <optional>

class CrmManager;

namespace onlineframework {
// Published state of the framework; the callbacks run on the CRM manager's notifying thread.
std::atomic<bool>& LimitationPopupEnabled();
}  // namespace onlineframework

class LimitationPopupNotification {
 public:
  // Clears the flag and registers with the manager when it is alive.
  explicit LimitationPopupNotification(std::weak_ptr<CrmManager> crmManager);
  // Disables its registration when the manager is alive.
  ~LimitationPopupNotification();
  LimitationPopupNotification(const LimitationPopupNotification&) = delete;
  LimitationPopupNotification& operator=(const LimitationPopupNotification&) = delete;

  // Sets the flag from a document {"crm_action_type": 18 (a signed integer), "config_object":
  // {"game": {"13yolimitationpopup": {"enabled": switch}}}}; any other document leaves it.
  static void CrmCallback(void* context, bool success, const Json::Value& document);
  // The reading of CrmCallback: the switch, or none when the document does not carry one.
  static std::optional<bool> ReadSwitch(const Json::Value& document);

 private:
  std::weak_ptr<CrmManager> crmManager_;
};
