#pragma once
// The detection that lists which of the advertising SDK's tracking events (219670, 219671) the CRM
// has not disabled, and logs the advertising caching switches: at every run of the detections
// thread while it is not closed, and at every configuration notice of the CRM manager (key 18),
// closed or not. Registered from Initialize until its destruction. The list's one consumer is the
// log.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OnlineFramework/detections/IDetection.h"

class CrmManager;
namespace vtotv3 {
class TrackingManager;
}

class VtadsTrackingNotifications final : public IDetection {
 public:
  static constexpr std::int32_t kWatchedEvents[] = {219670, 219671};

  // The tracking manager is the detections manager's; the report has no other consumer than the
  // log, so nothing of it is kept.
  VtadsTrackingNotifications(std::weak_ptr<CrmManager> crmManager, const std::weak_ptr<vtotv3::TrackingManager>&);
  // Disables its registration when the manager is alive.
  ~VtadsTrackingNotifications() override;

  // Appends the watched events (again at every call) and registers with the manager.
  void Initialize() override;
  void Pause() override;
  void Resume() override;
  void Close() override;
  void Run() override;

  static void CrmCallback(void* context, bool success, const Json::Value& document);
  // Once the CRM manager is alive and initialised: the two caching lines and the list of the
  // watched events that are enabled (none while the ads-flow switch is off), as compact JSON.
  // Nothing otherwise. Answers the list's text, empty when nothing was reported.
  std::string ReportActiveEvents();

  const std::vector<std::int32_t>& WatchedEvents() const { return watched_; }

 private:
  std::weak_ptr<CrmManager> crmManager_;
  // Changed only by Initialize, before the registration; read by the detections thread and the
  // notifying thread.
  std::vector<std::int32_t> watched_;
};
