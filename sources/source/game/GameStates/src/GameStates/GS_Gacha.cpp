/*
 * Shows the gacha lobby and keeps its free-draw area in step with the profile's cooldown. OnEnter
 * finds the widgets by name, BindButtons connects the buttons to their handlers, and Update
 * compares the stored end time with CooldownNow to swap the free button and the countdown. Show
 * turns the menu camera to a camera entity of the project.
 */
#include "GameStates/GS_Gacha.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>

#include "GameLevel/GameLevel.h"
#include "GameModes/CameraMgr.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/WidgetFind.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "core/Log.h"
#include "mirel/Entity.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"

namespace {

// Shared by the click handlers and OpenOptions, so the sound's name stands in one place.
void Select() { GS_PopUp::PlaySound(kiv::String("sfx_ui_select")); }

}  // namespace

GS_Gacha::GS_Gacha() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) { sceneName = kScene; }

void GS_Gacha::OnEnter(std::int32_t) {
  const std::shared_ptr<WidgetContainer> scene = LoadScene(kiv::String(kScene));
  const WidgetContainer* s = scene.get();
  // Containers are looked up first and their parts only inside them, so a part moved to another
  // container in the scene is no longer found here.
  const auto tiers = FindAs<WidgetContainer>(s, "mc_tiers");
  tierGood = FindAs<WidgetContainer>(tiers.get(), "mc_tier_good");
  btnTierGood = FindAs<ButtonContainer>(tierGood.get(), "btn_tier_good");
  btnTierGoodInfo = FindAs<ButtonContainer>(tierGood.get(), "btn_tier_good_info");
  tierGreat = FindAs<WidgetContainer>(tiers.get(), "mc_tier_great");
  btnTierGreat = FindAs<ButtonContainer>(tierGreat.get(), "btn_tier_great");
  btnTierGreatInfo = FindAs<ButtonContainer>(tierGreat.get(), "btn_tier_great_info");
  tierSuper = FindAs<WidgetContainer>(tiers.get(), "mc_tier_super");
  btnTierSuper = FindAs<ButtonContainer>(tierSuper.get(), "btn_tier_super");
  btnTierSuperInfo = FindAs<ButtonContainer>(tierSuper.get(), "btn_tier_super_info");
  freeArea = FindAs<WidgetContainer>(s, "mc_free");
  btnFree = FindAs<ButtonContainer>(freeArea.get(), "btn_free");
  countdownArea = FindAs<WidgetContainer>(freeArea.get(), "mc_text");
  countdownText = FindAs<LabelWidget>(countdownArea.get(), "txt_cooldown");
  bonusArea = FindAs<WidgetContainer>(s, "mc_bonus");
  bonusProgress = FindAs<MarginContainer>(bonusArea.get(), "mc_progress");
  btnBonus = FindAs<ButtonContainer>(bonusArea.get(), "btn_bonus");
  bonusItems = FindAs<WidgetContainer>(bonusArea.get(), "mc_items");
  bonusCounter = FindAs<LabelWidget>(bonusItems.get(), "txt_counter");
  btnBack = FindAs<ButtonContainer>(FindAs<WidgetContainer>(s, "mc_back_btn").get(), "btn_back");
  // Only these three are reported; another widget the scene lacks just stays null.
  if (!btnFree || !countdownText || !btnBack)
    KIV_LOG(kiv::kLogWarning, "[GS_Gacha] '%s' lacks the free button, the countdown or the back button", kScene);

  Setup setup;
  SetupContent(scene, setup);

  if (const auto slot = FindAs<WidgetContainer>(freeArea.get(), "mc_egg_slot")) {
    // Without a PreRenderManager a default icon is passed on under the same name.
    const PreRenderManager* icons = PreRenderManager::Instance();
    const PreRenderIcon icon = icons ? icons->Find(kiv::String(kEggIcon), kiv::String()) : PreRenderIcon();
    // Emptied first, so the new egg does not join whatever the slot already held. This comes
    // before the GUI manager test: without a manager the slot stays empty.
    slot->RemoveAllChildren();
    if (const GUIManager* gui = GUIManager::Instance())
      slot->AddChild(PreRenderManager::CreateIcon(icon, kiv::String(kEggIcon), gui->default2dMaterial, 1));
  }
}

