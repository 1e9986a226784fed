// The gameplay screen and the run's HUD: uncovered again it refreshes the HUD's boosted looks and
// mission panel; its back and pause events ask the HUD for the pause menu only where the run can
// pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GUI/HUD/HudService.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Cameras/CameraManager.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameStates/GS_GamePlay.h"
#include "KivSystem/Application.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "ScreenTrackingRecorder.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/MemoryStream.h"
#include "testkit/ControlsSceneWriter.h"
#include "testkit/GuiFixture.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"
#include "testkit/WickWriter.h"

namespace {

class TestScreen : public ScreenBase {
 public:
  explicit TestScreen(std::int32_t stateId) { id = stateId; }
};

// The game's screens: each pause menu the HUD asks for, counted, is a screen of the pause menu's id.
class PauseScreens : public testkit::RecordingScreens {
 public:
  std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t>) override {
    ++pauseMenus;
    return std::make_shared<TestScreen>(6);
  }
  int pauseMenus = 0;
};

class GamePlayScreenTest : public testkit::MountedDirTest {
 protected:
  GamePlayScreenTest() {
    GameModeGUIBase::SetLayers(&gui_.layers);
    const std::string controls = testkit::WickFile({testkit::ControlsScene().Bytes()}, "ingame_controls");
    mirel::Path path;
    path.Parse("ingame_controls", 15);
    EXPECT_TRUE(gui_.gui.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(controls.data(), static_cast<std::uint32_t>(controls.size()))));
    missions_.SetCurrentLevelDefinition(LevelDefinition());
    // The run's level with its HUD, made as the game makes it.
    level_.Add(level_test::Record("GlobalParams", "GlobalParams"));
    harness_.UseHud(hudService_);
    harness_.UseScreens(runScreens_);
    harness_.UseGameMode();
    EXPECT_TRUE(level_.Load(harness_));
    harness_.Level().StartRun();
    hud_ = GameModeGUIBase::Instance();
    gameplay_ = std::make_shared<GS_GamePlay>();
    screens_.QueueScreen(gameplay_, 0);
    screens_.Update(0);
    DropStartCountdown();
  }
  // The gameplay's entry queues the start countdown with its bars: they are taken away at once.
  void DropStartCountdown() {
    for (const ScreenPtr& screen : screens_.Layer(0).Stack())
      if (screen->id == 37 || screen->id == 38) screen->lifeFlags |= ScreenBase::kCloseRequested;
    screens_.Update(0);
  }
  ~GamePlayScreenTest() override {
    screens_.Layer(0).Flush();
    gameplay_.reset();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    GameModeGUIBase::SetLayers(nullptr);
    LevelFrameState::Instance().applicationMode = 0;
  }

  bool Send(std::int32_t type) {
    EventRecord event;
    event.type = type;
    return gameplay_->HandleEvent(event);
  }

  testkit::FakeVideo video_;
  testkit::GuiObjects gui_;
  MgrStatistics stats_{true};  // a run counts
  MissionManager missions_;
  ScreenManager screens_;
  level_test::RecordLevel level_;
  HudService hudService_;
  PauseScreens runScreens_;
  testkit::LevelHarness harness_;
  GameModeGUIBase* hud_ = nullptr;
  std::shared_ptr<GS_GamePlay> gameplay_;
  int& pauseMenus_ = runScreens_.pauseMenus;
};

TEST_F(GamePlayScreenTest, UncoveredItRefreshesTheHudsMissionPanel) {
  ASSERT_NE(hud_, nullptr);
  WidgetContainer* panel = hud_->missionProgress.root.get();
  ASSERT_NE(panel, nullptr);
  panel->SetVisible(false);
  panel->SetEnabled(false);
  gameplay_->OnActivate(37);  // the countdown left
  EXPECT_TRUE(panel->IsVisible()) << "a finite mission shows its progress";
  EXPECT_TRUE(panel->GetEnabledFlag());
}

TEST_F(GamePlayScreenTest, EachUncoveringTellsTheTrackingHubTheGameplayScreenIsShownAgain) {
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  gameplay_->OnActivate(37);
  gameplay_->OnActivate(0);
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"activate 6", "activate 6"}));
  screens_.Layer(0).Flush();
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"leave 6"});
}

