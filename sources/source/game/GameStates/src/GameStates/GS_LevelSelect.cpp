/*
 * Runs the mission map: it shows one location at a time, passes taps to the map's levels and opens
 * the dialogs, rewards and pop-ups that are due. OnEnter loads the scene and finds its widgets,
 * Show refreshes them and binds the buttons, and Update carries out what handlers asked for
 * through flags such as missionIntroRequest, refreshRequest and tiltReset. The tilt pans the map
 * camera and shifts the star-lock counters with it, both starting from lastCameraTarget.
 * LevelSelectMapScreen reaches this screen only while it is on top of layer 0, except that its
 * NextLocation goes straight to the world.
 */
#include "GameStates/GS_LevelSelect.h"
#include "Profile/AppTrackingManager.h"

#include <algorithm>
#include <string_view>

#include "Characters/CharactersManager.h"
#include "Entities/GlobalParams.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Achievements.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/IncentivePopUps.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/GS_StoryDialog.h"
#include "GameStates/StoryDialogMgr.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "GameStates/SensorWidgetSwipe.h"
#include "GameStates/WidgetFind.h"
#include "Input/MotionInput.h"
#include "MenuLevel/MapTouch.h"
#include "MenuLevel/MenuMapController.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Profile/AchievementNotifier.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/LocalSettings.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/MusicChannel.h"
#include "promotion/XplBridge.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "core/SmoothVec2.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {
GS_LevelSelect* g_levelSelect = nullptr;
// The launch pointcut is asked for once per process, whatever its outcome.
bool g_launchRequested = false;
// The application mode of the previous tilt step (none yet) and the recalibration request, shared
// by every level select.
bool g_modeKnown = false;
// Has no meaning until g_modeKnown is set by the first TiltStep that finds a motion input.
std::int32_t g_lastMode = 0;
bool g_recalibrate = false;
constexpr std::int32_t kPopUpMode = 6, kMenuMode = 5;

void QueueAnimated(const ScreenPtr& screen) {
  screen->lifeFlags |= ScreenBase::kQueued;
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(screen, 0);
}

void Sound(const char* name) { GS_PopUp::PlaySound(kiv::String(name)); }

PlayerProfile* Profile() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetProfile() : nullptr;
}

void SetShown(const std::shared_ptr<Widget>& widget, bool shown) {
  if (!widget) return;
  widget->SetVisible(shown);
  widget->SetEnabled(shown);
}

// The range is {low, high}. The low bound is applied first, so with reversed bounds the second
// value wins.
float Clamp(float v, const float range[2]) {
  v = std::max(v, range[0]);
  return std::min(v, range[1]);
}

// The motion input's tilt: the attitude's two horizontal components.
void ReadTilt(const MotionInput& motion, float out[2]) {
  out[0] = motion.attitude.x;
  out[1] = motion.attitude.y;
}

kiv::String LocationName(std::int32_t location) {
  const MissionManager* missions = MissionManager::Instance();
  if (!missions) return kiv::String();
  const auto found = missions->Locations().find(location);
  return found == missions->Locations().end() || !found->second ? kiv::String() : found->second->name;
}

std::int32_t CurrentMissionLocation() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetMissionDefinition(missions->GetCurrentMission()) : nullptr;
  if (!mission || !mission->location) return 0;
  // Kept within the locations the world can show; a mission without a location, or no mission,
  // starts at 0.
  return std::clamp(mission->location->id, 0, MenuWorld::kLastLocation);
}

kiv::String Localized(const std::string& key) {
  kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Without the localisation manager the key itself becomes the text.
  return texts ? texts->Table().Lookup(std::string_view(key)) : kiv::String(std::string_view(key));
}

}  // namespace

// ---- construction

GS_LevelSelect::GS_LevelSelect(std::int32_t gained)
    : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents), gainedCredits(gained) {
  sceneName = kScene;
  g_levelSelect = this;
  world = std::make_unique<MenuWorld>(GameLevel::Current());
  world->shownLocation = CurrentMissionLocation();
  // The map stays disabled until Show enables it; Hide disables it again.
  world->map->SetEnabled(false);
}

GS_LevelSelect::~GS_LevelSelect() {
  // The profile manager's lists hold this raw pointer. OnExit normally leaves them already, and
  // joinedProfile_ then makes this second call do nothing.
  LeaveProfileLists();
  if (g_levelSelect == this) g_levelSelect = nullptr;
}

void GS_LevelSelect::LeaveProfileLists() {
  if (!joinedProfile_) return;
  if (ProfileManager* profiles = ProfileManager::Instance()) {
    profiles->AchievementListeners().Remove(this);
    profiles->AchievementCountListeners().Remove(this);
  }
  joinedProfile_ = false;
}

GS_LevelSelect* GS_LevelSelect::Instance() { return g_levelSelect; }

// Lets the next Show fire the launch pointcut again.
void GS_LevelSelect::ResetLaunchPointcut() { g_launchRequested = false; }

bool GS_LevelSelect::IsChapterCompleted(const char* chapter) {
  const PlayerProfile* profile = Profile();
  // No profile counts as not completed, which leaves the buttons disabled when buttonsEnabled is
  // read.
  if (!profile) return false;
  return profile->IsTutorialChapterCompleted(kiv::String(chapter));
}

std::string GS_LevelSelect::AvatarSprite(std::int32_t character) {
  std::string path = "Sprites/ui_main_color_02/mov_icon_mm_";
  // Ids 0 to 8 have a name; any other id returns the bare prefix.
  if (character >= 0 && character <= 8) path += kCharacterNames[static_cast<std::size_t>(character)];
  return path;
}

