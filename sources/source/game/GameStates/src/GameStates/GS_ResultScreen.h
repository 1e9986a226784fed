#pragma once
// GS_ResultScreen: the screen over a level whose run ended (state id 7). For now its tapped flag:
// made with the flag clear it waits for a first tap before its results stand; the results, rewards
// and the way back to the menu come with the result screen.
#include <cstdint>

#include "GameStates/GameState.h"

class GS_ResultScreen : public GameState {
 public:
  static constexpr std::int32_t kStateId = 7;

  explicit GS_ResultScreen(bool tappedFlag) : GameState(kStateId), tapped(tappedFlag) {}

  // Leaves the level: the menu's loading screen replaces the screens of layer 0.
  void StartLoading();

  bool tapped;
};
