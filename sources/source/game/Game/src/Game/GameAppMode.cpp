// The application mode: what the player is looking at, computed from the screens' flags. Other
// parts read it: pop-ups and errors stay away from gameplay, the frame runs CRM only in the loading
// and menu modes, and the input manager turns menu mode and motion on and off with it.
#include "Game/Game.h"
#include "Input/InputManager.h"
#include "core/Log.h"

void Game::UpdateAppMode() {
  const AppModeFlags& f = appModeFlags;
  std::int32_t mode = kAppModeNone;
  if (f.cinematic) {
    mode = kAppModeCinematic;
  } else if (f.countdown) {
    mode = kAppModeCountdown;
  } else if (f.scripted) {
    mode = kAppModeScripted;
  } else if (f.gameplay) {
    mode = kAppModeGameplay;
  }
  if (f.menu) {
    if (f.gameplay) {
      mode = f.popUp ? kAppModeMenuPopUpInGameplay : kAppModeMenuInGameplay;
    } else {
      mode = f.popUp ? kAppModeMenuPopUp : kAppModeMenu;
    }
  } else if (f.popUp) {
    mode = f.gameplay ? kAppModeMenuPopUpInGameplay : kAppModeMenuPopUp;
  }
  // Loading wins over everything and forgets the other screens' flags: the screens it replaces
  // are gone once it ends.
  if (f.loading) {
    appModeFlags = AppModeFlags{};
    appModeFlags.loading = true;
    mode = kAppModeLoading;
  }
  applicationMode = mode;
  if (InputManager* input = InputManager::Instance()) input->SetApplicationMode(mode);
}

void Game::SetAppModeFlag(AppModeFlag flag, bool on) {
  FlagOf(appModeFlags, flag) = on;
  UpdateAppMode();
}

bool Game::AppModeRunsCrm() const {
  switch (applicationMode) {
    case kAppModeLoading:
    case kAppModeMenu:
    case kAppModeMenuPopUp:
    case kAppModeMenuInGameplay:
    case kAppModeMenuPopUpInGameplay:
      return true;
    default:
      return false;
  }
}
