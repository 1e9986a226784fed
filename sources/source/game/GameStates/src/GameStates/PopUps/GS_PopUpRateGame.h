#pragma once
// GS_PopUpRateGame: the invitation to rate the game in the store (pop-up kind 36, scene
// "popups/rate_game"). For now the online switch that may forbid the invitation: the online game
// configuration's "rate_game_popup" sets it; the pop-up and its decision come with the level
// select's invitation.
#include <cstdint>

class GS_PopUpRateGame {
 public:
  static constexpr std::int32_t kPopUpKind = 36;

  // Allows or forbids the invitation from the online side (allowed until told otherwise), with a
  // log line.
  static void SetShouldShowOnline(bool allowed);
  // Whether the online side allows the invitation.
  static bool RateGameAllowedOnline();
};
