/*
 * Binds the label, tap sensor and hint widget of a loaded scene and turns a tap into the run going
 * on. The scene must be loaded before BuildUi, which otherwise stops after the base part;
 * ReleaseWidgets drops what was bound. OnTap reaches the held run through PopUpServices and the
 * runner or boosters through their managers.
 */
#include "GameStates/PopUps/TapHintPopUp.h"

#include "Boosters/BoosterMgr.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"

TapHintPopUp::TapHintPopUp(const TapHintDesc& desc, std::int32_t kind)
    : GS_PopUp(kind, 0, desc.animated != 0), hintText_(desc.hintText), boosterMode_(desc.boosterMode) {
  sceneName = std::string(desc.scene.View());
}

void TapHintPopUp::BuildUi() {
  GS_PopUp::BuildUi();
  if (!scene_) return;
  const std::shared_ptr<Widget> label = scene_->FindDescendant(kiv::String("lbl_tutorial_hint"));
  if (kiv::IsKindOf<LabelWidget>(label.get())) {
    hintLabel_ = std::static_pointer_cast<LabelWidget>(label);
    hintLabel_->SetText(hintText_);
  }
  const std::shared_ptr<Widget> sensor = scene_->FindDescendant(kiv::String("tap_sensor"));
  // The hint is not a screen: its click lives as long as its widgets.
  if (kiv::IsKindOf<ButtonContainer>(sensor.get()))
    ConnectClick(std::static_pointer_cast<ButtonContainer>(sensor), [this] { OnTap(); });
  const std::shared_ptr<Widget> hint = scene_->FindDescendant(kiv::String("mc_tap_hint"));
  if (kiv::IsKindOf<WidgetContainer>(hint.get())) {
    tapHint_ = std::static_pointer_cast<WidgetContainer>(hint);
    // Starts hidden; TapHintWidget gives the owner access to it.
    tapHint_->SetVisible(false);
  }
}

void TapHintPopUp::OnTap() {
  PopUpServices& services = PopUpServices::Get();
  if (boosterMode_ != 0) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->ActivateBooster(kMagnetBooster, 0, 0.0f);
    // The answer is ignored here: in booster mode the pop-up is hidden whether or not a hold was
    // raised.
    services.ReleaseHintHold();
    services.HideTutorialPopUp();
    return;
  }
  // Testing and releasing are one call, so a second tap gets false and asks for no second jump.
  if (!services.ReleaseHintHold()) return;
  // The hint held the runner before a jump: the tap makes it.
  MgrCharacterMain* characters = MgrCharacterMain::Instance();
  // If a link of this chain is null the jump is left out, but the pop-up is still hidden.
  if (characters && characters->character && characters->character->abilities)
    characters->character->abilities->RequestAbilityKind({nullptr, kHintAbility});
  services.HideTutorialPopUp();
}

void TapHintPopUp::ReleaseWidgets() {
  connections_.DisconnectAll();
  Clear();
  // These pointers share ownership, so keeping them would hold the widgets alive after the scene
  // is dropped.
  hintLabel_.reset();
  tapHint_.reset();
}

void TapHintPopUp::SetHintText(const kiv::String& text) {
  // Stored even when no label is bound, so that a later BuildUi shows it.
  hintText_ = text;
  if (hintLabel_) hintLabel_->SetText(text);
}
