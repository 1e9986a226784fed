/*
 * Runs the in-level pause from entry to one of its ways out. OnEnter pauses the level before it
 * loads the scene and fills the mission panel, and OnExit lifts the pause again. Resume acts at
 * once, while restart and quit only queue a question through Confirm. The pop-up and this menu
 * share an answer holder, which Update polls each frame, acts on and sets back to 0. Leaving by
 * either question first settles the run in EndRunForLeaving.
 */
#include "GameStates/GS_PauseMenu.h"
#include "Profile/AppTrackingManager.h"

#include <string>

#include "Entities/GlobalParams.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_Options.h"
#include "GameStates/GS_StoryDialog.h"
#include "GameStates/StoryDialogMgr.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/GameAudio.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/WidgetFind.h"
#include "Goals/MgrGoals.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "text/SafeFormat.h"

namespace {

constexpr std::int32_t kYes = 1;

// The chapter is looked up on each call, so the panel, the quit text and the quit path each follow
// the chapter current at that moment.
bool InBasicControlsChapter() {
  return TutorialHooks::Get().CurrentChapter().View() == GS_PauseMenu::kBasicControlsChapter;
}

// The button of the name, or its notched-phone variant on such a phone when the scene has one.
std::shared_ptr<ButtonContainer> DeviceButton(const WidgetContainer* content, const char* name) {
  // For "btn_resume" this tries "btn_resume_iphonex" first. The joined string is a temporary that
  // lives until the lookup returns, so its c_str() stays valid for the call.
  if (GameBridge::IsNotchedPhone())
    if (auto variant = FindAs<ButtonContainer>(content, (std::string(name) + "_iphonex").c_str())) return variant;
  return FindAs<ButtonContainer>(content, name);
}

void ShowWidget(Widget* widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

// The flag is set before the screen is handed over, so the manager receives it already marked.
// Without a manager nothing is queued and the screen is released with its last owner.
void QueueAnimated(const ScreenPtr& screen) {
  screen->lifeFlags |= ScreenBase::kQueued;
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(screen, 0);
}

}  // namespace

// The result holder may be null. It becomes 0 on construction, before the menu is entered, and
// only Resume writes 1, so after a quit or restart its owner still reads 0.
GS_PauseMenu::GS_PauseMenu(std::shared_ptr<std::int32_t> result)
    : GS_Menu(kStateId, kBarrierUpdate | kBarrierEvents), result_(std::move(result)) {
  if (result_) *result_ = 0;
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigPauseMenuOpen.Emit();
}

// This replaces the base handling, so the back key does not simply pop the menu: it goes through
// Resume and its countdown. A pop-up, even one still waiting in the queue, makes this return false
// and leaves the event unhandled.
bool GS_PauseMenu::HandleEvent(EventRecord& event) {
  const ScreenManager* screens = ScreenManager::Instance();
  const ScreenPtr popUp = screens ? screens->FindQueuedScreen(kPopUpStateId, kPopUpLayer) : nullptr;
  if (popUp && popUp->id == kPopUpStateId) return false;
  if (event.type != kBackEvent && event.type != kPauseEvent) return false;
  Resume();
  event.handled = true;
  return true;
}

void GS_PauseMenu::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_PauseMenu] the run is paused");
  GameBridge::SetAllowRotation(true, true);
  SetLevelPause(true);
  LoadScene(kiv::String(kScene));
  content = FindAs<WidgetContainer>(scene_.get(), "mc_content");
  resumeButton = DeviceButton(content.get(), "btn_resume");
  optionsButton = DeviceButton(content.get(), "btn_options");
  quitButton = DeviceButton(content.get(), "btn_quit");
  retryButton = DeviceButton(content.get(), "btn_retry");
  // The scene carries both the "default" and the "tutorial" panel under this widget, and entering
  // removes the one that does not apply.
  const std::shared_ptr<WidgetContainer> levelInfo = FindAs<WidgetContainer>(content.get(), "mc_level_info");
  if (InBasicControlsChapter()) {
    // The tutorial panel stays.
    if (levelInfo)
      if (const std::shared_ptr<Widget> panel = levelInfo->FindChild(kiv::String("default")))
        levelInfo->RemoveChild(panel);
  } else {
    FillMissionPanel(levelInfo);
  }
  if (MusicChannel* music = MusicChannel::Instance()) music->Play(GlobalSoundParams::SoundName("pauseMenu"), 0.0f);
}

