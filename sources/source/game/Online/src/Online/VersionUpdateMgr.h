#pragma once
// VersionUpdateMgr: asks the online configuration whether a newer version of the game is out and,
// when the player must update, blocks the game behind the update pop-up. The check runs once the
// online configuration has arrived; until then a requested check waits.
class VersionUpdateMgr {
 public:
  VersionUpdateMgr();
  ~VersionUpdateMgr();
  VersionUpdateMgr(const VersionUpdateMgr&) = delete;
  VersionUpdateMgr& operator=(const VersionUpdateMgr&) = delete;
  // The manager while it lives; null otherwise.
  static VersionUpdateMgr* Instance();

  // Requests a check for a new version.
  void CheckForNewVersion() { checkRequested = true; }

  // A check was requested and has not run yet.
  bool checkRequested = false;
  // The player must update before playing on.
  bool blocking = false;
};
