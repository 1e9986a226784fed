// The Game's side of the menus: the privacy notice the level select asks for, the loads the menus
// start (a mission's level, the menu after the tutorial run), the key that presses the top
// screen's main button and the back key.
#include "Game/Game.h"
#include "Game/GameLoadingHooks.h"
#include "Game/PrivacyNoticeHolder.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/TutorialHooks.h"
#include "Screens/ScreenManager.h"

void Game::ShowPrivacyNoticeIfNeeded() {
  if (privacyNotice_) privacyNotice_->ShowIfNeeded();
}

void Game::StartLoad(const kiv::String& scene, std::int32_t nextScreen, std::int32_t levelSelectArgument) {
  if (!screenManager_ || !services_ || !loadingHooks_) return;
  ScreenLayer& layer = screenManager_->Layer(0);
  // The screens of the base layer go now (the pop-up that asks for the load lies on layer 2).
  while (layer.PopTop()->id != 0) {
  }
  auto loading = std::make_shared<GS_Loading>(services_->Level(), *loadingHooks_, kTemplateLibrary, scene, nextScreen,
                                              nextScreen == GS_Loading::kLevel ? 61 : 34, levelSelectArgument);
  loading->lifeFlags |= ScreenBase::kQueued;
  layer.Queue(loading);
}

bool Game::PressMainButton() {
  if (!screenManager_) return false;
  // A tutorial step over the screens meets the key as it meets a tap: the key cannot press the
  // button below past the step's hint.
  if (TutorialHooks::Get().PressMainButton()) return true;
  for (std::int32_t index = ScreenManager::kLayerCount - 1; index >= 0; --index) {
    const auto& stack = screenManager_->Layer(index).Stack();
    if (!stack.empty()) return stack.back()->PressMainButton();
  }
  return false;
}

void Game::PressBack() {
  if (!eventDispatcher_) return;
  EventRecord back;
  back.type = kBackEvent;
  eventDispatcher_->Dispatch(back);
}