void GS_LevelSelect::ReadTuning() {
  GlobalParams* params = GlobalParams::Instance();
  // Without parameters the values already in tuning stay in force.
  if (!params) return;
  params->GetVec2f(kiv::String("GUIAccelClampHorizontal"), tuning.clampH);
  params->GetVec2f(kiv::String("GUIAccelClampVertical"), tuning.clampV);
  params->GetVec2f(kiv::String("GUIAccelCameraFactorHorizontal"), tuning.cameraH);
  params->GetVec2f(kiv::String("GUIAccelCameraFactorVertical"), tuning.cameraV);
  params->GetFloat(kiv::String("GUIAccelCameraDelaySmoothFactor"), &tuning.cameraSmooth);
  params->GetVec2f(kiv::String("GUIStarLockOffset"), tuning.starLockOffset);
  params->GetFloat(kiv::String("GUIAccelStarLockFactorHorizontal"), &tuning.starLockH);
  params->GetFloat(kiv::String("GUIAccelStarLockFactorVertical"), &tuning.starLockV);
  params->GetFloat(kiv::String("GUIAccelStarLockDelaySmoothFactor"), &tuning.starLockSmooth);
}

// ---- life cycle

void GS_LevelSelect::OnEnter(std::int32_t previous) {
  KIV_LOG(kiv::kLogInfo, "[GS_LevelSelect] the level select opens over screen %d%s, %d credits gained", previous,
          previous == kLobbyStateId ? " (the lobby)" : "", gainedCredits);
  world->Focus();
  // The flag keeps a repeated entry from adding this object twice; LeaveProfileLists resets it.
  if (ProfileManager* profiles = ProfileManager::Instance(); profiles && !joinedProfile_) {
    profiles->AchievementListeners().Add(this);
    profiles->AchievementCountListeners().Add(this);
    joinedProfile_ = true;
  }
  // Has to come before RefreshLocation below, whose star-lock placement already uses these offsets
  // and factors.
  ReadTuning();
  const std::shared_ptr<WidgetContainer>& root = LoadScene(kiv::String(kScene));
  const WidgetContainer* scene = root.get();
  if (const auto sensor = FindAs<SensorWidget>(scene, "menu_map_sensor")) {
    float distance = 0, time = 0;
    if (GlobalParams* params = GlobalParams::Instance()) {
      params->GetFloat(kiv::String("GUILevelSelectSwipeDistanceMin"), &distance);
      params->GetFloat(kiv::String("GUILevelSelectSwipeTimeMax"), &time);
    }
    swipeSensor = SensorWidgetSwipe::From(*sensor, distance, time);
    if (WidgetContainer* parent = sensor->GetParentPointer()) {
      // The copy takes the old sensor's place among its siblings. With children A, sensor, B the
      // index is 1; after the removal B stands at 1, and inserting before it gives A, copy, B.
      std::uint32_t index = 0;
      while (index < parent->GetChildCount() && parent->GetChildAt(index) != sensor) ++index;
      // A container holds one child of a name: the scene's sensor goes before its copy comes.
      parent->RemoveChild(sensor);
      parent->InsertChild(swipeSensor, index, WidgetContainer::InsertBefore);
    }
    swipeSensor->OnPressed->Connect([this](std::shared_ptr<SensorWidget> s) { OnMapTouchDown(*s); });
    swipeSensor->OnReleased->Connect([this](std::shared_ptr<SensorWidget> s) { OnMapTap(*s); });
    swipeSensor->OnCancelled->Connect([this](std::shared_ptr<SensorWidget> s) { OnMapTouchCancel(*s); });
  }
  // A widget missing from the scene leaves its member null. The nested look-ups then pass a null
  // container to FindAs, which has to accept it, and the refresh methods test the members before
  // use.
  main = FindAs<WidgetContainer>(scene, "main");
  settingsButtonLs = FindAs<ButtonContainer>(scene, "btn_settings");
  profileButtonLs = FindAs<ButtonContainer>(scene, "btn_profile");
  creditsButtonLs = FindAs<ButtonContainer>(scene, "btn_credits");
  vantorelButton = FindAs<ButtonContainer>(scene, "btn_vantorel");
  if (const auto box = FindAs<WidgetContainer>(scene, "mc_btn_left"))
    leftButton = FindAs<ButtonContainer>(box.get(), "btn_left");
  if (const auto box = FindAs<WidgetContainer>(scene, "mc_btn_right"))
    rightButton = FindAs<ButtonContainer>(box.get(), "btn_right");
  eventsButton = FindAs<ButtonContainer>(scene, "btn_events");
  mpButton = FindAs<ButtonContainer>(scene, "btn_mp");
  lotteryButton = FindAs<ButtonContainer>(scene, "btn_lottery");
  achievementsButton = FindAs<ButtonContainer>(scene, "btn_achievements");
  locationLock = FindAs<WidgetContainer>(scene, "location_lock");
  lockText1 = FindAs<LabelWidget>(locationLock.get(), "lbl_text_1");
  lockText2 = FindAs<LabelWidget>(locationLock.get(), "lbl_text_2");
  counterDefault = FindAs<LabelWidget>(achievementsButton.get(), "txt_counter_default");
  counterPressed = FindAs<LabelWidget>(achievementsButton.get(), "txt_counter_pressed");
  counterDefaultBox = FindAs<WidgetContainer>(achievementsButton.get(), "mc_counter_default");
  counterPressedBox = FindAs<WidgetContainer>(achievementsButton.get(), "mc_counter_pressed");
  playerName = FindAs<LabelWidget>(scene, "player_name");
  locationTitle = FindAs<LabelWidget>(scene, "location_title");
  avatar = FindAs<MovieWidget>(profileButtonLs.get(), "profile_avatar");
  avatarPressed = FindAs<MovieWidget>(profileButtonLs.get(), "profile_avatar_pressed");
  menuMap = FindAs<WidgetContainer>(scene, "menu_map");
  if (menuMap) starLockTemplate = menuMap->FindDescendant(kiv::String("star_lock_template"));
  RefreshAchievementCounter();
  if (lotteryButton) lotteryButton->SetVisible(false);
  if (const auto gacha = FindAs<Widget>(scene, "mc_lbl_gacha")) gacha->SetVisible(false);
  RefreshLocation();
  WritePlayerStarsCount();
  if (starLockTemplate) {
    starLockTemplate->SetEnabled(false);
    starLockTemplate->SetVisible(false);
  }
  StartCounterAnimation(gainedCredits);
  const kiv::String track = GlobalSoundParams::SoundName("levelSelect");
  if (MusicChannel* music = MusicChannel::Instance(); music && !track.IsEmpty()) music->Play(track, 0.4f);
  // While this chapter is open the screen is guided: BindButtons leaves the buttons unbound, and
  // back and location changes are refused.
  buttonsEnabled = IsChapterCompleted(kBuddyUseChapter);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  // Each build of the screen asks whether the invitation to rate the game is due.
  if (GS_PopUpRateGame::ShouldShow()) GS_PopUpRateGame::Show();
}