// Works from the current mission number. Without a mission manager the panel keeps the scene's own
// texts; without a level definition the number and title are still written, but goals, level kind
// and location are left out.
void GS_PauseMenu::FillMissionPanel(const std::shared_ptr<WidgetContainer>& levelInfo) {
  if (levelInfo)
    if (const std::shared_ptr<Widget> tutorial = levelInfo->FindChild(kiv::String("tutorial")))
      levelInfo->RemoveChild(tutorial);
  missionPanel.Bind(levelInfo);
  levelIndexLabel = FindAs<LabelWidget>(levelInfo.get(), "txt_level_index");
  const MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  const std::int32_t n = missions->GetCurrentMission();
  const LevelDefinition* level = missions->GetMissionDefinition(n);
  if (const auto name = FindAs<LabelWidget>(levelInfo.get(), "txt_level_name")) {
    name->SetText(kiv::SafeFormat("$STR_MISSION_NAME_%d", n));
  }
  const MgrGoals* goals = MgrGoals::Instance();
  const std::uint64_t stars =
      missions->GetStarsWithCurrentRun(n, goals ? goals->FinishedGoals() : std::vector<MissionManager::FinishedGoal>());
  // The scene has layouts for two and for three objectives. The three-row one is used whatever the
  // level's goal count.
  ShowWidget(FindAs<WidgetContainer>(levelInfo.get(), "mc_objectives_2").get(), false);
  const std::shared_ptr<WidgetContainer> objectives = FindAs<WidgetContainer>(levelInfo.get(), "mc_objectives_3");
  ShowWidget(objectives.get(), true);
  // Emptied first so that filling the panel again does not append a second set of rows.
  goalRows.clear();
  for (std::int32_t i = 0; i < 3; ++i) {
    const auto objective = FindAs<WidgetContainer>(objectives.get(), kiv::SafeFormat("objective_%d", i).CStr());
    // A missing row is skipped, so goalRows can hold fewer than three entries and its index need
    // not equal i.
    if (!objective) continue;
    // The reference is good only until the next emplace_back, which may move the rows, so it must
    // not be kept beyond this pass.
    MissionGoalRow& row = goalRows.emplace_back();
    row.Bind(objective, i + 1);
    // The count guards the goal array: a level with two star goals leaves the third row bound but
    // without a goal.
    if (level && static_cast<std::uint32_t>(i) < level->starGoalCount) row.SetGoal(level->starGoals[i]);
    // Bit i of stars belongs to row i, and the shift binds tighter than the mask. A value of 5,
    // binary 101, marks the first and third rows.
    ShowWidget(row.completedMark.get(), (stars >> i & 1u) != 0);
  }
  if (levelIndexLabel) levelIndexLabel->SetText(kiv::SafeFormat("%d", n));
  missionPanel.FillMissionTitle(n);
  if (level) missionPanel.FillLevelKind(level->levelType, level->loopsCount);
  // The whole text key is upper-cased, so a location named Harbor gives "$STR_HARBOR_NAME".
  if (missionPanel.location && level && level->location)
    missionPanel.location->SetText(kiv::SafeFormat("$STR_%s_NAME", level->location->name.CStr()).ToUpper());
}

void GS_PauseMenu::Show() {
  if (LayerManager* layers = Layers()) layers->ShowLayer(GameModeGUIBase::kHudLayer, false, false);
  GS_Menu::Show();
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->EnterSection(kiv::String("pause_menu"));
}

void GS_PauseMenu::BindButtons() {
  // Binding happens again after each answer. Without this disconnect the old connections would
  // remain and one click would run its action twice.
  connections.DisconnectAll();
  ConnectClick(resumeButton, [this] { Resume(); });
  ConnectClick(retryButton, [this] { ConfirmRestart(); });
  ConnectClick(optionsButton, [this] { OpenOptions(); });
  ConnectClick(quitButton, [this] { ConfirmQuit(); });
}

// The level is not unpaused here; that happens in OnExit. The countdown is queued before this menu
// asks to close, so it is already waiting when the menu goes.
void GS_PauseMenu::Resume() {
  KIV_LOG(kiv::kLogInfo, "[GS_PauseMenu] resume: the resume countdown runs");
  GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
  if (result_) *result_ = 1;
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigPauseMenuResume.Emit();
  QueueAnimated(std::make_shared<GS_Countdown>(true));
  RequestClose();
}

// Queues a yes/no question that reports through the shared answer holder, which keeps the holder
// alive for both sides. The buttons unbound here are bound again by Update once the holder is no
// longer 0.
void GS_PauseMenu::Confirm(const char* title, const char* body, const std::shared_ptr<std::int32_t>& answer,
                           std::int32_t kind) {
  KIV_LOG(kiv::kLogInfo, "[GS_PauseMenu] the question '%s' shows", title);
  GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
  const PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(kiv::String(PopUpConfirmationDesc::kScene),
                                                                       kiv::String(title), kiv::String(body), true);
  auto popUp = std::make_shared<GS_PopUpConfirmation>(desc, answer, kind);
  // The menu's buttons stop reacting while the question is up.
  connections.DisconnectAll();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp, kConfirmationPriority, kPopUpLayer);
}

