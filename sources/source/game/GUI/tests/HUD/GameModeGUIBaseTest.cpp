// The HUD controller's touches and layer: the controls scene on GUI layer 0 while the game is
// played, the action sensor's presses as the character's presses (application mode 4 only) and the
// HUD's action signal.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GUI/HUD/HudService.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "KivSystem/Application.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "stream/MemoryStream.h"
#include "testkit/GuiFixture.h"
#include "testkit/LevelRecords.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"
#include "testkit/WickWriter.h"
#include "Boosters/BoosterMgr.h"
#include "GameLevel/GameLevel.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "scene/Camera.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/GameModeNormalSP.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "testkit/ControlsSceneWriter.h"

namespace {

using level_test::Record;
constexpr auto D = PointerPhase::Down, U = PointerPhase::Up, C = PointerPhase::Cancel;
constexpr std::int32_t kGameplay = kiv::Application::kAppModeGameplay;
constexpr std::int32_t kMenu = kiv::Application::kAppModeMenu;
constexpr std::int32_t kScripted = kiv::Application::kAppModeScripted;

// The runner's only ability: it keeps whether a press is held.
class PressRecorder : public AbilityMove {
  DECLARE_TYPE_IDENTITY(PressRecorder, "PressRecorder", AbilityMove)
 public:
  explicit PressRecorder(Character& runner) : AbilityMove(nullptr, &runner, runner.abilities.get()) {}
  // Accepts each event request, so a missing press in a test cannot come from this ability turning
  // it down.
  bool HandleEvent(AbilityEventRequest&) override { return true; }
  void OnPress() override { ++presses; }
  void OnRelease() override { ++releases; }
  int presses = 0;
  int releases = 0;
};

// The controls scene: a row of the action sensor, a label no touch stops at, and another sensor.
std::string ControlsFile() {
  // Equal stretch factors divide the row among the three widgets, so the middle of each is a
  // distinct point to touch.
  testkit::WickNode action("Sensor", "action_sensor");
  action.properties.Numbers("StretchFactor", {1});
  testkit::WickNode gap("Label", "gap");
  gap.properties.Numbers("StretchFactor", {1});
  testkit::WickNode other("Sensor", "btn_other");
  other.properties.Numbers("StretchFactor", {1});
  testkit::WickNode controls("HorizontalContainer", "controls");
  controls.children = {action.Bytes(), gap.Bytes(), other.Bytes()};
  return testkit::WickFile({controls.Bytes()});
}

// A bare screen that carries nothing but its state id, enough for the screen stack to find it by.
class TestScreen : public ScreenBase {
 public:
  explicit TestScreen(std::int32_t stateId) { id = stateId; }
};

// The game's screens the HUD opens: the holder each pause menu is handed (the latest), and a screen
// of the pause menu's id.
class PauseScreens : public testkit::RecordingScreens {
 public:
  std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t> result) override {
    // Sharing the holder lets a test write the menu's result after the HUD that made it is gone.
    handed = std::move(result);
    return std::make_shared<TestScreen>(GameModeGUIBase::kPauseScreen);
  }
  std::shared_ptr<std::int32_t> handed;
};

// The game's time; with rampsMove off the speed stays where the test puts it.
class HudTime : public testkit::RecordingTime {
 public:
  void SetTimeScale(std::int32_t durationMs, bool force, float target, float start) override {
    // With rampsMove off the call is dropped entirely, so the ramp is not recorded either.
    if (rampsMove) RecordingTime::SetTimeScale(durationMs, force, target, start);
  }
  bool rampsMove = true;
};

// The shared ground of the HUD tests: a GUI, a level harness, recording fakes and the managers
// around the HUD. A test loads the controls scene and, where it needs a runner, the level, and
// only then calls MakeHud, because the HUD picks up the scene and the application mode when it is
// made.
class GameModeGUIBaseTest : public testkit::MountedDirTest {
 protected:
  GameModeGUIBaseTest() {
    File("capsule.xml", "<def><shape type=\"capsule\" radius=\"0.5\" height=\"2\"/></def>");
    // The layers are held in a static pointer, so they are installed before a HUD exists and
    // cleared again in the destructor, before gui_ goes away.
    GameModeGUIBase::SetLayers(&gui_.layers);
    harness_.UseScreens(runScreens_);
    harness_.UseTime(time_);
  }
  ~GameModeGUIBaseTest() override {
    // The HUD goes first, while the layers, the level and the game mode it works with still exist.
    hud_.reset();
    GameModeGUIBase::SetLayers(nullptr);
    if (harness_.HasLevel()) harness_.DestroyLevel();
    // The frame state is a singleton that outlives the test; a mode left behind would leak into
    // the next one.
    LevelFrameState::Instance().applicationMode = 0;
  }

