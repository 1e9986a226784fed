#include "GameStates/GS_ResultScreen.h"

#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/StartupScreens.h"

void GS_ResultScreen::StartLoading() { GS_TopBar::Services().StartLoad(kMenuScene, GS_Loading::kLobby); }
