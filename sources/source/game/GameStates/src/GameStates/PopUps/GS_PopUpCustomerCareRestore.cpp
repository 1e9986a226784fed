/*
 * Shows the summary of a save from customer care and collects the player's answer. The optional
 * flag, fixed at construction, decides which button group stays visible, where the summary comes
 * from and what the back key does. OnEnter loads the scene and finds the widgets once; OnActivate
 * refills the labels and connects the buttons each time. Widgets the scene lacks stay null, and
 * the label code skips them.
 */
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"

#include <utility>

#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextFormats.h"

namespace {

// A null parent gives null, so lookups can be chained: if "body" is missing, each label below it
// comes out null and ShowText passes over it.
template <typename T>
std::shared_ptr<T> FindAs(const WidgetContainer* in, const char* name) {
  if (!in) return nullptr;
  std::shared_ptr<Widget> found = in->FindDescendant(kiv::String(name));
  return kiv::IsKindOf<T>(found.get()) ? std::static_pointer_cast<T>(found) : nullptr;
}

void ShowText(const std::shared_ptr<LabelWidget>& label, const kiv::String& text) {
  if (label) label->SetText(text);
}

}  // namespace

GS_PopUpCustomerCareRestore::GS_PopUpCustomerCareRestore(std::shared_ptr<std::int32_t> answer, bool optional,
                                                         const SaveSummary& offered)
    : GS_PopUp(kKind), optional_(optional), offered_(offered) {
  answerSlot = std::move(answer);
  sceneName = kScene;
}

void GS_PopUpCustomerCareRestore::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  // A pop-up entered again keeps its scene and the widgets already bound to it.
  if (scene_) return;
  if (!LoadScene(kiv::String(kScene))) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUp] the pop-up scene '%s' is missing", kScene);
    return;
  }
  const std::shared_ptr<WidgetContainer> body = FindAs<WidgetContainer>(scene_.get(), "body");
  from_ = FindAs<LabelWidget>(body.get(), "lbl_from");
  playTime_ = FindAs<LabelWidget>(body.get(), "lbl_playtime");
  stars_ = FindAs<LabelWidget>(body.get(), "lbl_stars");
  rings_ = FindAs<LabelWidget>(body.get(), "lbl_rings");
  team_ = FindAs<LabelWidget>(body.get(), "lbl_team");
  buddies_ = FindAs<LabelWidget>(body.get(), "lbl_buddy");
  const std::shared_ptr<WidgetContainer> optionalGroup = FindAs<WidgetContainer>(scene_.get(), "btn_optional");
  const std::shared_ptr<WidgetContainer> mandatoryGroup = FindAs<WidgetContainer>(scene_.get(), "btn_mandatory");
  // Both groups are searched for the same name, "btn_accept", so the search must start at the
  // chosen group and not at the scene, or it could find the hidden group's button.
  const std::shared_ptr<WidgetContainer>& group = optional_ ? optionalGroup : mandatoryGroup;
  const std::shared_ptr<WidgetContainer>& other = optional_ ? mandatoryGroup : optionalGroup;
  if (other) other->SetVisible(false);
  // In a mandatory restore cancel_ stays null, and OnActivate connects no cancel click.
  if (optional_) cancel_ = FindAs<ButtonContainer>(group.get(), "btn_cancel");
  accept_ = FindAs<ButtonContainer>(group.get(), "btn_accept");
}

SaveSummary GS_PopUpCustomerCareRestore::Summary() const {
  if (optional_) return offered_;
  // A mandatory restore reads the running profile anew on each call, so the labels follow the
  // profile's present state. Without a profile manager it shows a default summary.
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetSaveSummary() : SaveSummary();
}

void GS_PopUpCustomerCareRestore::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  const SaveSummary summary = Summary();
  ShowText(stars_, kiv::SafeFormat("%d", summary.stars));
  ShowText(team_, kiv::SafeFormat("%d", summary.characters));
  ShowText(buddies_, kiv::SafeFormat("%d", summary.buddies));
  // Rings, play time and date need the language's formats. Without the localization manager these
  // three labels keep the scene's text, while the plain counts above are still filled.
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    const kiv::TextFormats& formats = texts->Formats();
    kiv::String rings;
    // The count is 64-bit but the formatter gets 32 bits, so it is capped: 3,000,000,000 rings
    // show as 2,147,483,647 instead of wrapping to a negative number.
    const std::int64_t ringCount = summary.rings;
    formats.Formatter(formats.Current().quantityStyle)
        .FormatInt(rings, static_cast<std::int32_t>(ringCount > INT32_MAX ? INT32_MAX : ringCount));
    ShowText(rings_, rings);
    // Negative times are raised to 0 before the unsigned cast; -1 would otherwise become
    // 4,294,967,295 seconds. The save date below is treated the same way.
    ShowText(playTime_,
             formats.FormatDuration(static_cast<std::uint32_t>(summary.playTime < 0 ? 0 : summary.playTime)));
    const kiv::String date =
        formats.FormatDate(static_cast<std::uint32_t>(summary.lastSaveDate < 0 ? 0 : summary.lastSaveDate));
    // The translated text is itself the format, with the date as its argument. The date has a
    // named variable so that the view passed here stays valid during the call.
    ShowText(from_, kiv::SafeFormat(texts->Table().Lookup("STR_CUSTOMER_CARE_REMOTE_SAVE"), date.View()));
  }
  ConnectClick(accept_, [this] { OnAccept(); });
  if (optional_) ConnectClick(cancel_, [this] { OnCancel(); });
}

void GS_PopUpCustomerCareRestore::OnBack() {
  if (optional_)
    OnCancel();
  else
    GS_PopUp::OnBack();
}

void GS_PopUpCustomerCareRestore::OnAccept() {
  if (Closed()) return;
  PlaySound(kiv::String(kSound));
  Answer(1);
}

void GS_PopUpCustomerCareRestore::OnCancel() {
  // The optional test keeps answer 2 impossible for a mandatory restore, whoever calls this.
  if (Closed() || !optional_) return;
  PlaySound(kiv::String(kSound));
  Answer(2);
}