void GS_LevelSelect::EnterMainMenuSection() {
  PointcutsMgr* pointcuts = PointcutsMgr::Instance();
  // Without the manager the launch is not marked as requested, so a later Show can still fire it.
  if (!pointcuts) return;
  pointcuts->EnterSection(kiv::String("main_menu"));
  if (!g_launchRequested) {
    g_launchRequested = true;
    pointcuts->FireLaunch();
  }
}

void GS_LevelSelect::OnExit() {
  LeaveProfileLists();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  if (MusicChannel* music = MusicChannel::Instance()) music->StopAll(0.4f);
}

void GS_LevelSelect::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
  if (uncovered != kStateId) IncentivePopUps::TryShowAny();
}

// Also called by Update for a refreshRequest, so each step has to bear repetition: the buttons are
// unbound before they are bound, and the authorisation and first-play steps are guarded by flags.
void GS_LevelSelect::Show() {
  GS_Menu::Show();
  SetupContent(Scene(), Setup());
  RefreshAchievementCounter();
  world->map->SetEnabled(true);
  // A screen shown over the map (the gacha) may have put its own camera at the map's level: the map
  // camera goes back there where the tilt left it. (The tilt puts it back every frame where a
  // device leans; without a motion sensor nothing else would.)
  world->map->PanCamera(lastCameraTarget[0], lastCameraTarget[1]);
  if (GameLevel* level = world->Level())
    if (auto* cameras = kiv::Cast<CameraMgr>(level->GetCameraObserver())) cameras->SetCameraAtPriority(8, true, 0);
  RefreshCharacterIcon();
  // The pop-up campaign may have the main menu ask the system for tracking authorisation, once per
  // screen.
  const bool campaign = Services().IsTrackingPopUpCampaignEnabled();
  GameBridge::Log("isApplePopup campaign enable:");
  GameBridge::Log(campaign ? "1" : "0");
  if (campaign && !authorisationAsked) {
    GameBridge::Log("isApplePopup SHOW:");
    Services().RequestTrackingAuthorization();
    authorisationAsked = true;
  }
  if (!Services().IsProcessingGifts()) Services().ShowPrivacyNoticeIfNeeded();
  // Every show is a visit of the main menu's section (the launch once per process).
  EnterMainMenuSection();
  if (PlayerProfile* profile = Profile(); profile && profile->firstTimePlaying) {
    profile->firstTimePlaying = false;
    profile->NotifyListeners();
  }
  ResetCounterNow();
  RefreshStarLocks();
  RefreshLocation();
  // Read again just before BindButtons, which depends on it: the chapter may have been completed
  // while another screen was in front.
  buttonsEnabled = IsChapterCompleted(kBuddyUseChapter);
  BindButtons();
  if (!buttonsEnabled && world->map->GetState() == MenuMapController::State::Idle) {
    const MissionManager* missions = MissionManager::Instance();
    const LevelDefinition* mission = missions ? missions->GetMissionDefinition(missions->GetCurrentMission()) : nullptr;
    const std::int32_t number = mission ? mission->index : 0;
    // Number 0 means no mission. Mission 1 is left alone until the basic-controls chapter is done,
    // as Update offers that chapter itself. Mission 2, for example, goes on to its dialog or
    // information pop-up.
    const bool skip = number == 0 || (number == 1 && !IsChapterCompleted(kBasicControlsChapter));
    if (!skip) {
      // An unseen mission-start dialog opens first (its close brings the information pop-up);
      // otherwise the mission starts with its information pop-up, unless one is up already.
      const kiv::String key = kiv::SafeFormat("%s_%d", GS_StoryDialog::kMissionStart, number);
      StoryDialogMgr* dialogs = StoryDialogMgr::Instance();
      const bool unseen = dialogs && dialogs->HasDialog(key);
      // A dialog that is already selected is not replaced. Selecting is enough here, since Update
      // opens whatever is selected.
      if (unseen && !dialogs->HasSelection()) dialogs->SelectDialog(key);
      const ScreenGroup* group = ScreenGroup::Instance();
      // Only requested, not opened: Update acts on the flag and can hold it back while the
      // rate-game pop-up is up.
      if (!unseen && !(group && group->FindScreen(kMissionInfoKind, kPopUpLayer))) missionIntroRequest = true;
    }
  }
  // Applies the visibility last set through SetGuiVisible, so that a refresh does not bring a
  // hidden interface back.
  if (Root()) Root()->SetVisible(guiVisible);
}

