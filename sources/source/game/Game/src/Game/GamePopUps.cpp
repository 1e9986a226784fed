/*
 * Carries out the pop-ups' requests as calls and flag changes on one Game. Raising the exit
 * question succeeds only while its flag is down, so a second request gets false until the flag is
 * cleared.
 */
#include "Game/GamePopUps.h"

#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunScreens.h"
#include "GameStates/InLevelHooks.h"
#include "tutorial/MgrTutorial.h"

void GamePopUpServices::PrepareForExit() {
  game_.PrepareForExit();
  // A desktop program leaves when asked to; the host's frame loop reads the flag.
  game_.exitRequested = true;
}

bool GamePopUpServices::RaiseExitQuestion() {
  if (game_.exitQuestionOpen) return false;
  game_.exitQuestionOpen = true;
  return true;
}

void GamePopUpServices::ClearExitQuestion() { game_.exitQuestionOpen = false; }

bool GamePopUpServices::ReleaseHintHold() {
  if (!game_.hintHold) return false;
  game_.hintHold = false;
  SetLevelPause(false);
  // A tween already resting at speed 1 is left alone; one at 1 but heading for 0.5 is still turned
  // back.
  if (game_.timeScaleTween.current != 1.0f || game_.timeScaleTween.target != 1.0f) game_.timeScaleTween.SetTarget(1.0f);
  return true;
}

void GamePopUpServices::HideTutorialPopUp() {
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->HideTutorialPopUp();
}
