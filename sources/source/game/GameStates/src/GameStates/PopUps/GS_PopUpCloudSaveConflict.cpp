/*
 * Shows the downloaded save and the local one side by side and records which the player picks. The
 * first enter loads the scene and binds both sides through the same routine; every activation then
 * reads fresh summaries, fills the labels and connects the two buttons. A choice travels through
 * Choose to the base's Answer, which writes the shared slot and closes.
 */
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"

#include <algorithm>
#include <utility>

#include "GameStates/WidgetFind.h"
#include "Online/CloudAutoSave.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextFormats.h"

namespace {

// The labels are held weakly, so one that the layout lacks or that has been destroyed is skipped.
void ShowText(const std::weak_ptr<LabelWidget>& weak, const kiv::String& text) {
  if (const std::shared_ptr<LabelWidget> label = weak.lock()) label->SetText(text);
}

std::uint32_t Seconds(std::int64_t value) {
  // Clamps instead of wrapping: -5 becomes 0, and 5000000000 becomes 4294967295.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
}

}  // namespace

GS_PopUpCloudSaveConflict::GS_PopUpCloudSaveConflict(std::shared_ptr<std::int32_t> answer) : GS_PopUp(kPopUpKind) {
  answerSlot = std::move(answer);
  sceneName = kScene;
}

void GS_PopUpCloudSaveConflict::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  // A pop-up shown again keeps its scene and bindings. After a failed load the scene is still
  // empty, so the next enter tries again.
  if (scene_) return;
  if (!LoadScene(kiv::String(kScene))) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUp] the pop-up scene '%s' is missing", kScene);
    return;
  }
  BindBackgroundBlocker();
  const std::shared_ptr<WidgetContainer> body = FindAs<WidgetContainer>(scene_.get(), "main_body");
  // Both bodies use the same widget names, so each side is searched under its own body; a search
  // from the scene could not tell them apart.
  BindSummaryLabels(cloud_, FindAs<WidgetContainer>(body.get(), "body_remote").get());
  BindSummaryLabels(local_, FindAs<WidgetContainer>(body.get(), "body_local").get());
}

void GS_PopUpCloudSaveConflict::BindSummaryLabels(ConflictSide& side, const WidgetContainer* body) {
  side.from = FindAs<LabelWidget>(body, "lbl_from");
  side.playTime = FindAs<LabelWidget>(body, "lbl_playtime");
  side.stars = FindAs<LabelWidget>(body, "lbl_stars");
  side.rings = FindAs<LabelWidget>(body, "lbl_rings");
  side.team = FindAs<LabelWidget>(body, "lbl_team");
  side.buddies = FindAs<LabelWidget>(body, "lbl_buddy");
  side.button = FindAs<ButtonContainer>(body, "btn_accept");
}

SaveSummary GS_PopUpCloudSaveConflict::Summary(bool cloud) {
  if (cloud) {
    const CloudAutoSave* autoSave = CloudAutoSave::Instance();
    // Without the manager concerned, either side falls back to a default summary, so the pop-up
    // still opens.
    return autoSave ? SaveSummary::FromRecord(autoSave->DownloadedRecord()) : SaveSummary();
  }
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetSaveSummary() : SaveSummary();
}

void GS_PopUpCloudSaveConflict::FillSummary(const ConflictSide& side, bool cloud) {
  const SaveSummary summary = Summary(cloud);
  ShowText(side.stars, kiv::SafeFormat("%d", summary.stars));
  ShowText(side.team, kiv::SafeFormat("%d", summary.characters));
  ShowText(side.buddies, kiv::SafeFormat("%d", summary.buddies));
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // The plain counts above need no localization and are already shown. Without the manager, the
  // rings, play time and caption keep their previous text.
  if (!texts) return;
  const kiv::TextFormats& formats = texts->Formats();
  kiv::String rings;
  formats.Formatter(formats.Current().quantityStyle)
      .FormatInt(rings, static_cast<std::int32_t>(std::clamp<std::int64_t>(summary.rings, INT32_MIN, INT32_MAX)));
  ShowText(side.rings, rings);
  ShowText(side.playTime, formats.FormatDuration(Seconds(summary.playTime)));
  // The caption is a localized text: it fills its place through the checked formatter only.
  const kiv::String date = formats.FormatDate(Seconds(summary.lastSaveDate));
  ShowText(side.from, kiv::SafeFormat(texts->Table().Lookup(cloud ? kCloudCaption : kLocalCaption), date.View()));
}

void GS_PopUpCloudSaveConflict::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  // The fill is repeated on each activation because either save may have changed while the pop-up
  // was inactive.
  FillSummary(cloud_, true);
  FillSummary(local_, false);
  ConnectClick(local_.button.lock(), [this] { OnKeepLocal(); });
  ConnectClick(cloud_.button.lock(), [this] { OnTakeCloud(); });
}

// The opener reads the choice from the shared slot: 1 keeps the local save, 2 takes the cloud one.
void GS_PopUpCloudSaveConflict::OnKeepLocal() { Choose(1); }

void GS_PopUpCloudSaveConflict::OnTakeCloud() { Choose(2); }

void GS_PopUpCloudSaveConflict::Choose(std::int32_t answer) {
  // Answer ignores a repeat by itself, but without this check the sound would play for it.
  if (Closed()) return;
  PlaySound(kiv::String(kSound));
  Answer(answer);
}
