/*
 * Fills a waiting scene with the description's two texts and turns a click or the back key into
 * one dismissal. OnEnter loads the scene and binds its label and button, and OnActivate connects
 * the click, so it relies on OnEnter having run first. A missing scene or button leaves the button
 * pointer null, and OnActivate then connects nothing.
 */
#include "GameStates/PopUps/GS_PopUpWaiting.h"

#include <utility>

#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "text/LocalizationManager.h"

PopUpWaitingDesc::PopUpWaitingDesc(kiv::String captionText, kiv::String button)
    : caption(std::move(captionText)), buttonText(std::move(button)) {
  if (!buttonText.IsEmpty()) return;
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Without a localization manager the key itself becomes the button's text.
  buttonText = texts ? texts->Table().Lookup("STR_UI_CANCEL") : kiv::String("STR_UI_CANCEL");
}

GS_PopUpWaiting::GS_PopUpWaiting(const PopUpWaitingDesc& desc, std::int32_t kind)
    : GS_PopUp(kind), caption_(desc.caption), buttonText_(desc.buttonText) {
  sceneName = kScene;
}

void GS_PopUpWaiting::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  // A scene already present is kept, so a repeated entry neither loads nor binds twice.
  if (scene_) return;
  if (!LoadScene(kiv::String(kScene))) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUp] the pop-up scene '%s' is missing", kScene);
    return;
  }
  const std::shared_ptr<Widget> caption = scene_->FindDescendant(kiv::String("caption"));
  if (kiv::IsKindOf<LabelWidget>(caption.get())) {
    captionLabel_ = std::static_pointer_cast<LabelWidget>(caption);
    captionLabel_->SetText(caption_);
  }
  const std::shared_ptr<Widget> button = scene_->FindDescendant(kiv::String("btn_dismiss"));
  if (kiv::IsKindOf<ButtonWidget>(button.get())) {
    dismissButton_ = std::static_pointer_cast<ButtonWidget>(button);
    dismissButton_->SetText(buttonText_);
  }
}

void GS_PopUpWaiting::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  if (dismissButton_)
    connections_.Add(dismissButton_->OnClicked,
                     dismissButton_->OnClicked->Connect([this](std::shared_ptr<ButtonWidget>) { Dismiss(); }));
}

void GS_PopUpWaiting::Dismiss() {
  // A second dismissal, such as the back key after a click, ends here and emits nothing.
  if (Closed()) return;
  // Holds a shared pointer across Close, so the pop-up still exists for the dismissed signal even
  // if closing drops its last other owner.
  const std::shared_ptr<GS_PopUp> self = Self();
  Close();
  dismissedSignal.Emit(self);
}
