/*
 * Shows the gacha rewards with their own music and, on confirmation, removes them from the pending
 * list. OnEnter starts the track and builds the layout once, picking it by the number of rewards.
 * The button, the back key and the main key all lead to OnOk, which clears the list, saves and
 * closes. OnExit stops the music if it is still this pop-up's.
 */
#include "GameStates/PopUps/GS_PopUpGachaReward.h"

#include "Entities/GlobalParams.h"
#include "GameStates/WidgetFind.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

void GS_PopUpGachaReward::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGachaReward] the reward pop-up opens with %zu rewards", rewards.size());
  GS_PopUp::OnEnter(covered);
  // The name is kept because OnExit compares it with the playing track. An empty name means no
  // music is pushed here and none is stopped there.
  track_ = GlobalSoundParams::SoundName("resultScreen");
  if (!track_.IsEmpty())
    if (MusicChannel* music = MusicChannel::Instance()) music->PushTrack(track_, true, 0.0f);
  if (!Scene()) {
    LoadScene(kiv::String(kScene));
    Build();
  }
}

void GS_PopUpGachaReward::Build() {
  BindBackgroundBlocker();
  const WidgetContainer* scene = Scene().get();
  okButton = FindAs<ButtonContainer>(scene, "btn_ok");
  const auto one = FindAs<WidgetContainer>(scene, "mc_items_1");
  const auto two = FindAs<WidgetContainer>(scene, "mc_items_2");
  const auto grid = FindAs<WidgetContainer>(scene, "gc_items");
  // All three layouts start hidden, so only the one chosen below appears, and with no rewards none
  // does.
  for (const auto& box : {one, two, grid})
    if (box) box->SetVisible(false);
  views.clear();
  const auto add = [this](const std::shared_ptr<Widget>& item, const RewardData& reward) {
    RewardItemView view;
    view.Bind(item);
    view.reward = reward;
    view.Refresh();
    views.push_back(std::move(view));
  };
  const std::size_t n = rewards.size();
  if (n == 0) return;
  // One reward uses "mc_items_1", two use "mc_items_2", and three or more fill the grid. The small
  // boxes bring their own item widgets, while the grid brings a single one to copy.
  if (n <= 2) {
    const std::shared_ptr<WidgetContainer>& box = n == 1 ? one : two;
    if (!box) return;
    box->SetVisible(true);
    for (std::size_t i = 0; i < n; ++i) add(box->FindChild(kiv::SafeFormat("item_%d", i)), rewards[i]);
    return;
  }
  if (!grid) return;
  grid->SetVisible(true);
  const std::shared_ptr<Widget> itemTemplate = grid->FindChild(kiv::String("item_0"));
  if (!itemTemplate) {
    KIV_LOG(kiv::kLogError, "[GS_PopUpGachaReward] '%s' has no item template: %zu rewards not shown", kScene, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The template itself shows the first reward and the others get clones: 5 rewards make 4
    // clones, "item_1" to "item_4". It is already in the grid, so it is not added again.
    std::shared_ptr<Widget> item = itemTemplate;
    // Named before it joins the grid, which finds its children by the names they joined with.
    if (i > 0) item = itemTemplate->Clone();
    item->SetName(kiv::SafeFormat("item_%d", i));
    if (i > 0) grid->AddChild(item);
    add(item, rewards[i]);
  }
}

void GS_PopUpGachaReward::OnExit() {
  GS_PopUp::OnExit();
  MusicChannel* music = MusicChannel::Instance();
  if (!music || track_.IsEmpty()) return;
  // If another track has taken over since the pop-up opened, it is left playing.
  if (music->GetCurrentTrack() == track_) music->Stop(0.0f);
}

void GS_PopUpGachaReward::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(okButton, [this] { OnOk(); });
}

void GS_PopUpGachaReward::OnOk() {
  if (Closed()) return;
  if (ProfileManager* profiles = ProfileManager::Instance()) {
    if (LocalSettings* local = profiles->GetLocalSettings()) {
      // The list is cleared before SaveProgress so that the save is made without the rewards just
      // confirmed; saving first would keep them pending.
      local->pendingGachaRewards.clear();
      local->NotifyListeners();
    }
    profiles->SaveProgress(false, kiv::String());
  }
  Close();
}

// Leaving by the back key confirms as well, so the pending list is cleared whichever way the
// player closes the pop-up.
void GS_PopUpGachaReward::OnBack() { OnOk(); }

bool GS_PopUpGachaReward::PressMainButton() {
  if (Closed()) return false;
  OnOk();
  return true;
}
