#pragma once
// OnlineManager: the game's online side as the rest of the game sees it. The manager start-up
// creates it, starts it and lists it with the profile's listeners and achievement listeners; the
// shutdown takes it out of both lists before it ends. Its start brings the online client up
// through the game services; while those hold no online client the game runs offline and the
// start leaves the manager unstarted.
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
};
