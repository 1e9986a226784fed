#pragma once
// GS_PopUpNotEnoughSpace: the message that the device has too little free space for the game's
// saves (kind 0): "$STR_POPUP_NOT_ENOUGH_SPACE_TITLE" over "$STR_POPUP_NOT_ENOUGH_SPACE_BODY_1".
// Its button closes it.
#include "GameStates/PopUps/GS_PopUpMessage.h"

class GS_PopUpNotEnoughSpace : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kPopUpKind = 0;

  GS_PopUpNotEnoughSpace()
      : GS_PopUpMessage(
            PopUpMessageDesc{"$STR_POPUP_NOT_ENOUGH_SPACE_TITLE", "$STR_POPUP_NOT_ENOUGH_SPACE_BODY_1", kPopUpKind}) {}
};
