/*
 * Offers a tutorial chapter, and separately shows the recommended characters, each as a pop-up
 * with two buttons. The tutorial offer passes its answer to TutorialHooks with the chapter's key,
 * after the base class has dealt with the button. The character pop-up reports through a shared
 * integer instead, which the opener can keep reading after the pop-up is gone; its scene holds all
 * the characters, and entry removes those not recommended.
 */
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"

#include <algorithm>
#include <string>
#include <utility>

#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/WidgetFind.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "core/Log.h"

namespace {

// Builds the whole descriptor ahead, because the base constructor takes it finished. Both buttons
// share one sound.
PopUpConfirmationDesc TutorialStartDesc(const kiv::String& caption, const kiv::String& message) {
  PopUpConfirmationDesc desc(caption, message, false);
  desc.message.buttonLabel = kiv::String(GS_PopUpTutorialStart::kStartLabel);
  desc.message.clickSound = kiv::String(GS_PopUpTutorialStart::kSound);
  desc.noLabel = kiv::String(GS_PopUpTutorialStart::kSkipLabel);
  desc.noSound = kiv::String(GS_PopUpTutorialStart::kSound);
  return desc;
}

}  // namespace

GS_PopUpTutorialStart::GS_PopUpTutorialStart(const kiv::String& caption, const kiv::String& message,
                                             const kiv::String& chapterKey)
    : GS_PopUpConfirmation(TutorialStartDesc(caption, message), nullptr, kKind), chapter(chapterKey) {
  closeOnBackgroundTap = false;
}

void GS_PopUpTutorialStart::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpTutorialStart] the tutorial offer for '%s' shows", chapter.CStr());
  GS_PopUpConfirmation::OnEnter(covered);
}

void GS_PopUpTutorialStart::OnActivate(std::int32_t uncovered) {
  GS_PopUpConfirmation::OnActivate(uncovered);
  // The chapter may already be done when the offer becomes active; it then closes directly,
  // without going through OnAccept or OnDecline.
  if (GS_LevelSelect::IsChapterCompleted(chapter.CStr())) Close();
}

void GS_PopUpTutorialStart::OnAccept() {
  // A second press after closing must not start the chapter again.
  if (Closed()) return;
  GS_PopUpConfirmation::OnAccept();
  TutorialHooks::Get().StartChapter(chapter);
}

void GS_PopUpTutorialStart::OnDecline() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnDecline();
  TutorialHooks::Get().SkipChapter(chapter, 1);
}

// ---- GS_PopUpRecommendedCharacter

GS_PopUpRecommendedCharacter::GS_PopUpRecommendedCharacter(std::vector<std::int32_t> ids,
                                                           std::shared_ptr<std::int32_t> answer)
    : GS_PopUp(kKind, 0, true), recommended(std::move(ids)) {
  answerSlot = std::move(answer);
  // Zeroed at once, so the opener reads 0 until a button has answered. A null slot is allowed.
  if (answerSlot) *answerSlot = 0;
}

// Removes each character not in ids, and a spring between two neighbours that both go, so that
// gaps don't add up. With ids 0 and 3, characters 1, 2 and 4 to 8 go, and with them the springs
// hs2 and hs5 to hs8; hs1 and hs4 stay.
void GS_PopUpRecommendedCharacter::FilterList(WidgetContainer& list, const std::vector<std::int32_t>& ids) {
  // Starts at -2 because -1 would equal id - 1 for id 0 and count a character before the first as
  // removed.
  std::int32_t lastRemoved = -2;
  for (std::int32_t id = 0; id < 9; ++id) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    if (const auto child = list.FindChild(kiv::String(kCharacterNames[static_cast<std::size_t>(id)])))
      list.RemoveChild(child);
    if (lastRemoved == id - 1)
      if (const auto spring = list.FindChild(kiv::String("hs" + std::to_string(id)))) list.RemoveChild(spring);
    lastRemoved = id;
  }
  list.SetLayoutDirty();
  list.UpdateLayout(true);
}

void GS_PopUpRecommendedCharacter::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpRecommendedCharacter] the recommended characters' pop-up opens with %zu characters",
          recommended.size());
  GS_PopUp::OnEnter(covered);
  // A later entry keeps the loaded scene; filtering it again finds the removed children gone and
  // skips them.
  if (!Scene()) LoadScene(kiv::String(kScene));
  changeButton_ = FindAs<ButtonContainer>(Scene().get(), "btn_change");
  playButton_ = FindAs<ButtonContainer>(Scene().get(), "btn_play");
  if (const auto list = FindAs<WidgetContainer>(Scene().get(), "hc_list")) FilterList(*list, recommended);
  PlaySound(kiv::String(kOpenSound));
}

void GS_PopUpRecommendedCharacter::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(changeButton_, [this] { OnChange(); });
  ConnectClick(playButton_, [this] { OnPlay(); });
}

void GS_PopUpRecommendedCharacter::OnChange() {
  // Once the pop-up is closed, a late click on either button no longer reaches Answer.
  if (Closed()) return;
  Answer(kChange);
  PlaySound(kiv::String("ui_select"));
}

void GS_PopUpRecommendedCharacter::OnPlay() {
  if (Closed()) return;
  Answer(kPlay);
  PlaySound(kiv::String("ui_select"));
}
