/*
 * Keeps a hidden lobby under the level select and queues a new level select whenever the lobby is
 * shown. OnEnter loads the scene, looks up the widgets once, sets up the top bar and starts the
 * music; OnExit fades the music out. Activation ends in Show, which leaves out the base version,
 * so the lobby's own layout is not put in the menu layer. A widget the scene lacks stays null, and
 * the code that uses it tests for that.
 */
#include "GameStates/GS_MainMenu.h"
#include "Profile/AppTrackingManager.h"

#include "Entities/GlobalParams.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/IncentivePopUps.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "GameStates/WidgetFind.h"
#include "Inbox/InboxMessages.h"
#include "Profile/AchievementNotifier.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "core/Log.h"

namespace {

// The menu's music track named by the level's sound parameter; none when it names none.
void PlayMenuMusic(const char* key, float fade) {
  const kiv::String track = GlobalSoundParams::SoundName(key);
  MusicChannel* music = MusicChannel::Instance();
  if (music && !track.IsEmpty()) music->Play(track, fade);
}

// kQueued has to be set before the screen is shown, because GS_Menu::Show reads it to choose the
// direction of the entry animation.
void QueueAnimated(const ScreenPtr& screen) {
  screen->lifeFlags |= ScreenBase::kQueued;
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(screen, 0);
}

bool InboxHoldsMessage() {
  const InboxMessages* inbox = InboxMessages::Instance();
  if (!inbox) return false;
  std::vector<GameMessagePtr> all;
  inbox->GetAll(all);
  return !all.empty();
}

}  // namespace

GS_MainMenu::GS_MainMenu() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void GS_MainMenu::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_MainMenu] the lobby opens");
  // A flag left raised by an earlier question would keep OnBack from opening the exit pop-up in
  // this lobby.
  PopUpServices::Get().ClearExitQuestion();
  const std::shared_ptr<WidgetContainer>& root = LoadScene(kiv::String(kScene));
  main = FindAs<WidgetContainer>(root.get(), "main");
  // The lookups below search inside main, so without it all these pointers stay null and
  // ConnectClick passes over the buttons.
  if (main) {
    main->SetVisible(false);
    sceneSensor = FindAs<SensorWidget>(main.get(), "scene_sensor");
    quickRaceButton = FindAs<ButtonContainer>(main.get(), "quick_race_btn");
    leaderboardsButton = FindAs<ButtonContainer>(main.get(), "leaderboards_btn");
    storyButton = FindAs<ButtonContainer>(main.get(), "btn_sp");
    eventButton = FindAs<ButtonContainer>(main.get(), "btn_event");
    multiplayerButton = FindAs<ButtonContainer>(main.get(), "multiplayer_btn");
    profileButtonLobby = FindAs<ButtonContainer>(main.get(), "btn_profile");
    gachaButton = FindAs<ButtonContainer>(main.get(), "btn_gacha");
    promoContainer = FindAs<WidgetContainer>(main.get(), "promo_career");
    if (profileButtonLobby) profileBadge = FindAs<MarginContainer>(profileButtonLobby.get(), "notification");
  }
  Setup setup;
  setup.buttons[kHiddenBarEntry].visible = 0;
  SetupContent(root, setup);
  PlayMenuMusic("mainMenu", 0.0f);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
}

void GS_MainMenu::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  if (MusicChannel* music = MusicChannel::Instance()) music->StopAll(0.5f);
}

void GS_MainMenu::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
  // The incentive pop-ups are not tried when the id passed in is the lobby's own.
  if (uncovered != kStateId) IncentivePopUps::TryShowAny();
}

void GS_MainMenu::Update(std::uint32_t ms) {
  GS_TopBar::Update(ms);
  // Runs before the early return below, so achievements are checked even when the layout has no
  // badge.
  if (AchievementNotifier* notifier = AchievementNotifier::Instance()) notifier->CheckNewlyCompleted();
  if (!profileBadge) return;
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  const bool uncollected = profile && profile->unclaimedAchievements > 0;
  // The inbox, whose messages are copied into a list to be tested, is asked just when no
  // achievement is unclaimed.
  profileBadge->SetVisible(uncollected || InboxHoldsMessage());
}

void GS_MainMenu::BindButtons() {
  GS_TopBar::BindButtons();
  // The handler captures the lobby. ConnectClick records it in connections, which GS_Menu empties
  // on deactivation and in its destructor, so it does not outlast the screen.
  const auto levelSelect = [this] {
    GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
    QueueLevelSelect();
  };
  ConnectClick(storyButton, levelSelect);
  ConnectClick(eventButton, levelSelect);
  ConnectClick(gachaButton, [] { QueueAnimated(std::make_shared<GS_Gacha>()); });
}

void GS_MainMenu::Show() { QueueLevelSelect(); }

void GS_MainMenu::QueueLevelSelect() { QueueAnimated(std::make_shared<GS_LevelSelect>(levelSelectCredits)); }

// Reached from GS_Menu::HandleEvent, which has already ruled out a pop-up, and also straight from
// Close, which has not. That is why the queue is asked here as well.
void GS_MainMenu::OnBack() {
  if (ScreenManager* screens = ScreenManager::Instance())
    if (screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer)->id == kPopUpStateId) return;
  // Opening raises the game's exit-question flag; with the flag up nothing is opened.
  GS_PopUpExitGame::Open();
}

void GS_MainMenu::Close(const kiv::String&) { OnBack(); }
