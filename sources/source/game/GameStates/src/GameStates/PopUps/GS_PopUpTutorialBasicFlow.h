#pragma once
// GS_PopUpTutorialBasicFlow: the message that the tutorial run is complete (pop-up kind 19). For now
// its texts; leading back to the menu comes with the tutorial.
#include <memory>

#include "GameStates/PopUps/GS_PopUpMessage.h"

class GS_PopUpTutorialBasicFlow : public GS_PopUpMessage {
 public:
  static constexpr std::int32_t kPopUpKind = 19;

  GS_PopUpTutorialBasicFlow()
      : GS_PopUpMessage(PopUpMessageDesc(kiv::String("$STR_TUTORIAL_START_TITLE"),
                                         kiv::String("$STR_TUTORIAL_BASICFLOW_BODY_COMPLEATE")),
                        nullptr, kPopUpKind) {}

  // A new pop-up, for the pop-up gate.
  static std::shared_ptr<GS_PopUpTutorialBasicFlow> Open() { return std::make_shared<GS_PopUpTutorialBasicFlow>(); }
};
