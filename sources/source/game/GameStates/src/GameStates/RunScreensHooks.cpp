/*
 * Connects the run's hooks to screens of the game states. The revive hook hands its pop-up to the
 * gate itself, while the others return a screen to the caller.
 */
#include "GameStates/RunScreensHooks.h"

#include <memory>

#include "Characters/CharactersHooks.h"
#include "GameModes/GameModesHooks.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"

void InstallRunScreensHooks() {
  // The gate is looked up at each call, so without one no pop-up is made.
  CharactersHooks::Instance().openRevivePopUp = [](const ReviveOffer& offer) {
    if (PopUpGate* gate = PopUpGate::Instance())
      gate->AddPopUp(std::make_shared<GS_PopUpRevive>(offer), offer.priority, offer.layer);
  };
  CharactersHooks::Instance().makeResultScreen = [](bool tapped) {
    return std::static_pointer_cast<ScreenBase>(std::make_shared<GS_ResultScreen>(tapped));
  };
  GameModesHooks& modes = GameModesHooks::Instance();
  // This hook takes no tapped argument, so the screen gets false.
  modes.makeResultScreen = [] {
    return std::static_pointer_cast<ScreenBase>(std::make_shared<GS_ResultScreen>(false));
  };
  modes.makeTutorialBasicFlowPopUp = [] {
    return std::static_pointer_cast<ScreenBase>(GS_PopUpTutorialBasicFlow::Open());
  };
}
