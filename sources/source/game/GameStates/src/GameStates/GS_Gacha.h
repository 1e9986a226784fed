#pragma once
// GS_Gacha: the gacha screen, opened over the level select (a load may end on it). Until the gacha
// is built it is a plain screen with its id.
#include "GameStates/GameState.h"

class GS_Gacha : public GameState {
 public:
  static constexpr std::int32_t kStateId = 32;

  GS_Gacha() : GameState(kStateId) {}
};
