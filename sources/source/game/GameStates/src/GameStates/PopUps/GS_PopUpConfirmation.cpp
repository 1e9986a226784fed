/*
 * Puts a yes/no question on top of the message pop-up. The descriptor's factories each prepare a
 * message part and hand it to one private constructor, which stamps the yes side onto it. The
 * pop-up then runs the base step first in each override and adds its own part: the no button in
 * BuildUi, its click in OnActivate, a tracking signal on entry, activation and exit. Both ways of
 * saying no end in OnDecline.
 */
#include "GameStates/PopUps/GS_PopUpConfirmation.h"

#include <utility>

#include "Profile/AppTrackingManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"

// The factories all end here, so this label and sound replace whatever the message part carried.
// The no side keeps its defaults from the header unless the caller changes it afterwards.
PopUpConfirmationDesc::PopUpConfirmationDesc(PopUpMessageDesc part) : message(std::move(part)) {
  message.buttonLabel = kiv::String(kYesLabel);
  message.clickSound = kiv::String(kSound);
}

PopUpConfirmationDesc::PopUpConfirmationDesc(kiv::String caption, kiv::String message, bool animated)
    : PopUpConfirmationDesc(
          PopUpMessageDesc::WithText(kiv::String(kScene), std::move(caption), std::move(message), animated)) {}

PopUpConfirmationDesc PopUpConfirmationDesc::InitDefault(bool animated) {
  return PopUpConfirmationDesc(PopUpMessageDesc::WithScene(kiv::String(kScene), animated));
}

PopUpConfirmationDesc PopUpConfirmationDesc::InitUpdate(kiv::String scene, bool animated) {
  return PopUpConfirmationDesc(PopUpMessageDesc::WithScene(std::move(scene), animated));
}

PopUpConfirmationDesc PopUpConfirmationDesc::InitTitled(kiv::String scene, kiv::String caption, kiv::String message,
                                                        bool animated) {
  return PopUpConfirmationDesc(
      PopUpMessageDesc::WithText(std::move(scene), std::move(caption), std::move(message), animated));
}

PopUpConfirmationDesc PopUpConfirmationDesc::InitExtended(kiv::String scene, kiv::String caption, kiv::String message,
                                                          kiv::String secondLabel, kiv::String extraText,
                                                          bool animated) {
  return PopUpConfirmationDesc(PopUpMessageDesc::Extended(std::move(scene), std::move(caption), std::move(message),
                                                          std::move(secondLabel), std::move(extraText), animated));
}

// The base receives the message part alone. The no button's settings are copied, because BuildUi,
// OnActivate and OnDecline read them long after the constructor.
GS_PopUpConfirmation::GS_PopUpConfirmation(const PopUpConfirmationDesc& desc, std::shared_ptr<std::int32_t> answer,
                                           std::int32_t kind)
    : GS_PopUpMessage(desc.message, std::move(answer), kind),
      noLabel_(desc.noLabel),
      noSound_(desc.noSound),
      hasNoButton_(desc.hasNoButton) {}

void GS_PopUpConfirmation::BuildUi() {
  GS_PopUpMessage::BuildUi();
  if (!hasNoButton_) return;
  const std::shared_ptr<Widget> close = scene_->FindDescendant(kiv::String("btn_close"));
  // The kind check makes the static cast below valid. A scene whose "btn_close" is another kind of
  // widget leaves noButton_ empty and unlabelled.
  if (!kiv::IsKindOf<ButtonContainer>(close.get())) return;
  noButton_ = std::static_pointer_cast<ButtonContainer>(close);
  SetButtonLabel(noButton_, noLabel_);
}

void GS_PopUpConfirmation::OnEnter(std::int32_t covered) {
  GS_PopUpMessage::OnEnter(covered);
  // TrackingScreen is virtual, so a derived question reports its own id through this same code.
  // With no live hub the signal is skipped and the pop-up works as usual.
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(TrackingScreen());
}

void GS_PopUpConfirmation::OnExit() {
  GS_PopUpMessage::OnExit();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(TrackingScreen());
}

void GS_PopUpConfirmation::OnActivate(std::int32_t uncovered) {
  GS_PopUpMessage::OnActivate(uncovered);
  if (hasNoButton_) ConnectClick(noButton_, [this] { OnDecline(); });
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(TrackingScreen());
}

void GS_PopUpConfirmation::OnBack() { OnDecline(); }

void GS_PopUpConfirmation::OnDecline() {
  // The no button and the back key can both arrive here; once the pop-up has closed, a second
  // decline neither plays the sound nor answers again.
  if (Closed()) return;
  PlaySound(noSound_);
  Answer(2);
}
