/*
 * Plays a story dialog one line at a time, then grants its reward pack and records it as shown.
 * current walks through lines: OnEnter shows the first, OnNext moves on, and reaching the end
 * leads ShowLine to Close. The next buttons, the back key and the main button all go through
 * OnNext, while skip goes straight to Close. Close holds all the lasting effects, so each way out
 * gives the same result, and closed_ keeps it to one run.
 */
#include "GameStates/GS_StoryDialog.h"

#include <string>
#include <vector>

#include "GUI/HUD/HudText.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/WidgetFind.h"
#include "PreRender/PreRenderIcon.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileManager.h"
#include "Rewards/RewardsManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "text/SafeFormat.h"

namespace {

// Returns a reference, so the empty fallback is static and outlives the call. Without a dialog
// manager the dialog has no lines and closes as soon as it is entered.
const StoryDialogMgr::Lines& LinesOf(const kiv::String& key) {
  static const StoryDialogMgr::Lines none;
  const StoryDialogMgr* dialogs = StoryDialogMgr::Instance();
  return dialogs ? dialogs->GetLines(key) : none;
}

// The localized text of a key, its placeholders filled by the checked formatter.
kiv::String DialogText(const kiv::String& key) { return kiv::SafeFormat(hud_text::Lookup(key.CStr())); }

void ShowWidget(Widget* widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

// A portrait: a new image in a new transform container, the only child of its place.
void MakePortrait(const WidgetContainer* scene, const char* place, const char* name,
                  std::shared_ptr<TextureWidget>& image, std::shared_ptr<TransformContainer2>& frame) {
  const std::shared_ptr<WidgetContainer> holder = FindAs<WidgetContainer>(scene, place);
  // Without the holder, image and frame are left as they were; ShowPortrait copes with null for
  // both.
  if (!holder) return;
  image = std::make_shared<TextureWidget>();
  image->SetName(kiv::String(name));
  frame = std::make_shared<TransformContainer2>();
  frame->AddChild(image);
  while (holder->GetChildCount() > 0) holder->RemoveChildAt(0);
  holder->AddChild(frame);
  holder->SetVisible(true);
}

void ShowPortrait(TextureWidget* image, TransformContainer2* frame, const kiv::String& picture, bool flipped) {
  if (image)
    if (const PreRenderManager* pictures = PreRenderManager::Instance()) {
      const PreRenderIcon icon = pictures->Find(picture, kiv::String());
      // A picture that cannot be found leaves the image as it is, so the portrait of the previous
      // line may stay.
      if (!icon.IsEmpty()) PreRenderIcon::ApplyToImage(icon, image);
    }
  if (frame) {
    const float scale = GS_StoryDialog::kPortraitScale;
    // A negative horizontal scale mirrors the picture: for a scale s, flipped gives (-s, s) and
    // unflipped (s, s).
    frame->contentScale = Vec2{flipped ? -scale : scale, scale};
  }
}

bool IsMissionStart(const kiv::String& key) {
  // The key is lower-cased before the search, so its case does not matter, but kMissionStart has
  // to be lower case to match. It may stand anywhere in the key.
  const std::string lower(key.ToLower().View());
  return lower.find(GS_StoryDialog::kMissionStart) != std::string::npos;
}

}  // namespace

GS_StoryDialog::GS_StoryDialog(const kiv::String& key, const kiv::String& pack)
    : GS_Menu(kStateId, kBarrierUpdate), missionKey(key), rewardPack(pack), lines(LinesOf(key)) {
  current = lines.begin();
  KIV_LOG(kiv::kLogInfo, "[GS_StoryDialog] constructor missionKey = %s m_dialog.size = %d", missionKey.CStr(),
          static_cast<int>(lines.size()));
}

GS_StoryDialog::~GS_StoryDialog() { KIV_LOG(kiv::kLogDebug, "[GS_StoryDialog] destructor"); }

bool GS_StoryDialog::HandleEvent(EventRecord& event) {
  if (menuFlags & MF_NO_BACK) return false;
  if (event.type != kBackEvent) return false;
  if (ScreenManager* screens = ScreenManager::Instance()) {
    // A pop-up that is open or still queued on the pop-up layer takes precedence: the back key is
    // left unhandled and the dialog does not advance.
    for (const ScreenPtr& found :
         {screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer), screens->FindScreen(kPopUpStateId, kPopUpLayer)})
      if (found && found->id == kPopUpStateId) return false;
  }
  OnNext();
  event.handled = true;
  return true;
}

void GS_StoryDialog::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_StoryDialog] the dialog '%s' opens with %d lines", missionKey.CStr(),
          static_cast<int>(lines.size()));
  GS_PopUp::PlaySound(kiv::String(GS_PopUp::kOpenSound));
  // The menu layer stays hidden for the whole dialog; Close shows it again.
  if (LayerManager* layers = Layers()) layers->ShowLayer(kMenuLayer, false, false);
  LoadScene(kiv::String(kScene));
  const WidgetContainer* scene = Scene().get();
  leftBox = FindAs<WidgetContainer>(scene, "Left");
  // Both boxes use the same child names, so each lookup starts from its own box rather than from
  // the scene.
  leftTitle = FindAs<LabelWidget>(leftBox.get(), "dialogTitle");
  leftBody = FindAs<TextAreaWidget>(leftBox.get(), "dialogBody");
  rightBox = FindAs<WidgetContainer>(scene, "Right");
  rightTitle = FindAs<LabelWidget>(rightBox.get(), "dialogTitle");
  rightBody = FindAs<TextAreaWidget>(rightBox.get(), "dialogBody");
  MakePortrait(scene, "mc_char1", "CharacterRender1", render1, frame1);
  MakePortrait(scene, "mc_char2", "CharacterRender2", render2, frame2);
  // Must come last, as it writes to the widgets and portraits gathered above. With no lines it
  // closes the dialog at once.
  ShowLine();
}