TEST_F(GamePlayScreenTest, BackAndPauseAskTheHudForThePauseMenuOnlyWhereTheRunCanPause) {
  ASSERT_NE(hud_, nullptr);
  struct Case {
    const char* what;
    std::int32_t event;
    bool started;
    std::int32_t cover;  // a screen on layer 0 over the gameplay (0: none)
    bool popUp;          // a pop-up queued on layer 2
    bool ended;          // the run's game mode has ended it
    bool handled;
    int menus;
  } cases[] = {
      {"back during the run", GS_GamePlay::kBackEvent, true, 0, false, false, true, 1},
      {"pause during the run", GS_GamePlay::kPauseEvent, true, 0, false, false, true, 1},
      {"back before the run started is swallowed", GS_GamePlay::kBackEvent, false, 0, false, false, true, 0},
      {"pause before the run started", GS_GamePlay::kPauseEvent, false, 0, false, false, false, 0},
      {"pause under the result screen", GS_GamePlay::kPauseEvent, true, 7, false, false, false, 0},
      {"pause under the countdown", GS_GamePlay::kPauseEvent, true, 37, false, false, false, 0},
      {"back while a pop-up waits", GS_GamePlay::kBackEvent, true, 0, true, false, false, 0},
      {"back after the end is swallowed", GS_GamePlay::kBackEvent, true, 0, false, true, true, 0},
      {"pause after the end", GS_GamePlay::kPauseEvent, true, 0, false, true, false, 0},
      {"another event", 2, true, 0, false, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    screens_.Layer(0).Flush();
    screens_.Layer(2).Flush();
    screens_.QueueScreen(gameplay_, 0);
    screens_.Update(0);
    DropStartCountdown();
    if (k.cover) screens_.QueueScreen(std::make_shared<TestScreen>(k.cover), 0);
    screens_.Update(0);
    if (k.popUp) screens_.QueueScreen(std::make_shared<TestScreen>(1), 2);
    gameplay_->runStarted = k.started;
    std::unique_ptr<GameModeNormalSP> run;
    if (k.ended) {
      run = std::make_unique<GameModeNormalSP>(harness_.Level());
      run->state = GameModeNormalSP::kEnded;
    }
    pauseMenus_ = 0;
    EXPECT_EQ(Send(k.event), k.handled);
    EXPECT_EQ(pauseMenus_, k.menus);
  }
}

TEST_F(GamePlayScreenTest, TheRunCountsAsStartedFromTheFirstGameplayUpdateOfARunningGameMode) {
  GameModeNormalSP run(harness_.Level());
  struct Step {
    std::int32_t appMode;
    bool running;
    bool started;
  } steps[] = {
      {kiv::Application::kAppModeGameplay, false, false},  // still counting down
      {kiv::Application::kAppModeMenu, true, false},       // running under a menu
      {kiv::Application::kAppModeGameplay, true, true},
      {kiv::Application::kAppModeGameplay, false, true},  // never cleared
  };
  for (const Step& step : steps) {
    LevelFrameState::Instance().applicationMode = step.appMode;
    run.state = step.running ? GameModeNormalSP::kRunning : GameModeNormalSP::kIdle;
    gameplay_->Update(16);
    EXPECT_EQ(gameplay_->runStarted, step.started) << step.appMode << " " << step.running;
  }
}

// Prepared, the gameplay state's own camera (at the origin, 45 degrees) is the level's at the
// gameplay level and on the level's camera stack; the level's cameras outlive the state, and once
// it has gone neither keeps the freed camera.
TEST_F(GamePlayScreenTest, ThePreparedStatesCameraIsTheLevelsUntilTheStateGoes) {
  auto* cameras = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  ASSERT_NE(cameras, nullptr);
  ASSERT_NE(gameplay_->camera, nullptr);
  EXPECT_FLOAT_EQ(gameplay_->camera->GetFov(), GS_GamePlay::kFieldOfView);
  const BaseCamera* own = gameplay_->camera.get();
  gameplay_->Prepare();
  EXPECT_EQ(cameras->GetSlot(CameraMgr::kGameplayLevel).camera, own);
  EXPECT_TRUE(cameras->GetSlot(CameraMgr::kGameplayLevel).enabled);
  const CameraManager* stack = CameraManager::Instance();
  ASSERT_NE(stack, nullptr);
  const auto holds = [stack, own] {
    for (const CameraManager::Entry& entry : stack->Stack())
      if (entry.camera == own) return true;
    return false;
  };
  EXPECT_TRUE(holds());
  screens_.Layer(0).Flush();
  gameplay_.reset();
  EXPECT_EQ(cameras->GetSlot(CameraMgr::kGameplayLevel).camera, nullptr);
  EXPECT_FALSE(holds()) << "the level's camera stack keeps a freed camera";
}

}  // namespace
