// The Game's side of the menus: the load a pop-up starts (the tutorial run's closing message leads
// back to the menu: only the menu's loading screen stays on the base layer), the key that presses
// the top screen's main button, and the store's question whether the menu is idle.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Game/Game.h"
#include "Game/GameMenuServices.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/PopUps/GS_PopUpTutorialBasicFlow.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameStates/StartupScreens.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "testkit/GameStage.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

// Each test builds a game, puts screens on its layers and lets one frame turn requests into stack
// contents. A screen or hook call marks the old screens with `kCloseRequested` and names a loading
// screen, and `Update` brings queued screens onto the stack. The key tests send a press or a back
// event through the game and look at which layer's screen received it. The idle test uses no
// fixture: it fills a harness stack by hand and asks `GameMenuServices`.
class GameMenusTest : public testkit::GameStage {};

// The message is not put on any layer: `OnBack` is called on it directly and still reaches the
// running game's base layer. The test looks twice, first right after the call, when the loading
// screen is only queued, and then after a frame, when it is on the stack.
TEST_F(GameMenusTest, TheBasicFlowsEndLeavesOnlyTheMenusLoadingScreenOnTheBaseLayer) {
  Game game;
  game.Start();
  for (int frame = 0; frame < 3; ++frame) game.Update();
  ScreenLayer& layer = game.GetScreenManager()->Layer(0);
  // With an empty stack the loop over the close flags below would pass without checking anything.
  ASSERT_FALSE(layer.Stack().empty());
  auto message = std::make_shared<GS_PopUpTutorialBasicFlow>();
  message->OnBack();
  EXPECT_TRUE(message->Closed());
  // Replacing the layer does not remove its screens at once. They stay on the stack with the close
  // flag set until a later frame takes them off.
  for (const ScreenPtr& screen : layer.Stack())
    EXPECT_TRUE(screen->lifeFlags & ScreenBase::kCloseRequested) << screen->id;
  ASSERT_FALSE(layer.Queued().empty());
  // The cast is unchecked, so the id is asserted before the fields that only `GS_Loading` has are
  // read.
  const auto* loading = static_cast<const GS_Loading*>(layer.Queued().back().get());
  ASSERT_EQ(loading->id, GS_Loading::kStateId);
  EXPECT_EQ(loading->scene, kMenuScene);
  EXPECT_EQ(loading->nextScreen, GS_Loading::kLevelSelect);
  // The start-up screens queued before are dropped with the stack; the next frame leaves the
  // loading screen alone.
  game.Update();
  // The ids are copied bottom to top, so the last one is the screen on top. Old screens may still
  // lie below it, provided they are closing.
  std::vector<std::int32_t> ids;
  for (const ScreenPtr& screen : layer.Stack()) ids.push_back(screen->id);
  EXPECT_EQ(ids.back(), GS_Loading::kStateId);
  for (const ScreenPtr& screen : layer.Stack())
    EXPECT_TRUE(screen->id == GS_Loading::kStateId || (screen->lifeFlags & ScreenBase::kCloseRequested)) << screen->id;
  game.Shutdown();
}

// Unlike the tutorial message, the team screen really is on the stack when it starts the mission,
// so it must be among the screens asked to close.
TEST_F(GameMenusTest, TheTeamScreensMissionStartLeavesOnlyTheLevelsLoadingScreenOnTheBaseLayer) {
  Game game;
  game.Start();
  for (int frame = 0; frame < 3; ++frame) game.Update();
  MissionManager* missions = MissionManager::Instance();
  ASSERT_NE(missions, nullptr);
  testkit::LevelDataWriter data;
  data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
  // Mission 1 belongs to location `mvl`, and that is where the expected scene `mvl.bmirel` comes
  // from. The location's id and name are the same text, so this test does not tell which of them
  // forms the scene name.
  data.Level({{"index", "1"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}},
             {{{"type", "Collect"}, {"n", "5"}}});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(data.Text().c_str()));
  missions->LoadLevelData(document);
  // The level data has to be loaded first, so that number 1 refers to a known mission when the
  // team screen starts it.
  missions->SetCurrentMission(1);
  ScreenLayer& layer = game.GetScreenManager()->Layer(0);
  auto team = std::make_shared<GS_TeamProfile>(true);
  layer.Queue(team);
  // A queued screen reaches the stack in the next frame. The assert after it makes sure the team
  // screen is on top before `StartMission` is called.
  game.Update();
  ASSERT_EQ(layer.Stack().back(), team);

  team->StartMission();
  game.Update();
  const auto* loading = static_cast<const GS_Loading*>(layer.Stack().back().get());
  ASSERT_EQ(loading->id, GS_Loading::kStateId);
  EXPECT_EQ(std::string(loading->scene.View()), "mvl.bmirel");
  EXPECT_EQ(loading->nextScreen, GS_Loading::kLevel);
  // Identity is compared here, not the id, so a second loading screen that was not closing would
  // fail the test.
  for (const ScreenPtr& screen : layer.Stack())
    EXPECT_TRUE(screen.get() == loading || (screen->lifeFlags & ScreenBase::kCloseRequested)) << screen->id;
  game.Shutdown();
}

