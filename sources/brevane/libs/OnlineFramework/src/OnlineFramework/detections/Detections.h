#pragma once
// Detections: the manager of the framework's monitors. It creates and owns them (the in-game
// browser's help-desk monitor, then the advertising events' monitor) and the game-options event
// sender, runs the installed-from-ad check once at its construction, and drives the monitors from
// the framework's detections thread: every monitor runs once when the thread starts and once more
// after every resume; otherwise the thread waits, without a time-out.
//
// Threads: the detections thread runs Loop and holds the lock while it runs the monitors and while
// it waits. The game thread calls Resume and Stop, and pauses the monitors directly (their flags are
// atomic). `running` and the count of resumes not yet served change under the lock and the thread
// waits on them as its condition, so neither a stop nor a resume that comes between the thread's
// check and its wait is lost.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/detections/IDetection.h"

class CrmManager;
class VtotEventSender;
namespace vtotv3 {
class TrackingManager;
}

class Detections {
 public:
  // Creates the monitors and the sender (enabled by the parameters' sendNyraToGameOptions), starts
  // the sender, runs the installed-from-ad check and initialises the monitors.
  Detections(std::string name, std::weak_ptr<CrmManager> crmManager,
             std::weak_ptr<vtotv3::TrackingManager> trackingManager, std::weak_ptr<OnlineFramework::InitParams> params);
  // Destroys the monitors, then the sender (which takes its callback out of the game options).
  ~Detections();
  Detections(const Detections&) = delete;
  Detections& operator=(const Detections&) = delete;

  // Every monitor resumes, and the thread makes one more pass.
  void Resume();
  // The loop ends: every monitor is closed and the thread woken; it runs the monitors no more.
  void Stop();
  // The body of the detections thread.
  void Loop();

  // The monitors, in creation order (the framework pauses each of them).
  const std::vector<std::unique_ptr<IDetection>>& Monitors() const { return monitors_; }
  const VtotEventSender* EventSender() const { return eventSender_.get(); }
  const std::string& Name() const { return name_; }

 private:
  bool running_ = true;            // under mutex_
  std::uint64_t resumesOwed_ = 0;  // under mutex_: resumes the thread has not made a pass for yet
  std::condition_variable wakeUp_;
  std::string name_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<IDetection>> monitors_;
  std::unique_ptr<VtotEventSender> eventSender_;
  std::weak_ptr<CrmManager> crmManager_;
  std::weak_ptr<vtotv3::TrackingManager> trackingManager_;
  std::weak_ptr<OnlineFramework::InitParams> params_;
};
