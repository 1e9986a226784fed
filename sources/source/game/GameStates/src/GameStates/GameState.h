#pragma once
// GameState: the base of every screen of the game. A screen is a ScreenBase with the name of the
// scene it shows; constructed plainly it is the screen with state id 2 whose barriers stop
// updates, drawing and events below it (the level editor's waiting screen).
#include <cstdint>
#include <string>

#include "Screens/ScreenManager.h"

class GameState : public ScreenBase {
 public:
  static constexpr std::int32_t kPlainStateId = 2;

  GameState() : GameState(kPlainStateId) {}
  explicit GameState(std::int32_t stateId, std::string scene = std::string(),
                     std::uint16_t barriers = kBarrierUpdate | kBarrierRender | kBarrierEvents)
      : sceneName(std::move(scene)) {
    id = stateId;
    barrierFlags = barriers;
  }

  // Asks the screen stack to take the screen away at its next step.
  void RequestClose() { lifeFlags |= kCloseRequested; }
  bool CloseRequested() const { return (lifeFlags & kCloseRequested) != 0; }

  std::string sceneName;
};
