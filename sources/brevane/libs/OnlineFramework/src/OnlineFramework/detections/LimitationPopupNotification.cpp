/*
 * Keeps a process-wide flag in step with one switch of the CRM configuration for as long as the
 * listener object lives. Construction clears the flag and registers, destruction disables the
 * registration, and in between the callback stores what ReadSwitch finds.
 */
#include "OnlineFramework/detections/LimitationPopupNotification.h"

#include <utility>

#include "OnlineFramework/utils/Utils.h"
#include "crm/CrmManager.h"

namespace onlineframework {
std::atomic<bool>& LimitationPopupEnabled() {
  static std::atomic<bool> flag{false};
  return flag;
}
}  // namespace onlineframework

LimitationPopupNotification::LimitationPopupNotification(std::weak_ptr<CrmManager> crmManager)
    : crmManager_(std::move(crmManager)) {
  // Cleared before the registration, so that a notice arriving right after it is not overwritten.
  onlineframework::LimitationPopupEnabled().store(false);
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock())
    crm->AddListener(CrmManager::kConfigAppliedAction, &LimitationPopupNotification::CrmCallback, this);
}

LimitationPopupNotification::~LimitationPopupNotification() {
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock())
    crm->DisableListener(&LimitationPopupNotification::CrmCallback, this);
}

std::optional<bool> LimitationPopupNotification::ReadSwitch(const Json::Value& document) {
  // The object test comes first because isMember asserts on texts, numbers and arrays.
  if (!document.isObject() || !document.isMember("crm_action_type") || !document.isMember("config_object"))
    return std::nullopt;
  const Json::Value& type = document["crm_action_type"];
  // The type is compared before the value: 18 held as an unsigned or a real number gives no
  // switch.
  if (type.type() != Json::intValue || type.asInt64() != CrmManager::kConfigAppliedAction) return std::nullopt;
  return onlineframework::SwitchAt(document, {"config_object", "game", "13yolimitationpopup", "enabled"});
}

void LimitationPopupNotification::CrmCallback(void*, bool, const Json::Value& document) {
  if (const std::optional<bool> enabled = ReadSwitch(document))
    onlineframework::LimitationPopupEnabled().store(*enabled);
}
