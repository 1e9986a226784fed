#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"

#include "GameStates/GS_Loading.h"
#include "GameStates/GS_StoryDialog.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/StoryDialogMgr.h"
#include "Sound/MusicChannel.h"
#include "text/SafeFormat.h"

void GS_PopUpTutorialBasicFlow::OnBack() {
  if (Closed()) return;
  // The run's end held the game in its in-level pause for this message; the menu starts without it.
  if (InLevelHooks::Get().IsLevelPaused()) SetLevelPause(false);
  if (MusicChannel* music = MusicChannel::Instance()) music->StopAll(kMusicFadeS);
  // The first mission's story opens on the map, unless it was already read.
  if (StoryDialogMgr* dialogs = StoryDialogMgr::Instance()) {
    const kiv::String key = kiv::SafeFormat("%s_%d", GS_StoryDialog::kMissionStart, 1);
    if (dialogs->HasDialog(key)) dialogs->SelectDialog(key);
  }
  // The load closes the base layer's screens; the message answers after it, so its own close
  // follows.
  const std::shared_ptr<GS_PopUp> keep = Self();
  GS_TopBar::Services().StartLoad(kMenuScene, GS_Loading::kLevelSelect);
  GS_PopUpMessage::OnAccept();
}
