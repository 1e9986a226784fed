/*
 * Builds one card per achievement kind from a single template in the scene's grid and keeps the
 * cards current while the screen is open. OnEnter joins the profile's two listener lists, makes
 * the cards and joins each card's own list; the profile, claim, credits and language callbacks
 * then all end in RefreshCards. LeaveLists undoes the registrations and runs from both OnExit and
 * the destructor, so a screen destroyed without OnExit still leaves them.
 */
#include "GameStates/GS_Achievements.h"
#include "Profile/AppTrackingManager.h"

#include "GameLevel/GameLevel.h"
#include "GameModes/CameraMgr.h"
#include "GameStates/WidgetFind.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Profile/Achievement.h"
#include "Profile/AchievementNotifier.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"

GS_Achievements::GS_Achievements() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {
  menuFlags = MF_NO_CAMERA | MF_NO_RENDER | MF_NO_BACK;
}

GS_Achievements::~GS_Achievements() { LeaveLists(); }

void GS_Achievements::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_Achievements] the achievements open");
  // The flag keeps a second OnEnter from joining twice. It stays false when there is no profile
  // manager, so LeaveLists then has nothing to undo there.
  if (ProfileManager* profiles = ProfileManager::Instance(); profiles && !joinedProfile_) {
    profiles->AchievementListeners().Add(this);
    profiles->AchievementCountListeners().Add(this);
    joinedProfile_ = true;
  }
  const std::shared_ptr<WidgetContainer> scene = LoadScene(kiv::String(kScene));
  const std::shared_ptr<WidgetContainer> main = FindAs<WidgetContainer>(scene.get(), "main");
  const std::shared_ptr<GridContainer> grid = FindAs<GridContainer>(main.get(), "gc_achievements");
  auto first = grid ? std::make_shared<AchieveSlot>(grid) : nullptr;
  if (!first || !first->root) {
    KIV_LOG(kiv::kLogWarning, "[GS_Achievements] the scene '%s' has no card 'gc_item' in 'gc_achievements'", kScene);
  } else {
    cards.clear();
    // The copy is taken before Bind and Setup touch the first card; otherwise every clone would
    // start out with kind 0's content.
    const std::shared_ptr<Widget> templateCard = first->root->Clone();
    first->Bind();
    first->Setup(0);
    cards[0] = first;
    // Kind 0 already uses the grid's own card, so only the later kinds are cloned and added to the
    // grid.
    for (std::int32_t kind = 1; kind < kAchievementKindCount; ++kind) {
      auto clone = std::static_pointer_cast<WidgetContainer>(templateCard->Clone());
      auto card = std::make_shared<AchieveSlot>(grid, clone);
      card->Bind();
      grid->AddChild(clone);
      card->Setup(kind);
      cards[kind] = card;
    }
    for (auto& [kind, card] : cards) card->Add(this);
  }
  Setup setup;
  setup.caption = kiv::String(kTitle);
  SetupContent(scene, setup);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
}

// After OnExit the destructor runs this again: the flag then skips the profile part, but the cards
// are still in the map and are asked to remove this screen a second time.
void GS_Achievements::LeaveLists() {
  if (joinedProfile_) {
    if (ProfileManager* profiles = ProfileManager::Instance()) {
      profiles->AchievementListeners().Remove(this);
      profiles->AchievementCountListeners().Remove(this);
    }
    joinedProfile_ = false;
  }
  for (auto& [kind, card] : cards) card->Remove(this);
}

void GS_Achievements::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_Achievements::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  LeaveLists();
  GS_TopBar::OnExit();
}

void GS_Achievements::Show() {
  GS_Menu::Show();
  // Without a level, or when its camera observer is not a CameraMgr, the camera stays as it was.
  if (GameLevel* level = GameLevel::Current())
    if (auto* cameras = kiv::Cast<CameraMgr>(level->GetCameraObserver()))
      cameras->SetCameraAtPriority(CameraMgr::kMenuLevel, true, 0);
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) {
    pointcuts->EnterSection(kiv::String("achievements"));
    pointcuts->EnterSection(kiv::String("video_promo"));
  }
}

void GS_Achievements::Update(std::uint32_t ms) {
  GS_TopBar::Update(ms);
  if (AchievementNotifier* notifier = AchievementNotifier::Instance()) notifier->CheckNewlyCompleted();
}

bool GS_Achievements::HandleEvent(EventRecord& event) {
  if (event.type != kBackEvent) return false;
  // Also while a pop-up is up.
  Close(kiv::String());
  event.handled = true;
  return true;
}

void GS_Achievements::BindButtons() {
  // Cleared before the base binds its own buttons, so that binding again neither doubles a click
  // nor drops the bar's connections.
  connections.DisconnectAll();
  GS_TopBar::BindButtons();
  for (auto& [kind, card] : cards) {
    // The click handler holds a plain pointer, so the card must stay in the map for as long as its
    // connection lives.
    AchieveSlot* slot = card.get();
    ConnectClick(card->claimButton, [slot] { slot->OnClaim(); });
  }
}

void GS_Achievements::Close(const kiv::String& argument) {
  connections.DisconnectAll();
  GS_TopBar::Close(argument);
}

void GS_Achievements::OnCreditsButton() {
  RefreshCards();
  GS_TopBar::OnCreditsButton();
}

void GS_Achievements::OnLocaleChanged() {
  RefreshCards();
  for (auto& [kind, card] : cards) card->SetTitles();
}

void GS_Achievements::RefreshCards() {
  ++refreshes;
  for (auto& [kind, card] : cards) card->Refresh();
}
