#pragma once
#include <memory>

// LanguageUpdater: sends the device information again when the player changes the language, one
// task at a time: a change made while a send is pending adds nothing (the pending task reads the
// device's facts when it starts). Main thread only.
class TaskUpdateDeviceInfo;

class LanguageUpdater {
 public:
  LanguageUpdater();
  ~LanguageUpdater();
  LanguageUpdater(const LanguageUpdater&) = delete;
  LanguageUpdater& operator=(const LanguageUpdater&) = delete;
  // The process-wide updater while it lives; null otherwise.
  static LanguageUpdater* Instance();

  // Queues one TaskUpdateDeviceInfo with the job manager unless one is pending, the online client
  // has no platform layer to ask, or there is no job manager.
  void SendDeviceInfo();
  // The queue's completion: whatever the outcome, the next change sends again.
  void OnDeviceInfoSent(bool success, int code);
  bool IsPending() const { return pending_ != nullptr; }

 private:
  const TaskUpdateDeviceInfo* pending_ = nullptr;
  // The queue's completion reaches the updater only while it lives.
  std::shared_ptr<LanguageUpdater*> self_ = std::make_shared<LanguageUpdater*>(this);
};
