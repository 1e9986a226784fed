#pragma once
// GameServices: the owner of the game's service objects (platform layer, online client, tracking,
// pop-ups control, CRM, online framework, store catalogue, save-game library, social events).
// Create makes the one instance, Destroy ends it; the frame and the managers reach it through
// Instance. Of its services it creates the save-game library so far; the others are found through
// their own creators when they exist, and everything that asks for a missing service finds none.
#include <memory>

class SaveGameManager;

class GameServices {
 public:
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // Makes the instance when there is none, creating its services in their order; answers it.
  static GameServices* Create();
  // Releases the services in their order and ends the instance; nothing without one.
  static void Destroy();
  // The instance between Create and Destroy; null otherwise.
  static GameServices* Instance();

  // The save-game library (step 8), handed the online client and the platform layer that are
  // alive at creation; empty when its creator found one alive already.
  const std::shared_ptr<SaveGameManager>& GetSaveGameManager() const { return saveGameManager_; }

 private:
  GameServices();
  ~GameServices();

  std::shared_ptr<SaveGameManager> saveGameManager_;
};
