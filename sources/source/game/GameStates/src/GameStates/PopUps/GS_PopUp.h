#pragma once
// GS_PopUp: the base of the pop-up screens. A pop-up is opened through the pop-up gate
// (PopUpGate::AddPopUp), which hands it to the pop-up screen group on screen layer 2, shown by
// priority; its kind tells the screen lists which pop-up it is. Closing a pop-up that is not shown
// yet keeps it from being shown.
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/GameState.h"
#include "core/Signal.h"

class GS_PopUp : public GameState {
 public:
  static constexpr std::int32_t kStateId = 1;
  static constexpr std::int32_t kPopUpLayer = 2;

  explicit GS_PopUp(std::int32_t popUpKind, std::string scene = std::string());

  // While a pop-up is active the game is in a pop-up mode.
  void OnActivate(std::int32_t uncoveredId) override;
  void OnDeactivate() override;

  // Takes the pop-up away: asks the screen stack to close it when it is shown, and marks it so
  // that it is not shown later when it still waits.
  virtual void Close();
  bool Closed() const { return closed_; }
  std::int32_t Kind() const { return groupKind; }

  // The answer slot a pop-up with buttons writes when it closes (1 its confirming button, 2 the
  // other); none when its opener does not ask.
  std::shared_ptr<std::int32_t> answerSlot;
  // Closes the pop-up with the answer of a button: the slot is written first, then the pop-up
  // closes and raises its close signal.
  void Answer(std::int32_t answer);
  // Raised once, when the pop-up closes (by an answer or by Close).
  kiv::Signal<> closedSignal;

 private:
  bool closed_ = false;
};