void GS_PauseMenu::ConfirmRestart() {
  Confirm("$STR_RESTART_GAME_TITLE", "$STR_RESTART_GAME_BODY", restartAnswer, kRestartPopUpKind);
}

void GS_PauseMenu::ConfirmQuit() {
  Confirm("$STR_QUIT_RACE_TITLE", InBasicControlsChapter() ? "$STR_TUTORIAL_QUIT_BODY" : "$STR_QUIT_RACE_BODY",
          quitAnswer, kQuitPopUpKind);
}

void GS_PauseMenu::OpenOptions() {
  GS_PopUp::PlaySound(kiv::String("sfx_ui_select"));
  QueueAnimated(std::make_shared<GS_Options>(true));
}

// The active mini-game pointer is cleared right after Destroy so the manager does not go on using
// that game. The stars must be committed before Reset, which starts the run record afresh.
void GS_PauseMenu::EndRunForLeaving() {
  if (MiniGamesManager* games = MiniGamesManager::Instance()) {
    MiniGameBase* active = games->GetActive();
    if (active && active->state != MiniGameBase::kCreated && active->state != MiniGameBase::kIntro &&
        active->state != MiniGameBase::kDone) {
      active->Destroy();
      games->SetActive(nullptr);
    }
  }
  if (InventoryMgr* inventory = InventoryMgr::Instance()) {
    LevelRunInfo& run = inventory->GetRunInfo();
    run.CommitMissionStars();
    run.Reset();
  }
}

void GS_PauseMenu::Update(std::uint32_t ms) {
  GS_Menu::Update(ms);
  // Any value but 0 counts as an answer. The initial -1 therefore passes through once on the first
  // update, which rebinds the buttons, does nothing else and stores 0. Later a 2 only rebinds, and
  // a 1 also quits.
  if (*quitAnswer != 0) {
    BindButtons();
    if (*quitAnswer == kYes) {
      KIV_LOG(kiv::kLogInfo, "[GS_PauseMenu] quit: the menu loads");
      if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigMissionQuit.Emit();
      // This comes before the mission state is read below, so the star check sees the state after
      // the commit.
      EndRunForLeaving();
      if (InBasicControlsChapter()) {
        TutorialHooks::Get().CompleteChapter(kiv::String(kBasicControlsChapter), false);
        MissionManager* missions = MissionManager::Instance();
        // A first mission with no state record is treated like one without stars.
        const MissionState* first = missions ? missions->GetMissionState(1) : nullptr;
        // A starless first mission becomes current, and its story dialog, unless already seen,
        // opens on the way back.
        if (missions && (!first || first->stars == 0)) {
          missions->SetCurrentMission(1);
          if (StoryDialogMgr* dialogs = StoryDialogMgr::Instance()) {
            // The key is the mission-start prefix followed by "_1", and it is selected only if
            // such a dialog exists.
            const kiv::String key = kiv::SafeFormat("%s_%d", GS_StoryDialog::kMissionStart, 1);
            if (dialogs->HasDialog(key)) dialogs->SelectDialog(key);
          }
        }
      }
      // Unlike restart, quitting makes no close request of its own; it only starts the load of the
      // menu scene.
      GS_TopBar::Services().StartLoad(kMenuScene, GS_Loading::kLobby);
    }
    *quitAnswer = 0;
  }
  // Handled like the quit answer, with its own holder, so one question's answer cannot be taken
  // for the other's.
  if (*restartAnswer != 0) {
    BindButtons();
    if (*restartAnswer == kYes) {
      KIV_LOG(kiv::kLogInfo, "[GS_PauseMenu] restart: the level loads again");
      if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigMissionRestart.Emit();
      EndRunForLeaving();
      // This is only a request, so the menu can still close normally after it.
      InLevelHooks::Get().RequestRestart();
      RequestClose();
    }
    *restartAnswer = 0;
  }
  // Update runs every frame, and the flag makes the sound groups pause only once for each menu
  // object.
  if (!soundsPaused) {
    GameAudio::PauseGroups(kFadeS);
    soundsPaused = true;
  }
}

void GS_PauseMenu::OnExit() {
  const LayerManager* layers = Layers();
  // Without a layer manager the tutorial counts as not shown, so the level pause ends. While the
  // tutorial layer is up the pause is left in place for it.
  const bool tutorialShown = layers && layers->IsLayerShown(GameModeGUIBase::kTutorialLayer);
  if (!tutorialShown) SetLevelPause(false);
  if (MusicChannel* music = MusicChannel::Instance()) music->StopAll(kFadeS);
}
