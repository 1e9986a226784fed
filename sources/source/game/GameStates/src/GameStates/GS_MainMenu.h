#pragma once
// GS_MainMenu: the lobby, the screen the player returns to from the online screens.
#include "GameStates/GameState.h"

class GS_MainMenu : public GameState {
 public:
  static constexpr std::int32_t kStateId = 3;

  GS_MainMenu() : GameState(kStateId) {}
};
