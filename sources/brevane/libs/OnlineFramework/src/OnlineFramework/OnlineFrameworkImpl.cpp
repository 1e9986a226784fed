/*
 * Runs the framework's life cycle: Initialize builds the connectivity tracker and calls Start,
 * which makes the other parts and launches the detections and geolocation threads. Two flags then
 * steer the calls: `initialized_` admits OnPause and OnResume, and `running_` tells which of the
 * two is due. The flags have no lock, so these calls belong on one thread. The destructor stops
 * each worker before joining its thread.
 */
#include "OnlineFramework/OnlineFrameworkImpl.h"

#include <system_error>
#include <utility>

#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/ConnectivityTracker/ConnectivityTrackingManager.h"
#include "OnlineFramework/GeolocationToProfile/GeolocationToProfile.h"
#include "OnlineFramework/detections/Detections.h"
#include "OnlineFramework/detections/LimitationPopupNotification.h"
#include "vtwebtools/Format.h"

OnlineFrameworkImpl::OnlineFrameworkImpl(std::string identifier, std::weak_ptr<PlatformLayer> platform,
                                         std::weak_ptr<Nyra> nyra, std::weak_ptr<CrmManager> crmManager,
                                         std::weak_ptr<vtotv3::TrackingManager> trackingManager)
    : identifier_(std::move(identifier)),
      platform_(std::move(platform)),
      nyra_(std::move(nyra)),
      crmManager_(std::move(crmManager)),
      trackingManager_(std::move(trackingManager)) {
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "----------------------------");
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "[OnlineFrameworkImpl] Constructor");
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo,
                       vtwebtools::FormatArgs_CStr("[OnlineFrameworkImpl] Using {0}", kRevision));
}

OnlineFrameworkImpl::~OnlineFrameworkImpl() {
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "[OnlineFrameworkImpl] Destructor");
  connectivityTracker_.reset();
  initialized_ = false;
  running_ = false;
  // Each part is null if Initialize never ran, hence the checks. The stop must precede the join:
  // the detections loop waits without a time-out, and a join without a stop would block forever.
  // Both threads must be joined before the members go, because destroying a joinable std::thread
  // terminates the program.
  if (detections_) detections_->Stop();
  if (detectionsThread_.joinable()) detectionsThread_.join();
  if (geolocationToProfile_) geolocationToProfile_->Stop();
  if (geolocationThread_.joinable()) geolocationThread_.join();
}

OnlineFrameworkResult OnlineFrameworkImpl::Initialize(std::unique_ptr<OnlineFramework::InitParams> params) {
  if (initialized_) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kWarning, "[OnlineFrameworkImpl] Already initialized");
    return OnlineFrameworkResult::AlreadyInitialized;
  }
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "[OnlineFrameworkImpl] Initialize");
  // Null parameters count as the defaults, so params_ is set from here on. Shared ownership is
  // what lets the detections hold them weakly.
  params_ = params ? std::shared_ptr<OnlineFramework::InitParams>(std::move(params))
                   : std::make_shared<OnlineFramework::InitParams>();
  connectivityTracker_ = std::make_shared<ConnectivityTrackingManager>(nyra_, platform_, params_->trackConnectivity);
  // After a failed start `initialized_` stays false: OnPause and OnResume answer NotInitialized,
  // and another Initialize goes through the whole start again.
  if (!Start()) return OnlineFrameworkResult::NotInitialized;
  initialized_ = true;
  running_ = true;
  return OnlineFrameworkResult::Success;
}

bool OnlineFrameworkImpl::Start() {
  detections_ = std::make_shared<Detections>(identifier_, crmManager_, trackingManager_, params_);
  geolocationToProfile_ = std::make_shared<GeolocationToProfile>(nyra_, platform_);
  limitationPopupNotification_ = std::make_shared<LimitationPopupNotification>(crmManager_);
  if (params_->sendNyraToGameOptions) {
    // Missing game options are logged but do not fail the start.
    if (GameOptions* options = GameOptions::Instance()) {
      options->SetNyra(nyra_);
      ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose, "[OF] Nyra sent to Game Options !");
    } else {
      ONLINE_FRAMEWORK_LOG(OnlineFramework::kError,
                           "[OF] Nyra was not sent to Game Options because there is no valid instance !");
    }
  }
  // Runs after the parts are made but while `initialized_` is still false, so a call to OnPause or
  // OnResume from this callback gets NotInitialized.
  if (params_->onInitialized) params_->onInitialized();
  try {
    // Each thread receives its own copy of the shared pointer, which keeps the object alive for as
    // long as its loop runs.
    detectionsThread_ = std::thread(&Detections::Loop, detections_);
    geolocationThread_ = std::thread(&GeolocationToProfile::Run, geolocationToProfile_);
  } catch (const std::system_error&) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kError, "[OnlineFrameworkImpl] thread constructor failed");
    // The geolocation thread is created last, so only the detections thread can be running here.
    // If its own creation was what failed, it is not joinable and the join is skipped.
    detections_->Stop();
    if (detectionsThread_.joinable()) detectionsThread_.join();
    return false;
  }
  return true;
}

OnlineFrameworkResult OnlineFrameworkImpl::OnPause() {
  if (!initialized_) return OnlineFrameworkResult::NotInitialized;
  // After a successful Initialize, the first OnPause answers Success and a second AlreadyPaused;
  // OnResume then answers Success, and one more AlreadyResumed.
  if (!running_) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kWarning, "[OnlineFrameworkImpl] Already paused");
    return OnlineFrameworkResult::AlreadyPaused;
  }
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "[OnlineFrameworkImpl] OnPause");
  // Only the monitors pause; the geolocation writer and the connectivity tracker carry on.
  for (const std::unique_ptr<IDetection>& monitor : detections_->Monitors()) monitor->Pause();
  running_ = false;
  return OnlineFrameworkResult::Success;
}

OnlineFrameworkResult OnlineFrameworkImpl::OnResume() {
  if (!initialized_) return OnlineFrameworkResult::NotInitialized;
  if (running_) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kWarning, "[OnlineFrameworkImpl] Already resumed");
    return OnlineFrameworkResult::AlreadyResumed;
  }
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kInfo, "[OnlineFrameworkImpl] OnResume");
  // Set before the detections are woken. This flag is the framework's own and separate from the
  // one that keeps the detections loop going.
  running_ = true;
  detections_->Resume();
  return OnlineFrameworkResult::Success;
}