  void LoadControls() {
    mirel::Path path;
    // Parse takes a pointer and a length; 15 is the number of characters in the name.
    path.Parse("ingame_controls", 15);
    ASSERT_TRUE(gui_.gui.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(controls_.data(), static_cast<std::uint32_t>(controls_.size()))));
  }
  // A level with a main character whose only ability records the presses.
  void LoadLevel() {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "capsule.xml")
                                               .Float("Mass", 3.0f)
                                               .Paths("DefaultAbility", {"run"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("MainCharacterDef", "MainCharacterDef").At(2, 0, 1));
    // The fade target is read from fadeTarget_ at this moment, so a test that wants another value
    // has to set it before LoadLevel.
    level_.Add(Record("GlobalParams", "GlobalParams")
                   .Float("GUIWinFadeScreenTargetSlow", fadeTarget_)
                   .Int("GUIWinFadeScreenPeriod", 400)
                   .Int("GUIActionPhaseTimerRedSeconds", 10));
    ASSERT_TRUE(level_.Load(harness_));
    Character& runner = *MgrCharacterMain::Instance()->character;
    // The recorder can only be made now, because the runner exists once the level is loaded;
    // SwitchTo then makes it the current ability, the one presses reach.
    recorder_ = std::make_shared<PressRecorder>(runner);
    runner.abilities->AddAbility(recorder_);
    runner.abilities->SwitchTo(recorder_);
  }
  // The HUD made as the level makes it, shown on its layer.
  void MakeHud(std::int32_t mode) {
    LevelFrameState::Instance().applicationMode = mode;
    hud_ = std::make_unique<GameModeGUIBase>(gameMode_, runScreens_, time_);
    hud_->CreateRenderer();
    // A step of zero time lets the layer take over the HUD's root and lays it out, which Middle
    // needs for its positions and sizes.
    gui_.gui.Update(0);
    hud_->actionSignal.Connect([this] { ++actions_; });
  }
  Vec2 Middle(const char* name) const {
    // The widget has to exist in the loaded scene, as the result is used without a null check.
    const std::shared_ptr<Widget> widget = hud_->GetRoot()->FindDescendant(kiv::String(name));
    return widget->GetGlobalPosition() + widget->GetSize() * 0.5f;
  }
  void Touch(std::uint32_t id, PointerPhase phase, Vec2 at) {
    gui_.gui.HandlePointerEvent(testkit::Touch(id, phase, at));
  }

  testkit::FakeVideo video_;
  testkit::GuiObjects gui_;
  std::string controls_ = ControlsFile();
  CollisionDefCache definitions_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  level_test::RecordLevel level_;
  HudService hudService_;
  PauseScreens runScreens_;
  HudTime time_;
  testkit::LevelHarness harness_;
  testkit::PlainGameMode gameMode_;
  MissionManager missions_;
  ScreenManager screens_;
  std::shared_ptr<PressRecorder> recorder_;
  // Declared after the objects it refers to, so it would also be destroyed before them without the
  // explicit reset.
  std::unique_ptr<GameModeGUIBase> hud_;
  int actions_ = 0;
  float fadeTarget_ = 0.25f;
};

// A screen of a state id, for the screen stack the pause request reads.
// The HUD over the writer-made controls scene, with parts left out on purpose.
class HudControllerTest : public GameModeGUIBaseTest {
 protected:
  void UseScene(const testkit::ControlsSceneOptions& options = testkit::ControlsSceneOptions()) {
    // Replaces the small three-widget row of the base fixture, so tests that call UseScene do not
    // call LoadControls themselves.
    controls_ = testkit::WickFile({testkit::ControlsScene(options).Bytes()}, "ingame_controls");
    LoadControls();
  }
  void Mission(std::int32_t type, std::vector<StarGoal> goals = {}, std::uint32_t completed = 0) {
    LevelDefinition definition;
    definition.levelType = type;
    // At most three goals are taken, and the remaining slots keep their default StarGoal.
    for (std::size_t i = 0; i < goals.size() && i < 3; ++i) definition.starGoals[i] = goals[i];
    // One bit per goal, counted from bit 0: 0b100 marks goal 2 as done.
    definition.completedGoals = completed;
    // Has to happen before MakeHud, since the goal layout, the rows and the booster buttons depend
    // on the mission.
    missions_.SetCurrentLevelDefinition(definition);
  }
  template <class T>
  T* Part(const char* name) const {
    // The cast is unchecked: the caller names the right widget type, and a missing part comes back
    // as null.
    return static_cast<T*>(hud_->GetRoot()->FindDescendant(kiv::String(name)).get());
  }
  static StarGoal Goal(std::int32_t type, std::int32_t n) {
    StarGoal goal;
    goal.type = type;
    goal.n = n;
    return goal;
  }
};