void GS_StoryDialog::ShowLine() {
  // The end test has to precede the dereference below, because OnNext may just have moved current
  // past the last line.
  if (current == lines.end()) {
    Close();
    return;
  }
  const StoryDialogLine& line = current->second;
  // One box is shown per line and the other hidden, so text left in the hidden box does not need
  // clearing.
  ShowWidget(leftBox.get(), line.dialogLeft);
  ShowWidget(rightBox.get(), !line.dialogLeft);
  LabelWidget* title = line.dialogLeft ? leftTitle.get() : rightTitle.get();
  TextAreaWidget* body = line.dialogLeft ? leftBody.get() : rightBody.get();
  if (title) title->SetText(DialogText(line.titleId));
  if (body) body->SetText(DialogText(line.bodyId));
  ShowPortrait(render1.get(), frame1.get(), line.characterPrerender1, line.characterFlipped1);
  ShowPortrait(render2.get(), frame2.get(), line.characterPrerender2, line.characterFlipped2);
}

void GS_StoryDialog::BindButtons() {
  connections.DisconnectAll();
  const WidgetContainer* scene = Scene().get();
  if (!scene) return;
  std::shared_ptr<WidgetContainer> skipBox;
  if (GameBridge::IsNotchedPhone()) skipBox = FindAs<WidgetContainer>(scene, "mc_skip_iphonex");
  // Phones without a notch use this box, and so do notched ones if the scene lacks the special
  // variant.
  if (!skipBox) skipBox = FindAs<WidgetContainer>(scene, "mc_skip");
  ConnectClick(FindAs<ButtonContainer>(skipBox.get(), "btn_skip"), [this] { OnSkip(); });
  ConnectClick(FindAs<ButtonContainer>(scene, "btn_next"), [this] { OnNext(); });
  ConnectClick(FindAs<ButtonContainer>(scene, "btn_next_great"), [this] { OnNext(); });
}

bool GS_StoryDialog::PressMainButton() {
  // Returns false once closed, so the caller can tell that the press had no effect.
  if (closed_) return false;
  OnNext();
  return true;
}

void GS_StoryDialog::OnNext() {
  KIV_LOG(kiv::kLogDebug, "[GS_StoryDialog] OnNextButtonReleased this = %p (m_dialogIt == end) - %d",
          static_cast<const void*>(this), current == lines.end() ? 1 : 0);
  if (closed_) return;
  GS_PopUp::PlaySound(kiv::String("ui_tapBooster"));
  // With two lines, the first press shows the second line and the second press reaches the end and
  // closes. The test keeps current from being moved beyond the end.
  if (current != lines.end()) ++current;
  ShowLine();
}

void GS_StoryDialog::OnSkip() {
  KIV_LOG(kiv::kLogDebug, "[GS_StoryDialog] OnSkipButtonReleased");
  // Skipping gives up the remaining lines but not the reward, since Close grants the pack either
  // way.
  Close();
}

void GS_StoryDialog::Close() {
  // A button and the back key in one frame close once.
  if (closed_) return;
  // Set before any of the work below, so a second call cannot grant the pack again.
  closed_ = true;
  KIV_LOG(kiv::kLogInfo, "[GS_StoryDialog] Close");
  if (LayerManager* layers = Layers()) layers->ShowLayer(kMenuLayer, true, false);

  std::vector<RewardData> granted;
  if (!rewardPack.IsEmpty()) {
    RewardsManager* rewards = RewardsManager::Instance();
    const RewardPack* pack = rewards ? rewards->FindPack(rewardPack) : nullptr;
    // A missing pack is logged and nothing more: the dialog is still marked as shown, saved and
    // closed.
    if (!pack) {
      KIV_LOG(kiv::kLogError, "GS_StoryDialog: RewardsManager didn't find '%s' reward pack for mission - '%s'",
              rewardPack.CStr(), missionKey.CStr());
    } else {
      RewardLogic::RollAll(pack->logics, granted, true);
      if (granted.empty())
        KIV_LOG(kiv::kLogError, "GS_StoryDialog: Generated '%s' pack has no rewards for mission - '%s'",
                rewardPack.CStr(), missionKey.CStr());
      else
        RewardData::Grant(granted);
    }
  } else {
    KIV_LOG(kiv::kLogInfo72, "GS_StoryDialog: Empty story pack for mission - '%s'", missionKey.CStr());
  }

  if (StoryDialogMgr* dialogs = StoryDialogMgr::Instance()) {
    // Marking the dialog and clearing the selection happen even when nothing was granted.
    dialogs->MarkShown(missionKey, true);
    dialogs->SelectDialog(kiv::String());
  }
  if (!granted.empty())
    if (RewardsManager* rewards = RewardsManager::Instance()) rewards->ShowRewardNotices(granted);
  // Saving comes after the grant and the mark, so that both are in place when the progress is
  // written.
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
  // The start dialog of a mission hands over to the mission info pop-up, queued before this screen
  // asks to close.
  if (IsMissionStart(missionKey))
    if (PopUpGate* gate = PopUpGate::Instance())
      gate->AddPopUp(std::make_shared<GS_PopUpMissionInfo>(kiv::String("default"), false), kMissionInfoPriority,
                     kPopUpLayer);
  RequestClose();
}
