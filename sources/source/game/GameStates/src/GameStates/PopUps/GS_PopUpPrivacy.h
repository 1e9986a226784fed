#pragma once
// GS_PopUpPrivacy: the privacy notice. Accepting it records the acceptance in the player's profile
// and starts the consent check, unless the compliance restrictions forbid the consent flow.
#include "GameStates/PopUps/GS_PopUp.h"

class GS_PopUpPrivacy : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 9;
  static constexpr const char* kScene = "popups/coppa";

  GS_PopUpPrivacy() : GS_PopUp(kPopUpKind) { sceneName = kScene; }

  // The accept button.
  void OnAccept();
};
