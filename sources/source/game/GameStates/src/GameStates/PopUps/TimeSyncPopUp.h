#pragma once
// TimeSyncPopUp: the pop-up that waits for the server's time. It shows a message and one button;
// an empty button text shows the localized "STR_UI_CANCEL". Handlers connect to the button's
// signal.
#include <string>

#include "GameStates/PopUps/GS_PopUp.h"
#include "core/Signal.h"

class TimeSyncPopUp : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 22;

  TimeSyncPopUp(std::string message, std::string buttonText);

  const std::string& Message() const { return message_; }
  const std::string& ButtonText() const { return buttonText_; }
  // The player pressed the button: the handlers run, then the pop-up closes.
  void PressButton();

  kiv::Signal<> buttonSignal;

 private:
  std::string message_;
  std::string buttonText_;
};
