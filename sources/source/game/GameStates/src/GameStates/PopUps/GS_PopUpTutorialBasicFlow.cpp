#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"

#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/StartupScreens.h"

void GS_PopUpTutorialBasicFlow::OnBack() {
  if (Closed()) return;
  // The load closes the base layer's screens; the message answers after it, so its own close
  // follows.
  const std::shared_ptr<GS_PopUp> keep = Self();
  GS_TopBar::Services().StartLoad(kMenuScene, GS_Loading::kLevelSelect);
  GS_PopUpMessage::OnAccept();
}