// The pause menu's restart: the next frame replaces the base layer by the loading screen of the
// current mission's location, or of the menu when the mission has no location.
TEST_F(GameMenusTest, ARestartRequestReloadsTheMissionsLevelOnTheNextFrame) {
  Game game;
  game.Start();
  for (int frame = 0; frame < 3; ++frame) game.Update();
  MissionManager* missions = MissionManager::Instance();
  ASSERT_NE(missions, nullptr);
  testkit::LevelDataWriter data;
  data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
  data.Level({{"index", "1"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}},
             {{{"type", "Collect"}, {"n", "5"}}});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(data.Text().c_str()));
  missions->LoadLevelData(document);
  struct Case {
    // Mission 1 is in the level data and leads to its own scene and `kLevel`. Mission 7 is not in
    // it, so the restart falls back to `menu.bmirel` and `kLobby`.
    std::int32_t mission;
    const char* scene;
    std::int32_t next;
  } cases[] = {{1, "mvl.bmirel", GS_Loading::kLevel}, {7, "menu.bmirel", GS_Loading::kLobby}};
  ScreenLayer& layer = game.GetScreenManager()->Layer(0);
  // Both cases run in the same game, so the second restart may find the first one's loading screen
  // still on the stack. That one must be closing too, which is why the loop below compares
  // pointers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    missions->SetCurrentMission(c.mission);
    // The request goes through the shared hooks object and only raises a flag in the game. The
    // screens change in `Update`, which also lowers the flag, so one request gives one reload.
    InLevelHooks::Get().RequestRestart();
    EXPECT_TRUE(game.restartRequested);
    game.Update();
    EXPECT_FALSE(game.restartRequested);
    const auto* loading = static_cast<const GS_Loading*>(layer.Stack().back().get());
    ASSERT_EQ(loading->id, GS_Loading::kStateId);
    EXPECT_EQ(std::string(loading->scene.View()), c.scene);
    EXPECT_EQ(loading->nextScreen, c.next);
    EXPECT_EQ(loading->reserved, 34);
    for (const ScreenPtr& screen : layer.Stack())
      EXPECT_TRUE(screen.get() == loading || (screen->lifeFlags & ScreenBase::kCloseRequested)) << screen->id;
  }
  game.Shutdown();
}

// A screen that counts the presses of its main button.
class PressedScreen : public ScreenBase {
 public:
  // `hasButton` is the answer given to a press: true means the press was used, false that the
  // screen has no main button.
  explicit PressedScreen(bool hasButton) : hasButton_(hasButton) {}
  bool PressMainButton() override {
    // The press is counted even when the answer is false, so a test can tell a screen that was
    // asked and declined from one that was not asked.
    ++presses;
    return hasButton_;
  }
  int presses = 0;

 private:
  bool hasButton_;
};

