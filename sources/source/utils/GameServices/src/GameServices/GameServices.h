#pragma once
// GameServices: the owner of the game's service objects (platform layer, online client, tracking,
// pop-ups control, CRM, online framework). Create makes the one instance, Destroy ends it; the
// frame and the managers reach it through Instance. It creates none of its services yet: the game
// runs offline, and everything that asks for a service finds none.
class GameServices {
 public:
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // Makes the instance when there is none; answers it.
  static GameServices* Create();
  // Ends the instance; nothing without one.
  static void Destroy();
  // The instance between Create and Destroy; null otherwise.
  static GameServices* Instance();

 private:
  GameServices() = default;
  ~GameServices() = default;
};