void GS_LevelSelect::Hide() {
  GS_Menu::Hide();
  world->map->SetEnabled(false);
}

void GS_LevelSelect::BindButtons() {
  // Show runs this repeatedly; without dropping the old links first, one click would act several
  // times.
  connections.DisconnectAll();
  mapLink_.DisconnectAll();
  // Bound before the buttonsEnabled test, so arriving at a mission brings its introduction in the
  // guided state as well.
  mapLink_ += world->map->arrivedSignal.Connect([this](std::uint16_t) { missionIntroRequest = true; });
  if (!buttonsEnabled) return;
  GS_TopBar::BindButtons();
  // A button of the screen that is the top bar's own is bound once, by the bar.
  if (settingsButtonLs != settingsButton) ConnectClick(settingsButtonLs, [this] { OpenOptions(); });
  if (profileButtonLs != profileButton)
    ConnectClick(profileButtonLs, [] {
      Sound("sfx_ui_select");
      QueueAnimated(std::make_shared<GS_TeamProfile>(false));
    });
  if (creditsButtonLs != creditsButton) ConnectClick(creditsButtonLs, [this] { OnCreditsButton(); });
  ConnectClick(leftButton, [this] { PreviousLocation(); });
  ConnectClick(rightButton, [this] { NextLocation(); });
  ConnectClick(eventsButton, [] { Sound("sfx_ui_select"); });
  ConnectClick(mpButton, [] { Sound("sfx_ui_select"); });
  ConnectClick(lotteryButton, [] {
    Sound("sfx_ui_select");
    QueueAnimated(std::make_shared<GS_Gacha>());
  });
  ConnectClick(achievementsButton, [] {
    Sound("sfx_ui_select");
    QueueAnimated(std::make_shared<GS_Achievements>());
  });
  // The promotion portal, where web views exist (headless: nothing opens).
  ConnectClick(vantorelButton, [] { XplBridge::Show(); });
}

bool GS_LevelSelect::HandleEvent(EventRecord& event) {
  if (event.type == kBackEvent) {
    OnBack();
    event.handled = true;
    return true;
  }
  // The top bar sees the swipe first and its answer is returned unchanged, even when the swipe
  // goes on to change the location.
  const bool handled = GS_TopBar::HandleEvent(event);
  if (event.type == kSwipeEvent) {
    if (event.direction == kSwipePrevious) PreviousLocation();
    if (event.direction == kSwipeNext) NextLocation();
  }
  return handled;
}

// The first refusal ends the method: guided state, a queued pop-up, a running tutorial chapter,
// then RaiseExitQuestion. Only the guided state writes a log line. HandleEvent marks the back
// event as handled in every case.
void GS_LevelSelect::OnBack() {
  if (!buttonsEnabled) {
    LogBackNotAllowed();
    return;
  }
  // The queue look-up answers with an empty screen when it finds none, so its id can be compared
  // without a null test.
  if (ScreenManager* screens = ScreenManager::Instance())
    if (screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer)->id == kPopUpStateId) return;
  if (Services().IsTutorialChapterRunning()) return;
  if (!PopUpServices::Get().RaiseExitQuestion()) return;
  Sound("sfx_ui_back");
  auto question = std::make_shared<GS_PopUpExitGame>();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(question, kExitPriority, kPopUpLayer);
}

void GS_LevelSelect::Close(const kiv::String&) {
  if (!buttonsEnabled) {
    LogBackNotAllowed();
    return;
  }
  if (Services().IsTutorialChapterRunning()) return;
  PopUpServices::Get().RaiseExitQuestion();
  Sound("sfx_ui_back");
  auto question = std::make_shared<GS_PopUpExitGame>();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(question, kExitPriority, kPopUpLayer);
}

void GS_LevelSelect::OnOnlineButton() { Sound("sfx_ui_select"); }

bool GS_LevelSelect::PressMainButton() { return world->map->TapCurrentMissionLevel(); }

// ---- the frame

void GS_LevelSelect::Update(std::uint32_t ms) {
  GS_TopBar::Update(ms);
  // Cleared before Show, so a request raised during Show survives until the next frame.
  // missionIntroRequest below follows the same pattern.
  if (refreshRequest) {
    refreshRequest = false;
    Show();
  }
  const ScreenGroup* group = ScreenGroup::Instance();
  // While the rate-game pop-up is listed the requests are not lost: the flags and the selected
  // dialog wait until it has gone.
  if (!(group && group->FindScreen(kRateGameKind, kPopUpLayer))) {
    if (missionIntroRequest) {
      missionIntroRequest = false;
      OpenMissionIntro();
    }
    // Runs every frame and does nothing without a selection or with a dialog screen already queued
    // or shown. OpenMissionIntro has to come first: it passes the mission's reward pack, and this
    // call with an empty pack then finds that screen queued.
    OpenSelectedDialog(kiv::String());
    if (!Services().IsProcessingGifts()) TutorialHooks::Get().OfferBasicControls();
  }
  if (AchievementNotifier* notifier = AchievementNotifier::Instance()) notifier->CheckNewlyCompleted();
  ShowPendingRewards();
  // The cloud auto-save's conflict check, the tilt and the promotion button.
  UpdateCloudSave();
  TiltStep(ms);
  if (vantorelButton) vantorelButton->SetVisible(Services().HasInternet());
}

