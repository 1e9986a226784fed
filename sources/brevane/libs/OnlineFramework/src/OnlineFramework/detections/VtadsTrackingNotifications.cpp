/*
 * Reports to the log which watched tracking events the CRM leaves enabled, along with two caching
 * switches. Two paths lead to the same report: Run, which stops reporting after Close, and the CRM
 * callback, which does not check that flag. The events are filled in by Initialize, so a report
 * before it would list none.
 */
#include "OnlineFramework/detections/VtadsTrackingNotifications.h"

#include <utility>

#include "OnlineFramework/OnlineFramework.h"
#include "crm/CrmManager.h"

VtadsTrackingNotifications::VtadsTrackingNotifications(std::weak_ptr<CrmManager> crmManager,
                                                       const std::weak_ptr<vtotv3::TrackingManager>&)
    : IDetection("VtadsTrackingNotifications"), crmManager_(std::move(crmManager)) {}

VtadsTrackingNotifications::~VtadsTrackingNotifications() {
  // The manager was given a raw pointer to this object as context, so the registration is disabled
  // before the object goes away.
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock())
    crm->DisableListener(&VtadsTrackingNotifications::CrmCallback, this);
}

void VtadsTrackingNotifications::Initialize() {
  IDetection::Initialize();
  // Filled before AddListener, since a notice may read the list from another thread as soon as the
  // registration exists.
  for (std::int32_t event : kWatchedEvents) watched_.push_back(event);
  if (const std::shared_ptr<CrmManager> crm = crmManager_.lock())
    crm->AddListener(CrmManager::kConfigAppliedAction, &VtadsTrackingNotifications::CrmCallback, this);
}

void VtadsTrackingNotifications::Pause() { IDetection::Pause(); }

void VtadsTrackingNotifications::Resume() { IDetection::Resume(); }

void VtadsTrackingNotifications::Close() { IDetection::Close(); }

void VtadsTrackingNotifications::Run() {
  IDetection::Run();
  if (!IsClosed()) ReportActiveEvents();
}

void VtadsTrackingNotifications::CrmCallback(void* context, bool, const Json::Value&) {
  // The context is the `this` that Initialize passed to AddListener, so the cast back is exact.
  static_cast<VtadsTrackingNotifications*>(context)->ReportActiveEvents();
}

std::string VtadsTrackingNotifications::ReportActiveEvents() {
  // The shared pointer keeps the manager alive for the whole report, even if its owner drops it
  // meanwhile.
  const std::shared_ptr<CrmManager> crm = crmManager_.lock();
  if (!crm || !CrmManager::IsInitialized()) return std::string();
  std::string list = "[";
  if (crm->adsFlowTracking.load()) {
    for (std::int32_t event : watched_) {
      if (crm->IsEventDisabled(event)) continue;
      // A size above 1 means an event already follows the bracket. With both enabled the text is
      // [219670,219671]; with the first disabled it is [219671], without a leading comma.
      if (list.size() > 1) list += ',';
      list += std::to_string(event);
    }
  }
  list += ']';
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, crm->adBannerCaching.load()
                                                   ? "[Detection] Enabled VTAds banner caching"
                                                   : "[Detection] Disabled VTAds banner caching");
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, crm->adFullScreenCaching.load()
                                                   ? "[Detection] Enabled VTAds fullscreen caching"
                                                   : "[Detection] Disabled VTAds fullscreen caching");
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose, "[Detection] List with activated tracking ads server events:" + list);
  return list;
}
