#pragma once
// GamePopUpServices: the Game's side of the pop-ups' services: the exit once the player confirmed it
// (the exit is prepared and the desktop's frame loop ends), the exit question's flag, and the
// tutorial's in-run hint hold with the game-speed override it sent down.
#include "GameStates/PopUps/PopUpServices.h"

class Game;

class GamePopUpServices final : public PopUpServices {
 public:
  explicit GamePopUpServices(Game& game) : game_(game) {}
  void PrepareForExit() override;
  bool RaiseExitQuestion() override;
  void ClearExitQuestion() override;
  bool ReleaseHintHold() override;
  void HideTutorialPopUp() override;

 private:
  Game& game_;
};