void GS_LevelSelect::ShowPendingRewards() {
  ProfileManager* profiles = ProfileManager::Instance();
  LocalSettings* local = profiles ? profiles->GetLocalSettings() : nullptr;
  if (!local || local->pendingGachaRewards.empty()) return;
  // While the reward summary or a reveal is listed, the rewards are on their way already.
  if (IsPopUpScreenShown(GS_PopUpGachaReward::kPopUpKind) || IsPopUpScreenShown(GS_PopUpCharacterReveal::kPopUpKind))
    return;
  PopUpGate* gate = PopUpGate::Instance();
  // Tested before anything changes, so without a gate all rewards stay pending for a later frame.
  if (!gate) return;
  std::vector<RewardData> others;
  // With a character, coins and another character pending, this queues two reveals and then one
  // summary holding the coins, and only the coins remain in the pending list. While one of those
  // pop-ups is listed, the test above keeps the next frames from queuing them again.
  for (const RewardData& reward : local->pendingGachaRewards) {
    if (reward.type == RewardData::kCharacterCardKind)
      gate->AddPopUp(std::make_shared<GS_PopUpCharacterReveal>(reward.character), kRevealPriority, kPopUpLayer);
    else
      others.push_back(reward);
  }
  if (!others.empty()) gate->AddPopUp(std::make_shared<GS_PopUpGachaReward>(others), kRewardPriority, kPopUpLayer);
  // The characters are shown: only the others stay pending, for the reward summary to settle.
  local->pendingGachaRewards = std::move(others);
  local->NotifyListeners();
}

void GS_LevelSelect::OpenMissionIntro() {
  const MissionManager* missions = MissionManager::Instance();
  const std::int32_t number = missions ? missions->GetCurrentMission() : 0;
  const kiv::String key = kiv::SafeFormat("%s_%d", GS_StoryDialog::kMissionStart, number);
  if (StoryDialogMgr* dialogs = StoryDialogMgr::Instance();
      dialogs && (dialogs->HasDialog(key) || dialogs->HasSelection())) {
    // A selection made earlier goes before this mission's own dialog. The information pop-up
    // further down is reached only with no selection and no dialog for the key.
    if (!dialogs->HasSelection()) dialogs->SelectDialog(key);
    const LevelDefinition* mission = missions ? missions->GetMissionDefinition(number) : nullptr;
    OpenSelectedDialog(mission ? mission->rewardPack : kiv::String());
    return;
  }
  auto info = std::make_shared<GS_PopUpMissionInfo>(kiv::String("default"), false);
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(info, kMissionInfoPriority, kPopUpLayer);
}

void GS_LevelSelect::OpenSelectedDialog(const kiv::String& rewardPack) {
  const StoryDialogMgr* dialogs = StoryDialogMgr::Instance();
  if (!dialogs || !dialogs->HasSelection()) return;
  // The selection stays until the dialog closes: one dialog screen at a time.
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  // Both the queue and the stack of layer 0 are searched. Update calls this every frame, so a
  // dialog that is still waiting has to count too, or each frame would queue another. The id is
  // compared because a queue miss is an empty screen, not null.
  for (const ScreenPtr& found :
       {screens->FindQueuedScreen(GS_StoryDialog::kStateId, 0), screens->FindScreen(GS_StoryDialog::kStateId, 0)})
    if (found && found->id == GS_StoryDialog::kStateId) return;
  QueueAnimated(std::make_shared<GS_StoryDialog>(dialogs->CurrentKey(), rewardPack));
}

// ---- navigation and refreshes

void GS_LevelSelect::PreviousLocation() {
  if (!buttonsEnabled) return;
  Sound("sfx_ui_select");
  // At the first location nothing moves, but the sound still plays and the tilt is still centred
  // again by tiltReset. NextLocation does the same at the last one.
  if (world->shownLocation > 0) {
    world->PreviousLocation();
    RefreshLocation();
  }
  tiltReset = true;
}

void GS_LevelSelect::NextLocation() {
  if (!buttonsEnabled) return;
  Sound("sfx_ui_select");
  if (world->shownLocation < MenuWorld::kLastLocation) {
    world->NextLocation(0);
    RefreshLocation();
  }
  tiltReset = true;
}

void GS_LevelSelect::RefreshLocation() {
  if (leftButton) leftButton->SetVisible(world->shownLocation != 0);
  if (rightButton) rightButton->SetVisible(world->shownLocation != MenuWorld::kLastLocation);
  RefreshStarLocks();
  if (locationTitle) {
    // The title is the text of "STR_" plus the location's name, in upper case. An unknown location
    // has an empty name, so "STR_" alone is looked up.
    const kiv::String name = LocationName(world->shownLocation);
    locationTitle->SetText(Localized("STR_" + std::string(name.View())).ToUpper());
  }
  RefreshLocationLock();
}

void GS_LevelSelect::RefreshLocationLock() {
  const MissionManager* missions = MissionManager::Instance();
  const std::int32_t location = world->shownLocation;
  // Without a mission manager the location counts as locked and the text below asks for 0 stars.
  const bool unlocked = missions && missions->IsLocationAvailable(location);
  SetShown(locationLock, !unlocked);
  if (unlocked) return;
  const std::uint32_t stars = missions ? missions->GetStarsToUnlock(location) : 0;
  if (lockText1) lockText1->SetText(kiv::SafeFormat(Localized("STR_MENU_LOCATION_LOCK_BEGIN"), stars));
  // Locations count from 0 but are shown from 1: location 2 reads as 3.
  if (lockText2) lockText2->SetText(kiv::SafeFormat(Localized("STR_MENU_LOCATION_LOCK_END"), location + 1));
}

