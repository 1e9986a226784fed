/*
 * Settles the button's text when the pop-up is made, and on a press runs the handlers before
 * closing.
 */
#include "GameStates/PopUps/TimeSyncPopUp.h"

#include <utility>

#include "text/LocalizationManager.h"

TimeSyncPopUp::TimeSyncPopUp(std::string message, std::string buttonText)
    : GS_PopUp(kPopUpKind), message_(std::move(message)), buttonText_(std::move(buttonText)) {
  if (buttonText_.empty()) {
    const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
    // Without a localization manager the key itself becomes the text, so the button is not blank.
    buttonText_ = texts ? std::string(texts->Table().Lookup("STR_UI_CANCEL").View()) : std::string("STR_UI_CANCEL");
  }
}

void TimeSyncPopUp::PressButton() {
  // A handler may drop the last other reference to the pop-up.
  const ScreenPtr keep = weak_from_this().lock();
  buttonSignal.Emit();
  Close();
}
