#pragma once
// The detection that keeps the process-wide flag HelpDeskEnabled, the switch of the help desk the
// in-game browser opens, from the CRM configuration's "helpshift" section (its key is the CRM's
// wire value). Registered with the CRM manager (key 18) from Initialize until Close.
#include <json/value.h>

#include <atomic>
#include <memory>

#include "OnlineFramework/detections/IDetection.h"

class CrmManager;

namespace onlineframework {
// Published state of the framework; written on the CRM manager's notifying thread.
std::atomic<bool>& HelpDeskEnabled();
}  // namespace onlineframework

class InGameBrowserNotification final : public IDetection {
 public:
  // Clears the flag.
  explicit InGameBrowserNotification(std::weak_ptr<CrmManager> crmManager);
  ~InGameBrowserNotification() override;

  void Initialize() override;
  void Pause() override;
  void Resume() override;
  void Close() override;
  void Run() override;

  // Takes "enabled" of config_object "game" "helpshift" (a boolean, a number or null) and logs it;
  // a document without it changes nothing.
  static void CrmStaticCallback(void* context, bool success, const Json::Value& document);

 private:
  std::weak_ptr<CrmManager> crmManager_;
};