void GS_LevelSelect::RefreshAchievementCounter() {
  const PlayerProfile* profile = Profile();
  const std::int32_t n = profile ? profile->unclaimedAchievements : 0;
  if (counterDefaultBox) counterDefaultBox->SetVisible(n != 0);
  if (counterPressedBox) counterPressedBox->SetVisible(n != 0);
  // The labels keep their old number here, which does not show because their boxes were just
  // hidden.
  if (n == 0) return;
  const kiv::String text = kiv::SafeFormat("%d", n);
  if (counterDefault) counterDefault->SetText(text);
  if (counterPressed) counterPressed->SetText(text);
}

void GS_LevelSelect::WritePlayerStarsCount() {
  const MissionManager* missions = MissionManager::Instance();
  const auto label = FindAs<LabelWidget>(Scene().get(), "player_stars_count");
  // Padded to three digits: 7 reads 007, while 1234 keeps all its digits.
  if (label) label->SetText(kiv::SafeFormat("%03d", missions ? missions->GetTotalStars() : 0));
}

void GS_LevelSelect::RefreshCharacterIcon() {
  const CharactersManager* characters = CharactersManager::Instance();
  // Without a characters manager the icon is that of character 0.
  const std::string path = AvatarSprite(characters ? characters->GetCurrentCharacterId() : 0);
  GUIManager* gui = GUIManager::Instance();
  if (!gui || (!avatar && !avatarPressed)) return;
  mirel::Path parsed;
  parsed.Parse(path.c_str(), static_cast<std::uint32_t>(path.size()));
  const SpriteDesc sprite = gui->loader.GetSprite(parsed);
  if (avatar) avatar->SetMovie(sprite);
  if (avatarPressed) avatarPressed->SetMovie(sprite);
}

void GS_LevelSelect::RefreshMenuMap() {
  world->map->Teardown();
  world->map->Setup(world->shownLocation, 0);
  RefreshCurrencyCounters();
  // The map is rebuilt at once, but the widgets and button links are left to the Show that the
  // next Update runs.
  refreshRequest = true;
}

// ---- the map's touches

bool GS_LevelSelect::OnMapTouchDown(const SensorWidget& sensor) {
  KIV_LOG(kiv::kLogDebug, "[GS_LevelSelect] a touch on the map at (%.1f, %.1f) of %.1f x %.1f",
          sensor.GetTouchLocal().x, sensor.GetTouchLocal().y, sensor.GetSize().x, sensor.GetSize().y);
  MenuMapController& map = *world->map;
  if (!map.IsActive()) return false;
  const MissionManager* missions = MissionManager::Instance();
  // While a location unlock is to be animated, any touch on the active map is claimed without
  // looking for a level.
  if (missions && missions->GetAnimateLocationUnlock()) return true;
  float nearPoint[3], farPoint[3];
  // The order of the && matters: both points are uninitialised until ToWorldRay succeeds, so
  // PickLevel must not run before it.
  return MapTouch::ToWorldRay(sensor, nearPoint, farPoint) && map.PickLevel(nearPoint, farPoint) != nullptr;
}

bool GS_LevelSelect::OnMapTouchCancel(const SensorWidget& sensor) { return OnMapTouchDown(sensor); }

void GS_LevelSelect::OnMapTap(const SensorWidget& sensor) {
  MenuMapController& map = *world->map;
  if (!map.IsActive()) {
    KIV_LOG(kiv::kLogDebug, "[GS_LevelSelect] a tap on the map while it is inactive");
    return;
  }
  float nearPoint[3], farPoint[3];
  if (!MapTouch::ToWorldRay(sensor, nearPoint, farPoint)) return;
  // This PickLevel only feeds the log; OnTap gets the ray and finds its own target.
  KIV_LOG(kiv::kLogDebug, "[GS_LevelSelect] a tap on the map at (%.1f, %.1f): %s", sensor.GetTouchLocal().x,
          sensor.GetTouchLocal().y, map.PickLevel(nearPoint, farPoint) ? "a level" : "no level");
  map.OnTap(nearPoint, farPoint);
}

// ---- tilt and star locks

