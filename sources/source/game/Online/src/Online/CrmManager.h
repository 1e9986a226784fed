#pragma once
// CrmManager: the live-operations manager (campaigns, offers and messages from the CRM back end).
// The frame updates it in the loading and menu modes while it is enabled; the game pauses and
// resumes it with the application.
class CrmManager {
 public:
  CrmManager();
  virtual ~CrmManager();
  CrmManager(const CrmManager&) = delete;
  CrmManager& operator=(const CrmManager&) = delete;
  // The manager while it lives; null otherwise.
  static CrmManager* Instance();

  virtual void Update() {}
  virtual void Pause() { paused = true; }
  virtual void Resume() { paused = false; }

  bool enabled = false;
  bool paused = false;
};
