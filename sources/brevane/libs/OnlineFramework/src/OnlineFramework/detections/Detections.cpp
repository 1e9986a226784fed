/*
 * Builds the monitors and the event sender, then runs the monitors in passes on the thread that
 * executes Loop. Resume adds to a count of owed passes and Stop clears the running flag, both
 * under the mutex that Loop gives up only while waiting. A monitor's Run must therefore not call
 * Resume or Stop on this object, since the mutex is not recursive.
 */
#include "OnlineFramework/detections/Detections.h"

#include <utility>

#include "OnlineFramework/detections/InGameBrowserNotification.h"
#include "OnlineFramework/detections/VtadsTrackingNotifications.h"
#include "OnlineFramework/detections/VtotEventSender.h"

Detections::Detections(std::string name, std::weak_ptr<CrmManager> crmManager,
                       std::weak_ptr<vtotv3::TrackingManager> trackingManager,
                       std::weak_ptr<OnlineFramework::InitParams> params)
    : name_(std::move(name)),
      crmManager_(std::move(crmManager)),
      trackingManager_(std::move(trackingManager)),
      params_(std::move(params)) {
  monitors_.push_back(std::make_unique<InGameBrowserNotification>(crmManager_));
  const std::shared_ptr<OnlineFramework::InitParams> given = params_.lock();
  // Parameters that are already gone leave the sender disabled.
  eventSender_ = std::make_unique<VtotEventSender>(trackingManager_, given && given->sendNyraToGameOptions);
  eventSender_->Start();
  monitors_.push_back(std::make_unique<VtadsTrackingNotifications>(crmManager_, trackingManager_));
  InstalledFromAdDetection::Check();
  for (const std::unique_ptr<IDetection>& monitor : monitors_) monitor->Initialize();
}

Detections::~Detections() {
  monitors_.clear();
  crmManager_.reset();
  trackingManager_.reset();
  params_.reset();
  eventSender_.reset();
}

void Detections::Resume() {
  for (const std::unique_ptr<IDetection>& monitor : monitors_) monitor->Resume();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++resumesOwed_;
  }
  wakeUp_.notify_one();
}

void Detections::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  // Taking the lock above waited for any pass in progress, and with the flag cleared no new one
  // begins, so Close does not overlap a Run made by the loop.
  for (const std::unique_ptr<IDetection>& monitor : monitors_) monitor->Close();
  wakeUp_.notify_all();
}

void Detections::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (running_) {
    for (const std::unique_ptr<IDetection>& monitor : monitors_) monitor->Run();
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose, "[Detections] Waiting for resume");
    // Two resumes before the thread wakes make the count 2: the wait ends, the count drops to 1
    // and a pass runs; the next wait returns at once, the count drops to 0 and a second pass runs.
    wakeUp_.wait(lock, [this] { return !running_ || resumesOwed_ > 0; });
    // A stop can end the wait with the count at 0, where a decrement would wrap the unsigned
    // value.
    if (running_) --resumesOwed_;
  }
}
