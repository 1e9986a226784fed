#pragma once
// OnlineFrameworkImpl: what the public OnlineFramework forwards to. Its life cycle: constructed
// (by Create), running (Initialize, OnResume), paused (OnPause), destroyed (its threads stopped
// and joined). There is no way back to constructed but destruction. Initialize, OnPause, OnResume
// and the destructor are the game thread's.
#include <memory>
#include <string>
#include <thread>

#include "OnlineFramework/OnlineFramework.h"

class ConnectivityTrackingManager;
class Detections;
class GeolocationToProfile;
class LimitationPopupNotification;

class OnlineFrameworkImpl {
 public:
  static constexpr const char* kRevision = "$Revision: 55677 $";

  OnlineFrameworkImpl(std::string identifier, std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> nyra,
                      std::weak_ptr<CrmManager> crmManager, std::weak_ptr<vtotv3::TrackingManager> trackingManager);
  // Stops the detections and the geolocation writer and joins both threads (the writer's wait
  // between two checks ends at the stop).
  ~OnlineFrameworkImpl();
  OnlineFrameworkImpl(const OnlineFrameworkImpl&) = delete;
  OnlineFrameworkImpl& operator=(const OnlineFrameworkImpl&) = delete;

  OnlineFrameworkResult Initialize(std::unique_ptr<OnlineFramework::InitParams> params);
  // Pauses every monitor; the detections thread is not woken.
  OnlineFrameworkResult OnPause();
  // Resumes every monitor and wakes the detections thread for one more pass.
  OnlineFrameworkResult OnResume();

  const std::string& Identifier() const { return identifier_; }
  bool IsInitialized() const { return initialized_; }
  bool IsRunning() const { return running_; }
  // The parts made by the start (null before it).
  const std::shared_ptr<Detections>& GetDetections() const { return detections_; }
  const std::shared_ptr<ConnectivityTrackingManager>& GetConnectivityTracker() const { return connectivityTracker_; }

 private:
  // The detections, the geolocation writer, the limitation pop-up listener, the game options'
  // online client and the two threads; false when a thread could not be made (all stopped again).
  bool Start();

  std::shared_ptr<ConnectivityTrackingManager> connectivityTracker_;
  std::shared_ptr<Detections> detections_;
  std::shared_ptr<GeolocationToProfile> geolocationToProfile_;
  std::shared_ptr<LimitationPopupNotification> limitationPopupNotification_;
  std::thread detectionsThread_;
  std::thread geolocationThread_;
  bool initialized_ = false;
  bool running_ = false;
  std::shared_ptr<OnlineFramework::InitParams> params_;
  std::string identifier_;
  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> nyra_;
  std::weak_ptr<CrmManager> crmManager_;
  std::weak_ptr<vtotv3::TrackingManager> trackingManager_;
};
