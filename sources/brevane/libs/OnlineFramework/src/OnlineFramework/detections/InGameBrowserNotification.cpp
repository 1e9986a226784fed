/*
 * Mirrors one switch of the CRM configuration into a process-wide atomic flag. Initialize
 * registers a static callback with the manager, notices that carry the switch update the flag, and
 * Close disables the registration. The manager is held weakly, so both steps are skipped once it
 * is gone. Pausing does not hold back the callback, which reads none of the life cycle flags.
 */
#include "OnlineFramework/detections/InGameBrowserNotification.h"

#include <optional>
#include <utility>

#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/utils/Utils.h"
#include "crm/CrmManager.h"
#include "vtwebtools/Format.h"

namespace onlineframework {
std::atomic<bool>& HelpDeskEnabled() {
  // A function-local static is built once, on the first call, even when several threads make it
  // together.
  static std::atomic<bool> flag{false};
  return flag;
}
}  // namespace onlineframework

InGameBrowserNotification::InGameBrowserNotification(std::weak_ptr<CrmManager> crmManager)
    : IDetection("InGameBrowserNotification"), crmManager_(std::move(crmManager)) {
  onlineframework::HelpDeskEnabled().store(false);
}

InGameBrowserNotification::~InGameBrowserNotification() = default;

void InGameBrowserNotification::Initialize() {
  IDetection::Initialize();
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock()) {
    crm->AddListener(CrmManager::kConfigAppliedAction, &InGameBrowserNotification::CrmStaticCallback, this);
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose, "[Detection] CrmStaticCallback set as notify delegate for CRM!");
  }
}

void InGameBrowserNotification::Pause() { IDetection::Pause(); }

void InGameBrowserNotification::Resume() { IDetection::Resume(); }

void InGameBrowserNotification::Close() {
  // The function and context match the pair given to AddListener in Initialize.
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock())
    crm->DisableListener(&InGameBrowserNotification::CrmStaticCallback, this);
  IDetection::Close();
}

void InGameBrowserNotification::Run() { IDetection::Run(); }

void InGameBrowserNotification::CrmStaticCallback(void*, bool, const Json::Value& document) {
  const std::optional<bool> enabled =
      onlineframework::SwitchAt(document, {"config_object", "game", "helpshift", "enabled"});
  // A missing switch or a text such as "true" keeps the last value, while null reads as false and
  // turns the flag off.
  if (!enabled) return;
  // Logged on every notice that carries the switch, changed or not.
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose,
                       vtwebtools::FormatArgs_UInt("Help desk enebled status was changed to {0}", *enabled ? 1 : 0));
  if (onlineframework::HelpDeskEnabled().load() != *enabled) onlineframework::HelpDeskEnabled().store(*enabled);
}
