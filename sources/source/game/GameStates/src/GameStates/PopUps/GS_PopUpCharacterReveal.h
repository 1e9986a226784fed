#pragma once
// GS_PopUpCharacterReveal: the pop-up that presents a character the player has just obtained (kind
// 33, scene "popups/character_reveal"). For now the character it presents; its picture, message
// and music come with the pop-ups.
#include <cstdint>

#include "GameStates/PopUps/GS_PopUp.h"

class GS_PopUpCharacterReveal : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 33;

  explicit GS_PopUpCharacterReveal(std::int32_t characterId) : GS_PopUp(kPopUpKind), characterId(characterId) {
    sceneName = "popups/character_reveal";
  }

  std::int32_t characterId;
};
