#pragma once
// The fixed system pop-ups:
// - GS_PopUpExitGame: whether to leave the game (kind 0, priority 30). Yes tells the game's tracking
//   manager of the pause, then prepares the exit through the game's pop-up services; no and the
//   back key decline and clear the game's exit-question flag, so the next back key may ask again.
// - GS_PopUpNoConnectivity: the connectivity error (kind 5, priority 51). Opening it closes the
//   waiting pop-ups of kinds 18, 17, 11 and 14 that need a connection; its button and the back key
//   accept.
#include <cstdint>

#include "GameStates/PopUps/GS_PopUpConfirmation.h"

class GS_PopUpExitGame : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kKind = 0;
  static constexpr std::int32_t kPriority = 30;

  GS_PopUpExitGame();
  // What the back key of the main menu and the level select does: raises the game's exit-question
  // flag and opens the question through the pop-up gate, unless one is open already.
  static std::shared_ptr<GS_PopUpExitGame> Open();
  void OnAccept() override;
  void OnDecline() override;
};

class GS_PopUpNoConnectivity : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kKind = 5;
  static constexpr std::int32_t kPriority = 51;
  static constexpr const char* kCaption = "$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY_TITLE";
  // The kinds of pop-up an error closes, in the order they are looked for.
  static constexpr std::int32_t kClosedKinds[] = {18, 17, 11, 14};

  // buttonLabel: empty keeps "$STR_CAPITAL_OK".
  GS_PopUpNoConnectivity(const kiv::String& message, const kiv::String& buttonLabel);
  void OnActivate(std::int32_t uncovered) override;
  void OnAccept() override;
};
