#pragma once
// GS_PopUpTutorialBasicFlow: the message that the tutorial run is complete (pop-up kind 19). Its
// button, the back key and a tap beside it lead back to the menu: the in-level pause is let go, the
// music fades out (0.5 s), the first mission's story dialog is selected (unless already read), and
// every screen of the base layer closes for the menu's loading screen, which ends on the level
// select.
#include <memory>

#include "GameStates/PopUps/GS_PopUpMessage.h"

class GS_PopUpTutorialBasicFlow : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kPopUpKind = 19;
  static constexpr float kMusicFadeS = 0.5f;

  GS_PopUpTutorialBasicFlow()
      : GS_PopUpMessage(PopUpMessageDesc(kiv::String("$STR_TUTORIAL_START_TITLE"),
                                         kiv::String("$STR_TUTORIAL_BASICFLOW_BODY_COMPLEATE")),
                        nullptr, kPopUpKind) {}

  // A new pop-up, for the pop-up gate.
  static std::shared_ptr<GS_PopUpTutorialBasicFlow> Open() { return std::make_shared<GS_PopUpTutorialBasicFlow>(); }

  void OnBack() override;
  void OnAccept() override { OnBack(); }
};