// Goals that are alike share one bar, and the number of distinct goals picks the layout. A pair
// takes the first bar wherever its goals stand in the mission: for goals of 10, 100 and 100 the
// first bar tracks both 100s and the second bar the single 10.
TEST_F(HudControllerTest, TheGoalLayoutFollowsWhichOfTheThreeGoalsAreAlike) {
  UseScene();
  const StarGoal a = Goal(0, 10), b = Goal(3, 100), c = Goal(5, 3);
  struct Case {
    const char* what;
    std::vector<StarGoal> goals;
    std::int32_t missionType;
    const char* layout;  // "" for none
    // Per bar: its widget's name and the targets of the goals it tracks.
    std::vector<std::pair<const char*, std::vector<std::int32_t>>> bars;
  } cases[] = {
      {"three different goals",
       {a, b, c},
       0,
       "mc_3_separated",
       {{"progress_bar_1", {10}}, {"progress_bar_2", {100}}, {"progress_bar_3", {3}}}},
      {"goals 0 and 2 alike", {a, b, a}, 0, "mc_2_plus_1", {{"progress_bar_1", {10, 10}}, {"progress_bar_2", {100}}}},
      {"goals 1 and 2 alike", {a, b, b}, 0, "mc_2_plus_1", {{"progress_bar_1", {100, 100}}, {"progress_bar_2", {10}}}},
      {"goals 0 and 1 alike", {c, c, b}, 0, "mc_2_plus_1", {{"progress_bar_1", {3, 3}}, {"progress_bar_2", {100}}}},
      {"all alike", {b, b, b}, 0, "mc_3_in_1", {{"progress_bar_3", {100, 100, 100}}}},
      {"a tutorial has no goal bars", {a, b, c}, 4, "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Mission(k.missionType, k.goals);
    MakeHud(kGameplay);
    for (const char* layout : {"mc_3_separated", "mc_2_plus_1", "mc_3_in_1"})
      EXPECT_EQ(Part<Widget>(layout)->IsVisible(), std::string(layout) == k.layout) << layout;
    // An assertion rather than an expectation, because the loop below indexes goalBars by the
    // expected count.
    ASSERT_EQ(hud_->goalBars.size(), k.bars.size());
    for (std::size_t i = 0; i < k.bars.size(); ++i) {
      const HUDGoalProgressBar& bar = hud_->goalBars[i];
      EXPECT_EQ(std::string(bar.root->GetName().View()), k.bars[i].first);
      // "progress_bar_1" is expected in two of the layouts, so the name alone does not tell which
      // one was bound; the parent does.
      EXPECT_EQ(bar.root->GetParentPointer(), hud_->currentLayout.get());
      std::vector<std::int32_t> targets;
      for (const StarGoal& goal : bar.goals) targets.push_back(goal.n);
      EXPECT_EQ(targets, k.bars[i].second);
    }
    // Released before the next case, because MakeHud builds the new HUD before its assignment
    // would drop the old one, and the two would overlap on the layer.
    hud_.reset();
  }
}

TEST_F(HudControllerTest, GoalsCompletedInEarlierRunsShowCompletedInTheirBar) {
  UseScene();
  Mission(0, {Goal(0, 10), Goal(3, 100), Goal(0, 10)}, 0b100);  // goal 2 done before
  MakeHud(kGameplay);
  ASSERT_EQ(hud_->goalBars.size(), 2u);
  // Stars are numbered within the bar, not within the mission: goals 0 and 2 share this bar, so
  // stars[1] stands for goal 2.
  const HUDGoalProgressBar& twice = hud_->goalBars[0];  // goals 0 and 2
  EXPECT_EQ(twice.stars[0].state, MissionHudItem::kPending);
  EXPECT_EQ(twice.stars[1].state, MissionHudItem::kCompleted);
  EXPECT_EQ(hud_->goalBars[1].stars[0].state, MissionHudItem::kPending);
}

TEST_F(HudControllerTest, EquippedBoostersTakeTheButtonsInTypeOrderAndTypesAboveThreeShowTheEmptyIcon) {
  UseScene();
  Mission(0);
  // The spring and the enemy conversion as the level's booster definitions register them.
  pugi::xml_document design;
  ASSERT_TRUE(design.load_string(
      "<vexildb><Boosters><Booster Name='Spring' LevelParameterType='Power'/>"
      "<Booster Name='ConvertEnemies' Activation='Manual' LevelParameterType='Duration'/></Boosters></vexildb>"));
  ConsumablesDB table;
  table.Parse(design);
  testkit::RecordingHud shown;
  testkit::RecordingBuddies buddies;
  BoosterMgr boosters(shown, buddies);
  auto spring = std::make_shared<BoosterSpringParams>();
  // The design text above has no ids; the table gives the spring under type 1 and the enemy
  // conversion under type 5.
  spring->info = table.GetBoosterInfo(1);
  auto conversion = std::make_shared<BoosterConvertEnemiesParams>();
  conversion->info = table.GetBoosterInfo(5);
  boosters.RegisterParams(spring);
  boosters.RegisterParams(conversion);
  // Type 5 is equipped before type 1, so finding the spring on the first button proves that the
  // order comes from the type and not from the order of equipping.
  boosters.AddEquippedBooster(5, true);
  boosters.AddEquippedBooster(1, true);
  boosters.AddEquippedBooster(1, true);
  MakeHud(kGameplay);
  ASSERT_EQ(hud_->boosterButtons.size(), 2u);
  const BoosterSlotButton& first = hud_->boosterButtons[0];
  const BoosterSlotButton& second = hud_->boosterButtons[1];
  EXPECT_EQ(first.boosterType, 1);
  EXPECT_EQ(std::string(first.button->GetName().View()), "Spring");
  EXPECT_NE(first.icon, BoosterSlotButton::kEmptyIcon);
  // Equipping type 1 twice takes one button with a count of 2, not two buttons.
  EXPECT_EQ(std::string(first.countLabel->GetText().View()), "2");
  EXPECT_EQ(second.boosterType, 5);
  EXPECT_EQ(std::string(second.button->GetName().View()), "ConvertEnemies");
  EXPECT_EQ(second.icon, BoosterSlotButton::kEmptyIcon) << "it holds a booster and still shows the empty icon";
  EXPECT_TRUE(second.button->GetEnabledFlag());
  // In a tutorial every button is hidden.
  hud_.reset();
  // Level type 4 is the tutorial.
  Mission(4);
  MakeHud(kGameplay);
  EXPECT_FALSE(hud_->boosterButtons[0].root->IsVisible());
}

TEST_F(HudControllerTest, TheZeroRingsFrameStaysHiddenOnceAfterBankingAndNeverInTheFlyBonus) {
  UseScene();
  Mission(0);
  MakeHud(kGameplay);
  const auto rings = [&](float n) {
    // AddStat adds to what is there, so the reset first makes the statistic exactly n; the update
    // then runs one HUD frame on it.
    stats_.ResetStat(0);
    stats_.AddStat(0, n);
    hud_->Update(16);
  };
  const DualLabel& counter = hud_->ringsCounter;
  rings(5);
  EXPECT_FALSE(hud_->zeroRings.shown);
  EXPECT_TRUE(counter.value->IsVisible());
  EXPECT_EQ(std::string(counter.value->GetText().View()), "5");
  // Banking excuses a single drop to zero: the frame that sees 0 clears ringsBanked, so the next
  // fall from 3 to 0 raises the warning again.
  hud_->MarkRingsBanked();  // a checkpoint post banks the rings
  rings(0);
  EXPECT_FALSE(hud_->zeroRings.shown) << "banked rings are no warning";
  EXPECT_FALSE(hud_->ringsBanked);
  rings(3);
  rings(0);
  EXPECT_TRUE(hud_->zeroRings.shown);
  EXPECT_TRUE(Part<Widget>("mc_top")->IsVisible());
  // The warning frame takes the counter's place, so the 0 is not shown twice.
  EXPECT_FALSE(counter.value->IsVisible());

  MiniGamesManager games;
  EntityTemplate configTemplate;
  MiniGameConfigEntity config(configTemplate);
  games.SetActive(std::make_unique<MiniGameFlyBonusLevel>(config));
  // The rings go up to 2 first, so that the following 0 is a new loss and not the warning state
  // left from before.
  rings(2);
  rings(0);
  EXPECT_FALSE(hud_->zeroRings.shown) << "never during the fly bonus level";
  EXPECT_TRUE(counter.value->IsVisible()) << "the counter stays shown at 0 there";
}

// The fly bonus level drives the HUD through the level's HUD interface, so every step goes through
// that base here.
TEST_F(HudControllerTest, TheFlyBonusLevelsHudStepsHideTheWarningTheSkillWidgetsAndShowTheFlownDistance) {
  UseScene();
  Mission(0);
  MakeHud(kGameplay);
  LevelGameModeGui& levelHud = *hud_;
  const auto stat = [&](std::int32_t kind, float n) {
    stats_.ResetStat(kind);
    stats_.AddStat(kind, n);
  };
  // Three rings followed by none bring up the warning, so that EnterFlyBonusLevel has something to
  // take down.
  stat(0, 3);
  hud_->Update(16);
  stat(0, 0);
  stat(11, 120);
  hud_->Update(16);
  ASSERT_TRUE(hud_->zeroRings.shown);
  ASSERT_FALSE(hud_->ringsCounter.value->IsVisible());
  const std::string metres(Part<LabelWidget>("distance_text")->GetText().View());
  // The text is compared again at the end; an empty one would let that comparison pass without the
  // panel having written a thing.
  ASSERT_FALSE(metres.empty());

  // The set-up: the warning goes, the counter shows its 0.
  levelHud.EnterFlyBonusLevel();
  EXPECT_FALSE(hud_->zeroRings.shown);
  for (const char* part : {"mc_rings", "mc_top", "mc_bottom", "mc_left", "mc_right"})
    EXPECT_FALSE(Part<Widget>(part)->IsVisible()) << part;
  EXPECT_TRUE(hud_->ringsCounter.value->IsVisible());
  EXPECT_EQ(std::string(hud_->ringsCounter.value->GetText().View()), "0");

  // The skill bar and the bonus item go and come back together.
  Widget* skill = Part<Widget>("mc_skill_progress_bar");
  Widget* bonusItem = Part<Widget>("sc_bonus_item");
  // Hidden, shown and hidden again, so a call that works in one direction only fails in one of the
  // rounds.
  for (const bool shown : {false, true, false}) {
    SCOPED_TRACE(shown);
    levelHud.SetSkillWidgetsVisible(shown);
    EXPECT_EQ(skill->IsVisible(), shown);
    EXPECT_EQ(bonusItem->IsVisible(), shown);
  }

  // The distance panel in its bonus form: the circle, no finite icon, no metres; the frames after
  // it leave the metres' last text alone.
  EXPECT_FALSE(Part<Widget>("mc_distance_circle")->IsVisible());
  levelHud.EnterBonusDistanceMode();
  EXPECT_TRUE(hud_->missionProgress.bonusMode);
  EXPECT_TRUE(Part<Widget>("mc_distance")->IsVisible());
  EXPECT_TRUE(Part<Widget>("mc_distance_circle")->IsVisible());
  EXPECT_TRUE(Part<Widget>("slider_progress")->IsVisible());
  for (const char* part : {"mission_type_finite", "distance_text", "distance_text_boosted"})
    EXPECT_FALSE(Part<Widget>(part)->IsVisible()) << part;
  // The distance moves from 120 to 480, so a frame that still wrote the metres would change the
  // text.
  stat(11, 480);
  hud_->Update(16);
  EXPECT_EQ(std::string(Part<LabelWidget>("distance_text")->GetText().View()), metres);
  EXPECT_FALSE(Part<Widget>("distance_text")->IsVisible());
}

// The screens carry the state ids 5 for gameplay, 6 for the pause menu and 37 for the countdown.
// Each case builds one combination of them and asks once for a pause; whether a menu was opened
// shows in the result holder handed to PauseScreens.
TEST_F(HudControllerTest, APauseRequestOpensOnePauseMenuOnlyWhereARunCanPause) {
  UseScene();
  Mission(0);
  std::shared_ptr<std::int32_t>& handed = runScreens_.handed;
  struct Case {
    const char* what;
    bool gameplay, countdown, pauseOpen, tutorialLayer;
    bool opens;
  } cases[] = {
      {"gameplay on the stack", true, false, false, false, true},
      {"a queued countdown", false, true, false, false, true},
      {"no gameplay and no countdown", false, false, false, false, false},
      {"a tutorial layer is up", true, false, false, true, false},
      {"a pause menu is there already", true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The screens of the previous case are dropped, and the update carries this out before new
    // ones are queued.
    screens_.Layer(0).Flush();
    screens_.Update(0);
    handed.reset();
    std::shared_ptr<TestScreen> countdown;
    if (c.gameplay) screens_.QueueScreen(std::make_shared<TestScreen>(5), 0);
    // The update moves the gameplay screen from the queue onto the stack. The countdown and the
    // open pause menu below get no such update, so the HUD meets them while they are still queued.
    if (c.gameplay) screens_.Update(0);
    if (c.countdown) {
      countdown = std::make_shared<TestScreen>(37);
      screens_.QueueScreen(countdown, 0);
    }
    if (c.pauseOpen) screens_.QueueScreen(std::make_shared<TestScreen>(6), 0);
    // Set in each case, also to hidden, because the layers live on between the cases.
    gui_.layers.ShowLayer(GameModeGUIBase::kTutorialLayer, c.tutorialLayer, false);
    MakeHud(kGameplay);
    hud_->RequestPause();
    EXPECT_EQ(handed != nullptr, c.opens);
    if (c.opens) {
      // The HUD and the menu share one holder, which is how the HUD can read the choice made in
      // the menu.
      EXPECT_EQ(handed, hud_->GetPauseResult());
      EXPECT_TRUE(screens_.FindScreen(6, 0));
    }
    if (countdown) {
      EXPECT_NE(countdown->lifeFlags & ScreenBase::kCloseRequested, 0) << "a pause closes the countdown";
    }
    // The menu's result holder outlives the HUD.
    hud_.reset();
    // Writing through the pointer after the HUD is destroyed checks that the menu owns the holder
    // too and is not left with a dangling one.
    if (handed) {
      *handed = 3;
      EXPECT_EQ(*handed, 3);
    }
    gui_.layers.ShowLayer(GameModeGUIBase::kTutorialLayer, false, false);
  }
}

TEST_F(HudControllerTest, TwoRowCompletionsShowOneRowAfterTheOther) {
  UseScene();
  Mission(0);
  MakeHud(kGameplay);
  // Rows 0 and 2 are asked for before a frame has run, so the second has to wait in the queue.
  hud_->QueueObjectiveRow(0);
  hud_->QueueObjectiveRow(2);
  hud_->Update(16);
  EXPECT_TRUE(hud_->rows[0].root->IsVisible());
  EXPECT_FALSE(hud_->rows[2].root->IsVisible());
  // 600 of the first row's 1000 ms; the second step brings it to 1200 and past the end.
  gui_.gui.Update(600);
  hud_->Update(16);
  EXPECT_FALSE(hud_->rows[2].root->IsVisible()) << "the first row still plays";
  gui_.gui.Update(600);  // its "sc_goal_1" (1 s) ends
  EXPECT_FALSE(hud_->rows[0].root->IsVisible());
  // The end of the sequence only hides the first row; the waiting one starts with the HUD's next
  // update.
  hud_->Update(16);
  EXPECT_TRUE(hud_->rows[2].root->IsVisible());
  EXPECT_TRUE(hud_->rowBusy);
}

TEST_F(HudControllerTest, EachObjectiveRowShowsTheLineOfItsStarGoalWithoutMarks) {
  UseScene();
  StarGoal timed = Goal(3, 500);
  timed.timeS = 60;
  timed.noTime = false;
  // The three goals cover a counted one, a distance with a time limit, and one with n of 0, which
  // has no value label.
  Mission(0, {Goal(0, 10), timed, Goal(4, 0)});
  MakeHud(kGameplay);
  const std::vector<std::vector<const char*>> lines = {
      {"Goal", "value"}, {"Goal", "value", "meter", "goal for", "goal time", "goal seconds"}, {"Goal"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MissionGoalRow& row = hud_->rows[i].goalRow;
    ASSERT_NE(row.objective, nullptr);
    // The item names repeat in each row, so the parent check shows that a row did not bind the
    // goal item of another one.
    EXPECT_EQ(row.item->GetParentPointer(), hud_->rows[i].objective.get()) << "the row's goal item";
    // The extra child is the one-space label SetGoal puts at the end of the line.
    ASSERT_EQ(row.objective->GetChildCount(), lines[i].size() + 1);
    for (std::size_t c = 0; c < lines[i].size(); ++c)
      EXPECT_EQ(std::string(row.objective->GetChildAt(static_cast<std::uint32_t>(c))->GetName().View()), lines[i][c]);
    // Rows are counted from 0 but numbered from 1. The text is written even though the HUD keeps
    // the label hidden.
    EXPECT_EQ(std::string(row.indexText->GetText().View()), std::to_string(i + 1));
    EXPECT_FALSE(row.indexText->IsVisible());
    EXPECT_FALSE(row.starMark->IsVisible());
    EXPECT_FALSE(row.completedMark->IsVisible());
  }
  EXPECT_EQ(std::string(hud_->rows[1].goalRow.timeLabel->GetText().View()), "60");
}

TEST_F(HudControllerTest, TheBoosterTimerSitsOverTheScreenPointKeptInsideTheScreenByItsShare) {
  // The scene's frame: springs 1, 0.5 and 1 on each axis, so the child takes a fifth of the screen.
  UseScene();
  Mission(0);
  MakeHud(kGameplay);
  SpringFrame& frame = hud_->boosterTimer;
  ASSERT_TRUE(frame.root);
  struct Case {
    const char* what;
    float x, y;
    float up, down, left, right;
  } cases[] = {
      {"a quarter of the way in", 50, 25, 0.375f, 1.625f, 0.375f, 1.625f},
      {"the middle", 100, 50, 1.0f, 1.0f, 1.0f, 1.0f},
      {"the top-left corner keeps the child inside", 0, 0, 0.25f, 1.75f, 0.25f, 1.75f},
      {"beyond the bottom-right corner", 500, 300, 1.75f, 0.25f, 1.75f, 0.25f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    frame.PlaceAt(k.x, k.y, 200, 100);
    EXPECT_NEAR(frame.springs[SpringFrame::kUp]->GetStretchFactor(), k.up, 1e-5f);
    EXPECT_NEAR(frame.springs[SpringFrame::kDown]->GetStretchFactor(), k.down, 1e-5f);
    EXPECT_NEAR(frame.springs[SpringFrame::kLeft]->GetStretchFactor(), k.left, 1e-5f);
    EXPECT_NEAR(frame.springs[SpringFrame::kRight]->GetStretchFactor(), k.right, 1e-5f);
    // The child's own springs keep their 0.5, and as the outer pair adds up to 2 in each case, the
    // child's size stays the same.
    EXPECT_EQ(frame.springs[SpringFrame::kVerticalChild]->GetStretchFactor(), 0.5f);
    EXPECT_EQ(frame.springs[SpringFrame::kHorizontalChild]->GetStretchFactor(), 0.5f);
  }

  // Through the camera: a point straight ahead lands in the middle; one behind moves nothing.
  kiv::scene::Camera camera;  // at the origin, looking along -y
  // The viewport is given by its last pixel, so 199 and 99 match the 200 by 100 screen used with
  // PlaceAt.
  camera.SetViewport(0, 0, 199, 99);
  camera.SetAspect(2.0f);
  const float ahead[3] = {0, -10, 0}, behind[3] = {0, 10, 0};
  // The frame starts from the corner, so a result in the middle cannot be left over from the cases
  // above.
  frame.PlaceAt(0, 0, 200, 100);
  GameModeGUIBase::PlaceOverWorldPoint(frame, ahead, camera);
  EXPECT_NEAR(frame.springs[SpringFrame::kUp]->GetStretchFactor(), 1.0f, 1e-3f);
  EXPECT_NEAR(frame.springs[SpringFrame::kLeft]->GetStretchFactor(), 1.0f, 1e-3f);
  // Back to the corner once more: for the point behind the camera the springs have to keep exactly
  // this 0.25.
  frame.PlaceAt(0, 0, 200, 100);
  GameModeGUIBase::PlaceOverWorldPoint(frame, behind, camera);
  EXPECT_NEAR(frame.springs[SpringFrame::kUp]->GetStretchFactor(), 0.25f, 1e-5f);
}

TEST_F(HudControllerTest, ABoosterTimerWithoutItsUpSpringKeepsItsHeightAndStillPlacesAcross) {
  testkit::ControlsSceneOptions options;
  options.leaveOut = {"booster_timer_vs_up"};
  UseScene(options);
  Mission(0);
  MakeHud(kGameplay);
  hud_->boosterTimer.PlaceAt(50, 25, 200, 100);
  // With one spring of the vertical pair missing the other is not moved either and keeps the
  // scene's 1, while the horizontal pair is placed as for a full frame.
  EXPECT_EQ(hud_->boosterTimer.springs[SpringFrame::kDown]->GetStretchFactor(), 1.0f);
  EXPECT_NEAR(hud_->boosterTimer.springs[SpringFrame::kLeft]->GetStretchFactor(), 0.375f, 1e-5f);
}

TEST_F(HudControllerTest, TheInstalledHooksDriveTheRunsHudFromTheBoostersAndTheAbilities) {
  UseScene();
  Mission(0);
  // The level reaches the HUD as the game composes it.
  HudService& service = hudService_;
  // The harness gets the HUD service before the level is loaded, so that StartRun makes the run's
  // HUD through it.
  harness_.UseHud(service);
  harness_.UseGameMode();
  LoadLevel();
  const float position[3] = {0, -10, 0};

  // Before the run has its HUD every step does nothing.
  service.SetBoosterTimer(position, 0.5f);
  service.SetBoosterTimerVisible(true);
  service.RefreshBoosterButtons();
  service.BeginEndFade();
  EXPECT_FALSE(service.IsFadeOpaque());

  GameLevel& level = harness_.Level();
  // The mode is set before the run starts, as MakeHud does it, so the new HUD goes onto its layer.
  LevelFrameState::Instance().applicationMode = kGameplay;
  level.StartRun();
  gui_.gui.Update(0);  // the HUD laid out on its layer
  GameModeGUIBase* hud = GameModeGUIBase::Instance();
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(level.GetGameModeGui(), hud);

  // The booster manager shows the timer, places it over the runner and fills its bar.
  kiv::scene::Camera& camera = level.GetMainCamera();
  camera.SetViewport(0, 0, 199, 99);
  camera.SetAspect(2.0f);
  // Placed in the corner first, so the 1.0 expected below can only come from SetBoosterTimer's own
  // placing.
  hud->boosterTimer.PlaceAt(0, 0, 200, 100);
  service.SetBoosterTimerVisible(true);
  service.SetBoosterTimer(position, 0.25f);
  EXPECT_TRUE(hud->boosterTimer.root->IsVisible());
  EXPECT_NEAR(hud->boosterTimer.springs[SpringFrame::kUp]->GetStretchFactor(), 1.0f, 1e-3f);
  EXPECT_EQ(hud->boosterTimerBar.bar->GetValue(), 0.25f) << "set at once, not eased";

  // A booster button that holds a booster: the death locks it, the refresh empties it when no
  // booster of its type is equipped any more.
  BoosterSlotButton& button = hud->boosterButtons[0];
  // The type is put on the button by hand and no booster is equipped, which is why the refresh
  // later finds none and empties it.
  button.SetBoosterType(1);
  button.button->SetEnabled(true);
  service.UpdateBoosterButtons(false);
  EXPECT_FALSE(button.button->GetEnabledFlag());
  service.SetBoosterTimerVisible(false);
  EXPECT_FALSE(hud->boosterTimer.root->IsVisible());
  service.RefreshBoosterButtons();
  EXPECT_EQ(button.boosterType, BoosterSlotButton::kEmpty);

  // The revive flight's end fade starts clear.
  service.BeginEndFade();
  EXPECT_TRUE(hud->fadeScreen->IsVisible());
  EXPECT_FALSE(service.IsFadeOpaque());

  // The boss's health rebuilds the boss bar: a widget per life, the counts held to a byte.
  ASSERT_TRUE(hud->bossBar && hud->bossBar->grid);
  service.ShowBossHealth(2, 3);
  // The bar holds a widget for lost lives as well: 2 of 3 gives two full ones and one lost, three
  // in all.
  EXPECT_EQ(hud->bossBar->grid->GetChildCount(), 3u);
  // Rebuild takes bytes. Held to the range, 300 becomes 255; a plain conversion would wrap it to
  // 44.
  service.ShowBossHealth(1, 300);
  EXPECT_EQ(hud->bossBar->grid->GetChildCount(), 255u);
}

TEST_F(HudControllerTest, ARunsHudDrawsThroughItsGameModesRendererWhileItLivesAndThenLeavesLayerZero) {
  UseScene();
  Mission(0);
  LoadLevel();
  const ListenerList<LevelListener>& listeners = harness_.Level().Listeners();
  LevelFrameState::Instance().applicationMode = kGameplay;
  {
    // The run and its HUD live in a scope of their own, so both are gone before MakeHud builds the
    // next HUD below.
    GameModeNormalSP run(harness_.Level());
    GameModeGUINormalSP hud(run, runScreens_, time_);
    EXPECT_EQ(hud.GetRunMode(), &run);
    EXPECT_EQ(hud.GetRenderer(), nullptr) << "made with the first update, not with the HUD";
    hud.CreateRenderer();
    ASSERT_NE(hud.GetRenderer(), nullptr);
    // GetGameMode returns the base class, so the run's address is converted to the base before the
    // two are compared.
    EXPECT_EQ(&hud.GetRenderer()->GetGameMode(), static_cast<GameMode*>(&run));
    EXPECT_TRUE(listeners.Contains(hud.GetRenderer()));
    hud.Render();
    // Kept only as an address to look up in the list; the object is gone after DestroyRenderer and
    // must not be used through it.
    const LevelListener* renderer = hud.GetRenderer();
    hud.DestroyRenderer();
    EXPECT_EQ(hud.GetRenderer(), nullptr);
    EXPECT_FALSE(listeners.Contains(renderer));
  }
  // The plain game modes of other levels get no renderer; leaving takes the HUD off layer 0.
  MakeHud(kGameplay);
  EXPECT_EQ(hud_->GetRenderer(), nullptr);
  // The layer may hold the root as pending or already as current content, and either counts as the
  // HUD being on it.
  EXPECT_EQ(gui_.layers.GetLayer(0)->GetPending() == hud_->GetRoot() ||
                gui_.layers.GetLayer(0)->GetCurrent() == hud_->GetRoot(),
            true);
  EXPECT_TRUE(gui_.layers.IsLayerShown(0));
  hud_->DestroyRenderer();
  // The layer carries the removal out in its next update, so the checks come after it.
  gui_.gui.Update(0);
  EXPECT_FALSE(gui_.layers.IsLayerShown(0));
  EXPECT_NE(gui_.layers.GetLayer(0)->GetPending(), hud_->GetRoot());
  EXPECT_NE(gui_.layers.GetLayer(0)->GetCurrent(), hud_->GetRoot());
}

TEST_F(HudControllerTest, TheEndFadeFollowsTheTimeScaleToOpaqueWhereTimeReturnsToNormal) {
  UseScene();
  Mission(0);
  LoadLevel();
  // References into the fake clock: the test writes the scale to play the ramp by hand and reads
  // back what the HUD asked for.
  float& scale = time_.scale;
  bool& accepts = time_.accepts;
  const std::vector<std::pair<float, float>>& ramps = time_.ramps;  // (target, start)
  MakeHud(kGameplay);
  hud_->BeginEndFade();
  // While the fade runs, the clock is told not to accept other changes of the time scale, which
  // could otherwise pull the alpha off its course.
  EXPECT_FALSE(accepts);
  ASSERT_EQ(ramps.size(), 1u);
  EXPECT_FLOAT_EQ(ramps[0].first, 0.25f);
  EXPECT_FALSE(hud_->hud->IsVisible());
  EXPECT_FALSE(hud_->pause->IsVisible());
  gui_.gui.Update(0);
  struct Step {
    float scale;
    std::uint32_t alpha;
  } steps[] = {{1.0f, 0}, {0.625f, 127}, {0.2500001f, 255}};
  for (const Step& step : steps) {
    scale = step.scale;
    hud_->Update(16);
    EXPECT_EQ(hud_->FadeAlpha(), step.alpha) << step.scale;
  }
  EXPECT_TRUE(hud_->IsFadeOpaque());
  EXPECT_FLOAT_EQ(scale, 1.0f) << "time jumps back to 1";
  EXPECT_TRUE(accepts);
  const auto* fade = static_cast<GradientWidget*>(hud_->fadeScreen.get());
  EXPECT_EQ(fade->topColour, 0xFFFFFFFFu);
  // The alpha sits in the top byte of the colour.
  EXPECT_EQ(fade->leftColour >> 24, 255u);

  hud_->CancelEndFade();
  EXPECT_FALSE(hud_->fadeScreen->IsVisible());
  EXPECT_EQ(hud_->FadeAlpha(), 0u);
}

TEST_F(HudControllerTest, AFadeTargetOfOneNeverDividesZeroByZeroIntoTheAlpha) {
  // With a target of 1 the span from 1 to the target is 0, so the usual division has no meaning: a
  // scale of exactly 1 would be 0 / 0. The steps expect opaque at or below the target and clear
  // above it.
  fadeTarget_ = 1.0f;
  UseScene();
  Mission(0);
  LoadLevel();
  float& scale = time_.scale;
  // BeginEndFade would otherwise move the scale itself; now it stays where each step puts it.
  time_.rampsMove = false;
  MakeHud(kGameplay);
  hud_->BeginEndFade();
  gui_.gui.Update(0);
  struct Step {
    float scale;
    std::uint32_t alpha;
  } steps[] = {{0.5f, 255}, {1.5f, 0}, {1.0f, 255}};
  for (const Step& step : steps) {
    // An earlier step may have ended opaque, so each one starts a new fade.
    hud_->CancelEndFade();
    hud_->BeginEndFade();
    scale = step.scale;
    hud_->Update(16);
    EXPECT_EQ(hud_->FadeAlpha(), step.alpha) << step.scale;
  }
}

TEST_F(HudControllerTest, AScenePartMissingLeavesItsStepsOut) {
  testkit::ControlsSceneOptions options;
  // Together these remove the parts behind the goal bars, the fade, the pause button and the boss
  // bar.
  options.leaveOut = {"sc_hud", "fade_screen", "mc_pause", "hc_boss_bar"};
  UseScene(options);
  Mission(3, {Goal(0, 1), Goal(0, 2), Goal(0, 3)});
  MakeHud(kGameplay);
  // The action sensor is not among the parts left out and still has to be found, so a missing part
  // does not stop the rest from being bound.
  EXPECT_TRUE(hud_->GetActionSensor());
  EXPECT_FALSE(hud_->hud);
  for (const HUDGoalProgressBar& bar : hud_->goalBars) EXPECT_FALSE(bar.root);
  // The calls from here on have no result to check; the test is that each one gets past its null
  // handles.
  hud_->QueueObjectiveRow(1);
  hud_->BeginEndFade();
  hud_->SetTimer(61500, false);
  hud_->SetLapText(2, 3);
  hud_->RebuildBossLifeBar(1, 3);
  stats_.AddStat(0, 4.0f);
  hud_->Update(16);
  hud_->RequestPause();
  // Without the fade widget the fade never reports opaque, even after BeginEndFade.
  EXPECT_FALSE(hud_->IsFadeOpaque());
}

TEST_F(GameModeGUIBaseTest, TheActionSensorPressesTheRunnerInGameplayOnlyAndRaisesTheActionSignal) {
  LoadControls();
  LoadLevel();
  struct Case {
    const char* name;
    const char* widget;  // where the touch goes down ("gap": no widget takes it)
    std::int32_t mode;
    PointerPhase end;
    int presses, releases, actions;
  } cases[] = {
      {"the sensor in gameplay", "action_sensor", kGameplay, U, 1, 1, 1},
      {"the sensor, cancelled", "action_sensor", kGameplay, C, 1, 1, 1},
      {"no widget takes it", "gap", kGameplay, U, 0, 0, 0},
      {"another widget takes it", "btn_other", kGameplay, U, 0, 0, 0},
      {"the sensor outside gameplay", "action_sensor", kScripted, U, 0, 0, 1},
      {"no widget, outside gameplay", "gap", kScripted, U, 0, 0, 0},
  };
  std::uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeHud(c.mode);
    ASSERT_TRUE(hud_->GetActionSensor());
    // The recorder and the counter serve all the cases, so they are cleared before each one.
    recorder_->presses = recorder_->releases = 0;
    actions_ = 0;
    const Vec2 at = Middle(c.widget);
    Touch(id, D, at);
    EXPECT_EQ(recorder_->presses, c.presses);
    EXPECT_EQ(recorder_->releases, 0);
    // The signal comes with the touch going down; the same count after the touch ends shows that
    // lifting or cancelling does not raise it a second time.
    EXPECT_EQ(actions_, c.actions);
    Touch(id, c.end, at);
    EXPECT_EQ(recorder_->releases, c.releases);
    EXPECT_EQ(actions_, c.actions);
    // A new pointer id per case keeps a touch from being taken for a continuation of the previous
    // one.
    ++id;
    hud_.reset();
  }
}

TEST_F(GameModeGUIBaseTest, WithoutTheControlsSceneTouchesPressNothing) {
  // LoadControls is left out on purpose, so the HUD finds no scene and has no root.
  LoadLevel();
  MakeHud(kGameplay);
  EXPECT_FALSE(hud_->GetRoot());
  EXPECT_FALSE(gui_.gui.unclaimedTouch) << "the action sensor is the only way to the runner";
  Touch(1, D, {5, 5});
  Touch(1, U, {5, 5});
  EXPECT_EQ(recorder_->presses, 0);
  EXPECT_EQ(recorder_->releases, 0);
  EXPECT_EQ(actions_, 0);
}

TEST_F(GameModeGUIBaseTest, TheControlsFollowTheApplicationModeOnLayerZeroAndLeaveOtherContentAlone) {
  LoadControls();
  MakeHud(kGameplay);
  BasicOverlayHandler& layer = *gui_.layers.GetLayer(GameModeGUIBase::kHudLayer);
  EXPECT_EQ(layer.GetCurrent(), hud_->GetRoot());
  EXPECT_TRUE(gui_.layers.IsLayerShown(GameModeGUIBase::kHudLayer));
  LevelFrameState::Instance().applicationMode = kMenu;
  // Two steps are needed: the HUD's update notices the mode and changes the layer's content, and
  // the GUI's update then carries the change out.
  hud_->Update(16);
  gui_.gui.Update(16);
  EXPECT_FALSE(layer.GetCurrent());
  EXPECT_FALSE(layer.IsVisible());
  // The scripted mode shows the controls as well, although the sensor does not press the runner
  // there.
  LevelFrameState::Instance().applicationMode = kScripted;
  hud_->Update(16);
  gui_.gui.Update(16);
  EXPECT_EQ(layer.GetCurrent(), hud_->GetRoot());
  EXPECT_TRUE(layer.IsVisible());

  // A screen's layout on the layer is not the HUD's to take down, here or when the HUD goes.
  auto screen = std::make_shared<WidgetContainer>();
  // Replaces the HUD's root on the very layer the HUD uses, so both the change to the menu mode
  // and the HUD's destruction have to notice that the content is not theirs.
  gui_.layers.SetLayerContent(GameModeGUIBase::kHudLayer, screen);
  gui_.gui.Update(16);
  LevelFrameState::Instance().applicationMode = kMenu;
  hud_->Update(16);
  hud_.reset();
  gui_.gui.Update(16);
  EXPECT_EQ(layer.GetCurrent(), screen);
  EXPECT_TRUE(layer.IsVisible());
}

TEST_F(GameModeGUIBaseTest, TheLevelMakesItsHudThroughTheInstalledHookAndAnswersItsActionSignal) {
  const std::unique_ptr<LevelGameModeGui> made = HudService().MakeGameModeGui(gameMode_, harness_.ForLevel());
  // The level gets only the LevelGameModeGui interface; the static cast steps to GameModeGUI
  // first, from which the checked cast can tell the real class.
  auto* hud = kiv::Cast<GameModeGUIBase>(static_cast<GameModeGUI*>(made.get()));
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->IsKindOf(GameModeGUI::StaticTypeId()));
  EXPECT_STREQ(hud->GetTypeName(), "GameModeGUIBase");
  // The level listens through this pointer, so it has to be the HUD's own signal and not a copy.
  EXPECT_EQ(made->GetActionSignal(), &hud->actionSignal);
  EXPECT_EQ(&hud->GetGameMode(), &gameMode_);

  // A GameModeNormalSP run's HUD answers as its own class and as the base.
  const GameModeGUINormalSP normal(gameMode_, runScreens_, time_);
  EXPECT_STREQ(normal.GetTypeName(), "GameModeGUINormalSP");
  EXPECT_TRUE(normal.IsKindOf(GameModeGUIBase::StaticTypeId()));
  EXPECT_TRUE(normal.IsKindOf(GameModeGUI::StaticTypeId()));
  // The relation holds in one direction only: the base HUD must not pass for the normal run's HUD.
  EXPECT_FALSE(hud->IsKindOf(GameModeGUINormalSP::StaticTypeId()));
}

}  // namespace