void GS_LevelSelect::TiltStep(std::uint32_t dt) {
  MotionInput* motion = MotionInput::Instance();
  if (!motion) return;
  ReadTilt(*motion, tiltNow);
  const std::int32_t mode = LevelFrameState::Instance().applicationMode;
  if (!g_modeKnown || mode != g_lastMode) {
    // Only the direct change from the pop-up mode to the menu mode asks for a recalibration. The
    // very first step just records the mode.
    if (g_modeKnown && g_lastMode == kPopUpMode && mode == kMenuMode) g_recalibrate = true;
    g_modeKnown = true;
    g_lastMode = mode;
  }
  // The present reading becomes the reference, so movement made around the pop-up adds nothing to
  // the offset. The request waits until the motion input's own calibration is over.
  if (g_recalibrate && motion->calibrationFrames == 0) {
    g_recalibrate = false;
    tiltReference[0] = tiltNow[0];
    tiltReference[1] = tiltNow[1];
  }
  // Without a running sensor nothing moves, and a pending tiltReset stays set until a sensor
  // delivers.
  if (!motion->started || !motion->allowed || !(motion->accelerometerOn || motion->gyroscopeOn) ||
      motion->calibrationFrames != 0)
    return;
  if (tiltReset) {
    tiltReference[0] = tiltNow[0];
    tiltReference[1] = tiltNow[1];
    tiltOffset[0] = tiltOffset[1] = 0.0f;
  }
  tiltOffset[0] = Clamp(tiltOffset[0] + (tiltNow[0] - tiltReference[0]), tuning.clampH);
  tiltOffset[1] = Clamp(tiltOffset[1] + (tiltNow[1] - tiltReference[1]), tuning.clampV);
  const float* a = tuning.cameraH;
  const float* b = tuning.cameraV;
  // Maps an offset of -1 to 1 onto the camera range. With cameraH {-2, 4}, offset 0 gives 1,
  // offset 1 gives 4 and offset -1 gives -2.
  const float target[2] = {(a[0] + a[1]) / 2 + (a[1] - a[0]) * tiltOffset[0] / 2,
                           (b[0] + b[1]) / 2 + (b[1] - b[0]) * tiltOffset[1] / 2};
  if (tiltReset) {
    tiltReset = false;
    // After a reset the camera and the locks jump to the centre position instead of easing from
    // the old location's pan.
    world->map->PanCamera(target[0], target[1]);
    PlaceStarLocks(0, target, true);
    lastCameraTarget[0] = target[0];
    lastCameraTarget[1] = target[1];
  } else {
    SmoothVec2 tween(lastCameraTarget[0], lastCameraTarget[1], kSmoothMs);
    tween.SetTarget(target[0], target[1]);
    // A new tween starts each frame from the last position, and its length is a multiple of the
    // frame time. With a factor of 8 and 16 ms it lasts 128 ms and advances 16, so the share
    // covered per frame stays at an eighth whatever the frame rate. This replaces the kSmoothMs
    // given above.
    tween.duration = static_cast<std::int32_t>(tuning.cameraSmooth * static_cast<float>(dt));
    // The cast truncates: a factor of 0.05 and 16 ms give 0.8 and so 0. That case is stopped
    // before Advance.
    if (tween.duration == 0) tween.Stop();
    tween.Advance(static_cast<std::int32_t>(dt));
    world->map->PanCamera(tween.current[0], tween.current[1]);
    // The locks follow the eased camera position, not the raw target, and are then eased once more
    // by their own factor.
    PlaceStarLocks(dt, tween.current, false);
    lastCameraTarget[0] = tween.current[0];
    lastCameraTarget[1] = tween.current[1];
  }
  // Makes this reading the previous one for the next step; otherwise the same change would be
  // added again every frame.
  tiltReference[0] = tiltNow[0];
  tiltReference[1] = tiltNow[1];
}

Vec2 GS_LevelSelect::CounterBase(const StarLockMarker& record, Vec2 size) const {
  const GUIManager* gui = GUIManager::Instance();
  // A missing manager or a scale that is not positive counts as 1, which keeps the divisions below
  // away from zero.
  const float scale = gui && gui->pixelScale > 0.0f ? gui->pixelScale : 1.0f;
  // The marker's position is scaled to widget units, then moved by the counter's size. With x 400,
  // y 300, scale 2, a 40 by 20 counter and offsets of 0.5, x is 200 - 40 + 20 = 180 and y is 150 -
  // 20 - 10 = 120.
  return {record.x / scale - size.x + size.x * tuning.starLockOffset[0],
          record.y / scale - size.y - size.y * tuning.starLockOffset[1]};
}

void GS_LevelSelect::RefreshStarLocks() {
  // The old clones leave the map before the list is cleared, because the list is what identifies
  // them; otherwise they would pile up with each refresh.
  if (menuMap)
    for (const Counter& counter : counters) menuMap->RemoveChild(counter.widget);
  counters.clear();
  if (!menuMap || !starLockTemplate) return;
  for (std::size_t i = 0; i < starLockMarkers.size(); ++i) {
    const StarLockMarker& record = starLockMarkers[i];
    const std::shared_ptr<Widget> clone = starLockTemplate->Clone();
    // The index makes the name unique (the template's name plus 0, 1, 2), which a container needs
    // for its children.
    clone->SetName(kiv::SafeFormat("%s%d", starLockTemplate->GetName().CStr(), static_cast<int>(i)));
    menuMap->AddChild(clone);
    menuMap->UpdateLayout(true);
    if (auto* box = kiv::Cast<WidgetContainer>(clone.get()))
      if (const auto label = FindAs<LabelWidget>(box, "lbl_star_counter"))
        label->SetText(kiv::SafeFormat("%d", record.starsNeeded));
    // Laid out after the number is written, because the size read next feeds CounterBase and stays
    // in use for later placements.
    clone->UpdateLayout(true);
    Counter counter;
    // The mission number ties the counter to its marker. An index would not do, since
    // PlayStarLockSequences erases markers from the list.
    counter.id = record.mission;
    counter.widget = clone;
    counter.size = clone->GetSize();
    clone->SetPosition(CounterBase(record, counter.size));
    clone->SetEnabled(true);
    counters.push_back(std::move(counter));
  }
  // New counters start with no shift, so they are put straight where the current pan wants them
  // instead of sliding there.
  PlaceStarLocks(0, lastCameraTarget, true);
}