// The lower screen has a button and the top one has none. If a declined press were passed down,
// the first call would return true and `below` would count 1.
TEST_F(GameMenusTest, TheMainButtonKeyAsksTheTopScreenOfTheTopLayerOnly) {
  Game game;
  game.Start();
  EXPECT_FALSE(game.PressMainButton()) << "the splash has no main button";
  auto below = std::make_shared<PressedScreen>(true), top = std::make_shared<PressedScreen>(false);
  game.GetScreenManager()->QueueScreen(below, 1);
  game.GetScreenManager()->QueueScreen(top, 2);
  game.Update();
  EXPECT_FALSE(game.PressMainButton()) << "the top screen has none: the key becomes a finger";
  EXPECT_EQ(top->presses, 1);
  EXPECT_EQ(below->presses, 0);
  // The flag is added with `|=` to keep the other life flags. After one more frame the closing
  // screen no longer receives the key, and the layer 1 screen gets it.
  top->lifeFlags |= ScreenBase::kCloseRequested;
  game.Update();
  EXPECT_TRUE(game.PressMainButton());
  EXPECT_EQ(below->presses, 1);
  game.Shutdown();
}

// A screen that writes down the events it is offered and takes the back event.
class BackScreen : public ScreenBase {
 public:
  bool HandleEvent(EventRecord& event) override {
    // The type is recorded before the decision, so events the screen does not take are listed as
    // well.
    types.push_back(event.type);
    if (event.type == Game::kBackEvent) event.handled = true;
    return event.handled;
  }
  std::vector<std::int32_t> types;
};

// The two screens are on layers 0 and 2, so the event has to stop between layers and not just
// within one stack.
TEST_F(GameMenusTest, TheBackKeyReachesTheTopScreenFirstAndStopsThere) {
  Game game;
  game.Start();
  auto below = std::make_shared<BackScreen>(), top = std::make_shared<BackScreen>();
  game.GetScreenManager()->QueueScreen(below, 0);
  game.GetScreenManager()->QueueScreen(top, 2);
  game.Update();
  // The frame may already have offered other events to the screens. Clearing the lists leaves only
  // what `PressBack` sends, which allows the exact comparison with one back event.
  below->types.clear();
  top->types.clear();
  game.PressBack();
  EXPECT_EQ(top->types, std::vector<std::int32_t>{Game::kBackEvent});
  EXPECT_TRUE(below->types.empty()) << "the top screen took it";
  game.Shutdown();
}

TEST(GameStoreScreens, TheMenuIsIdleOnlyWithTheLobbyOnTheBaseLayerAndNothingInTheWay) {
  struct Case {
    std::vector<std::int32_t> stack;
    // Adds the tutorial start pop-up to the screen group, apart from the ids in `stack`.
    bool tutorialStartListed;
    // Copied to `PopUpGate::holding`, which makes the menu busy even with the lobby alone on the
    // stack.
    bool chapterRuns;
    bool idle;
  };
  // Level select is accepted above the lobby but does not count as idle without it, while a
  // loading screen on top of the lobby makes the menu busy.
  const std::int32_t lobby = GS_MainMenu::kStateId, loading = GS_Loading::kStateId, levelSelect = 30;
  for (const Case& c : {Case{{lobby}, false, false, true}, Case{{lobby, levelSelect}, false, false, true},
                        Case{{}, false, false, false}, Case{{loading}, false, false, false},
                        Case{{lobby, loading}, false, false, false}, Case{{levelSelect}, false, false, false},
                        Case{{lobby, levelSelect}, true, false, false}, Case{{lobby}, false, true, false}}) {
    // The harness is declared before the game and the services after it. Destruction runs in
    // reverse, so the services go first and the harness outlives the game.
    testkit::ScreenHarness h;
    Game game;
    GameMenuServices services(game);
    for (std::int32_t id : c.stack) h.Push({id});
    if (c.tutorialStartListed)
      ScreenGroup::Instance()->AddScreen(std::make_shared<GS_PopUpTutorialStart>("", "", "Basic_Controls_Save"), 3,
                                         GS_PopUp::kPopUpLayer);
    ASSERT_NE(PopUpGate::Instance(), nullptr);
    PopUpGate::Instance()->holding = c.chapterRuns;
    EXPECT_EQ(services.IsMenuIdle(), c.idle)
        << c.stack.size() << " screens, tutorial start " << c.tutorialStartListed << ", chapter " << c.chapterRuns;
    // The gate is reached through a shared instance, so the hold is lifted before the case ends
    // and cannot carry over.
    PopUpGate::Instance()->holding = false;
  }
}

}  // namespace
