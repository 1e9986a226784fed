#pragma once
// CloudAutoSave: saves the profile to the cloud on its own schedule once the online client is
// ready.
class CloudAutoSave {
 public:
  CloudAutoSave();
  ~CloudAutoSave();
  CloudAutoSave(const CloudAutoSave&) = delete;
  CloudAutoSave& operator=(const CloudAutoSave&) = delete;
  // The auto-save while it lives; null otherwise.
  static CloudAutoSave* Instance();

  // The online client finished initialising: cloud saves may start.
  void OnOnlineReady() { onlineReady = true; }

  bool onlineReady = false;
};