void GS_LevelSelect::PlaceStarLocks(std::uint32_t dt, const float p[2], bool immediate) {
  for (Counter& counter : counters) {
    const auto record = std::find_if(starLockMarkers.begin(), starLockMarkers.end(),
                                     [&](const StarLockMarker& r) { return r.mission == counter.id; });
    // The marker may have been erased when its unlock sequence played. Its counter then stays
    // where it is until the next RefreshStarLocks.
    if (record == starLockMarkers.end()) continue;
    const float kh = tuning.starLockH, kv = tuning.starLockV;
    const float* s = record->shifts;
    // The horizontal shift runs against the pan. With shifts of -10 and 10 and a factor of 1, p[0]
    // = -1 gives 10, 0 gives 0 and 1 gives -10. The vertical one runs with it, from s[2] at -1 to
    // s[3] at 1. Values of p beyond that range extend the line rather than stop at its ends.
    const float target[2] = {s[0] * kh + (s[1] * kh - s[0] * kh) * (1.0f - p[0]) / 2,
                             s[2] * kv + (s[3] * kv - s[2] * kv) * (1.0f + p[1]) / 2};
    if (immediate) {
      counter.shift[0] = target[0];
      counter.shift[1] = target[1];
    } else {
      SmoothVec2 tween(counter.shift[0], counter.shift[1], kSmoothMs);
      tween.SetTarget(target[0], target[1]);
      // The same frame-rate independent easing as in TiltStep, with the locks' own factor and the
      // same case for a zero length.
      tween.duration = static_cast<std::int32_t>(static_cast<float>(dt) * tuning.starLockSmooth);
      if (tween.duration == 0) tween.Stop();
      tween.Advance(static_cast<std::int32_t>(dt));
      counter.shift[0] = tween.current[0];
      counter.shift[1] = tween.current[1];
    }
    // Computed afresh from the marker plus the current shift, so rounding does not build up from
    // frame to frame.
    counter.widget->SetPosition(CounterBase(*record, counter.size) + Vec2{counter.shift[0], counter.shift[1]});
  }
  if (menuMap) menuMap->UpdateLayout(true);
}

void GS_LevelSelect::PlayStarLockSequences() {
  for (auto id = starLockQueue.begin(); id != starLockQueue.end();) {
    const auto record = std::find_if(starLockMarkers.begin(), starLockMarkers.end(),
                                     [&](const StarLockMarker& r) { return r.mission == *id; });
    // An id without a marker stays queued and is tried again at the next call, when its marker may
    // have been set.
    if (record == starLockMarkers.end()) {
      ++id;
      continue;
    }
    const auto counter = std::find_if(counters.begin(), counters.end(), [&](const Counter& c) { return c.id == *id; });
    if (counter != counters.end())
      if (auto* box = kiv::Cast<WidgetContainer>(counter->widget.get()))
        if (const auto sequence = FindAs<SequenceContainer>(box, "star_lock_sequence_container")) sequence->Play();
    const std::int32_t done = *id;
    // Without its marker the next RefreshStarLocks builds no counter for this mission; until then
    // the widget stays, so its sequence can play.
    starLockMarkers.erase(std::remove_if(starLockMarkers.begin(), starLockMarkers.end(),
                                         [&](const StarLockMarker& r) { return r.mission == done; }),
                          starLockMarkers.end());
    // The erase returns the following element, so the loop must not advance the iterator itself
    // here.
    id = starLockQueue.erase(id);
  }
}

// ---- the base layer

bool GS_LevelSelect::IsTopOfBaseLayer() const {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const auto& stack = screens->Layer(0).Stack();
  return !stack.empty() && stack.back().get() == this;
}

GS_LevelSelect* GetTopLevelSelectState(std::int32_t screenId) {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return nullptr;
  const auto& stack = screens->Layer(0).Stack();
  if (stack.empty()) return nullptr;
  const ScreenPtr& top = stack.back();
  // A screenId of 0 accepts whatever is on top. The pointer comparison below still returns null
  // unless that screen is the registered level select.
  if (screenId != 0 && screenId != top->id) return nullptr;
  GS_LevelSelect* select = GS_LevelSelect::Instance();
  return select && static_cast<const ScreenBase*>(select) == top.get() ? select : nullptr;
}

// ---- LevelSelectMapScreen

GS_LevelSelect* LevelSelectMapScreen::Top() const {
  GS_LevelSelect* select = GS_LevelSelect::Instance();
  return select && select->IsTopOfBaseLayer() ? select : nullptr;
}

bool LevelSelectMapScreen::IsOnTop() const { return Top() != nullptr; }

bool LevelSelectMapScreen::IsGuiVisible() const {
  const GS_LevelSelect* select = Top();
  return select && select->guiVisible;
}

void LevelSelectMapScreen::SetGuiVisible(bool visible) {
  GS_LevelSelect* select = Top();
  if (!select) return;
  // Stored as well as applied, because a later Show sets the root's visibility from it. The call
  // has no effect while another screen covers the level select.
  select->guiVisible = visible;
  if (select->Root()) select->Root()->SetVisible(visible);
}

void LevelSelectMapScreen::SetStarLockMarkers(std::vector<StarLockMarker> markers) {
  // Only stores the list: the counters change at the next RefreshStarLocks. Without a level select
  // on top the markers are dropped.
  if (GS_LevelSelect* select = Top()) select->starLockMarkers = std::move(markers);
}

void LevelSelectMapScreen::QueueStarLockSequence(std::int32_t mission) {
  GS_LevelSelect* select = Top();
  if (!select) return;
  std::vector<std::int32_t>& queue = select->starLockQueue;
  // A mission that is already waiting is not queued a second time, so its sequence is not
  // requested twice.
  if (std::find(queue.begin(), queue.end(), mission) == queue.end()) queue.push_back(mission);
}

void LevelSelectMapScreen::PlayStarLockSequences() {
  if (GS_LevelSelect* select = Top()) select->PlayStarLockSequences();
}

// Goes to the world without asking for Top, so it works under another screen too. Unlike the
// screen's own NextLocation, it does not itself refresh the title, arrows or lock.
void LevelSelectMapScreen::NextLocation(std::uint32_t flags) { world_.NextLocation(flags); }
