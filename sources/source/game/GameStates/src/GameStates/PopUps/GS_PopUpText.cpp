/*
 * Keeps the texts from the descriptor until the first entry, when the scene is loaded and BuildUi
 * writes them into its widgets.
 */
#include "GameStates/PopUps/GS_PopUpText.h"

#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"

GS_PopUpText::GS_PopUpText(const PopUpTextDesc& desc, std::int32_t kind)
    : GS_PopUp(kind, 0, desc.animated), caption_(desc.caption), message_(desc.message) {
  sceneName = std::string(desc.scene.View());
}

void GS_PopUpText::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  if (scene_) return;
  if (!LoadScene(kiv::String(sceneName.c_str()))) {
    // Without its layout the pop-up still answers the back key.
    KIV_LOG(kiv::kLogWarning, "[GS_PopUp] the pop-up scene '%s' is missing", sceneName.c_str());
    return;
  }
  BuildUi();
}

void GS_PopUpText::BuildUi() {
  GS_PopUp::BuildUi();
  // Needs a loaded scene_, which OnEnter ensures. A widget that is missing or of another type is
  // skipped, so a layout may leave out either text.
  if (auto* caption = kiv::Cast<LabelWidget>(scene_->FindDescendant(kiv::String("caption")).get()))
    caption->SetText(caption_);
  if (auto* message = kiv::Cast<TextAreaWidget>(scene_->FindDescendant(kiv::String("message")).get()))
    message->SetText(message_);
}