// Three cases: no timer manager gives the local clock, a synchronised one the server's time, and
// an unsynchronised one 0 unless the fallback is on. With 0 any positive end time still lies
// ahead, so the free draw stays hidden until the clock is synchronised: an end of 1000 leaves 1000
// seconds.
std::int64_t GS_Gacha::CooldownNow() const {
  const TimerManager* timer = TimerManager::Instance();
  const auto local = static_cast<std::int64_t>(std::time(nullptr));
  if (!timer) return local;
  if (timer->IsSynchronised()) return ServerTime::Now();
  return localClockFallback ? local : 0;
}

void GS_Gacha::Update(std::uint32_t ms) {
  GS_TopBar::Update(ms);
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  // Without a profile the end is 0, nothing remains and the free button shows.
  const std::int64_t end = profile ? profile->freeGachaCooldownTime : 0;
  // The clock is read twice and may tick between the reads, so the difference can come out as 0
  // even after the comparison held; the test for less than 1 covers that.
  const std::int64_t remaining = end > CooldownNow() ? end - CooldownNow() : 0;
  // With an end of 1000, a clock at 999 leaves 1 and still counts down, while 1000 leaves 0 and
  // offers the draw.
  if (remaining < 1) {
    if (btnFree) {
      btnFree->SetVisible(true);
      btnFree->SetEnabled(true);
    }
    if (countdownArea) countdownArea->SetVisible(false);
  } else {
    if (btnFree) {
      btnFree->SetVisible(false);
      btnFree->SetEnabled(false);
    }
    if (countdownArea) countdownArea->SetVisible(true);
    const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
    // Capped before the conversion to 32 bits: a remainder of 4294967301 seconds would otherwise
    // wrap round to 5.
    if (countdownText && texts)
      countdownText->SetText(
          texts->Formats().FormatDuration(static_cast<std::uint32_t>(std::min<std::int64_t>(remaining, UINT32_MAX))));
  }
  const InventoryMgr* inventory = InventoryMgr::Instance();
  bonusEggFragments = inventory ? inventory->GetItemCount(bonusEggFragment) : 0;
}

void GS_Gacha::BindButtons() {
  // Old connections go before the top bar binds; clearing them afterwards would cut the bar's own
  // buttons off.
  connections.DisconnectAll();
  GS_TopBar::BindButtons();
  ConnectClick(btnTierGood, [this] { OnTierGood(); });
  ConnectClick(btnTierGoodInfo, [this] { OnTierGoodInfo(); });
  ConnectClick(btnTierGreat, [this] { OnTierGreat(); });
  ConnectClick(btnTierGreatInfo, [this] { OnTierGreatInfo(); });
  ConnectClick(btnTierSuper, [this] { OnTierSuper(); });
  ConnectClick(btnTierSuperInfo, [this] { OnTierSuperInfo(); });
  ConnectClick(btnFree, [this] { OnFree(); });
  ConnectClick(btnBonus, [this] { OnBonus(); });
  ConnectClick(btnBack, [this] { Close(kiv::String()); });
}

void GS_Gacha::Show() {
  GS_Menu::Show();
  const mirel::Project* project = mirel::Project::Instance();
  GameLevel* level = GameLevel::Current();
  auto* cameras = level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
  // Without a project, a level or a CameraMgr the view is left as it is, and nothing is logged.
  if (!project || !cameras) return;
  mirel::Path path;
  // The length is counted without the terminating zero.
  path.Parse(kCameraPath, static_cast<std::uint32_t>(std::char_traits<char>::length(kCameraPath)));
  Entity* camera = kiv::Cast<Entity>(project->FindEntity(path));
  // The looked-up entity is not tested beforehand; the result of SetScriptCamera alone decides
  // whether the warning is logged.
  if (!cameras->SetScriptCamera(camera, CameraMgr::kMenuLevel, 0))
    KIV_LOG(kiv::kLogWarning, "[GS_Gacha] no gacha camera at '%s'", kCameraPath);
}

// The sound is played first, then the top bar's own action follows unchanged.
void GS_Gacha::OpenOptions() {
  Select();
  GS_TopBar::OpenOptions();
}

void GS_Gacha::OnTierGood() { Select(); }
void GS_Gacha::OnTierGoodInfo() { Select(); }
void GS_Gacha::OnTierGreat() { Select(); }
void GS_Gacha::OnTierGreatInfo() { Select(); }
void GS_Gacha::OnTierSuper() { Select(); }
void GS_Gacha::OnTierSuperInfo() { Select(); }
void GS_Gacha::OnFree() { Select(); }
void GS_Gacha::OnBonus() { Select(); }
