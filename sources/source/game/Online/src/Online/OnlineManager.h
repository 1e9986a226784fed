#pragma once
// OnlineManager: the game's online side as the rest of the game sees it. The manager start-up
// creates it, starts it and lists it with the profile's listeners and achievement listeners; the
// shutdown takes it out of both lists before it ends. Its start brings the online client up
// through the game services; while those hold no online client the game runs offline and the
// start leaves the manager unstarted.
#include <functional>
#include <memory>

#include "Online/InboxMgrBase.h"
#include "Online/StandardProfile.h"
#include "Profile/ProfileManager.h"

class OnlineManager : public ProfileListener, public AchievementListener {
 public:
  OnlineManager();
  ~OnlineManager() override;
  OnlineManager(const OnlineManager&) = delete;
  OnlineManager& operator=(const OnlineManager&) = delete;
  // The manager while it lives; null otherwise.
  static OnlineManager* Instance();

  // Answers whether the online side started.
  bool Start();

  bool started = false;

  // The inbox. The constructor makes it with the maker the inbox library installs (none: no inbox);
  // the destruction takes its listener out of the profile synchroniser and ends it.
  using InboxMaker = std::function<std::unique_ptr<InboxMgrBase>()>;
  static void SetInboxMaker(InboxMaker maker);
  InboxMgrBase* GetInbox() { return inbox_.get(); }
  // The online client is ready: the inbox starts listening to the profile merges (once).
  void OnOnlineReady();
  // Per frame: the inbox's update while it has started and the player has completed the tutorial
  // chapter "SaveTeamProfileBuddyUse".
  void Update();

  // The profile synchroniser, whose listeners hear of every merge of the online profile.
  StandardProfile standardProfile;
  bool onlineReady = false;
  bool listenersRegistered = false;

 private:
  static std::unique_ptr<InboxMgrBase> MakeInbox();

  std::unique_ptr<InboxMgrBase> inbox_;
};
