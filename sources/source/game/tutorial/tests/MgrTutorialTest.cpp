// The tutorial manager, its chapters and steps: registration from the design database, starts by
// trigger and by name, completion and abort timing, the pop-up gate's hold, skips, the character
// chapters, the back key and the booster hint; the team-profile chapters' currency top-ups and the
// save hold that keeps them off disk while they run. A goal row showing a timed goal raises the
// manager's flag.
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GUI/Missions/MissionGoalRow.h"
#include "GameComposition/LevelAssemblyService.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/TutorialHooks.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "Script/LuaVM.h"
#include "Characters/CharactersManager.h"
#include "Profile/CurrencyManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/FakeVideo.h"
#include "testkit/GameStage.h"
#include "testkit/GuiFixture.h"
#include "testkit/LogCapture.h"
#include "testkit/ShopFixture.h"
#include "testkit/TempDir.h"
#include "tutorial/MgrTutorial.h"
#include "tutorial/TutorialScripts.h"

namespace {

constexpr const char* kDesign =
    "<vexildb><Tutorial>"
    "<chapter type='GimmickHint' id='spring' mission_id='7abc' body='hints/spring' title='STR_SPRING' is_big='yes'/>"
    "<chapter type='bOnUsLeVeL' id='bonus' mission_id='99999999999'/>"
    "<chapter type='Whatever' id='jump'/>"
    "<chapter/>"
    "</Tutorial></vexildb>";

class TutorialTest : public ::testing::Test {
 protected:
  TutorialTest() {
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
    ScreenRoot::SetLayers(&gui_.layers);
    design_.load_string(kDesign);
    tutorial_ = std::make_unique<MgrTutorial>(&design_);
  }
  ~TutorialTest() override {
    tutorial_.reset();
    ScreenRoot::SetLayers(nullptr);
    ScreenGroup::SetOwner(nullptr);
  }
  static std::shared_ptr<ScreenBase> PopUp(std::int32_t kind) {
    auto screen = std::make_shared<ScreenBase>();
    screen->id = 1;
    screen->groupKind = kind;
    return screen;
  }
  // The kinds on the pop-up layer of the screen group, in arrival order.
  static std::vector<std::int32_t> Shown() {
    std::vector<std::int32_t> kinds;
    if (const ScreenList* list = ScreenGroup::Instance()->List(2))
      for (const auto& entry : list->Entries()) kinds.push_back(entry.first->groupKind);
    return kinds;
  }
  std::shared_ptr<TutorialChapter> Chapter(const char* key) { return tutorial_->FindChapter(kiv::String(key)); }
  bool Completed(const char* key) { return tutorial_->IsChapterCompleted(kiv::String(key)); }

  testkit::FakeVideo video_;
  testkit::GuiObjects gui_;
  ScreenManager screens_;
  ProfileManager profiles_;
  PopUpGate gate_;
  pugi::xml_document design_;
  std::unique_ptr<MgrTutorial> tutorial_;
};

TEST_F(TutorialTest, ChaptersRegisterInTheirOrderWithTheDesignDatabasesHints) {
  const auto& chapters = tutorial_->Chapters();
  ASSERT_EQ(chapters.size(), 4u + 9u + 1u + 4u + 1u + 4u + 1u);
  std::vector<std::string> keys;
  for (const auto& chapter : chapters) keys.emplace_back(chapter->saveKey.View());
  EXPECT_EQ(keys[0], "Booster_Type_Save_Magnet");
  EXPECT_EQ(keys[1], "Booster_Type_Save_Invincible");
  EXPECT_EQ(keys[2], "Booster_Type_Save_Spring");
  EXPECT_EQ(keys[4], "Character_Type_Save_Vexil");
  EXPECT_EQ(keys[12], "Character_Type_Save_Torvek");
  EXPECT_EQ(keys[13], "Time_Mode_Save");
  EXPECT_EQ(keys[18], "Basic_Controls_Save");
  EXPECT_EQ(keys.back(), "Save_WinGame_mission0");

  const auto& gimmick = chapters[19];
  ASSERT_TRUE(kiv::IsKindOf<ChapterGimmickHint>(gimmick.get()));
  const auto* spring = static_cast<const ChapterGimmickHint*>(gimmick.get());
  EXPECT_EQ(spring->saveKey.View(), "Save_spring");
  EXPECT_EQ(spring->missionId, 7) << "the leading digits";
  EXPECT_EQ(spring->title.View(), "$STR_SPRING");
  EXPECT_TRUE(spring->big);
  ASSERT_EQ(spring->steps.size(), 1u);
  EXPECT_EQ(static_cast<const StepPopup*>(spring->steps[0].get())->showDelay, 0u);

  ASSERT_TRUE(kiv::IsKindOf<ChapterBonusLevelHint>(chapters[20].get())) << "any letter case";
  EXPECT_EQ(static_cast<const ChapterGamePlayHint*>(chapters[20].get())->missionId,
            std::numeric_limits<std::int32_t>::max())
      << "capped to 32 bits";
  EXPECT_EQ(chapters[21]->GetTypeId(), ChapterGamePlayHint::StaticTypeId()) << "unknown types are game-play hints";
  const auto* empty = static_cast<const ChapterGamePlayHint*>(chapters[22].get());
  EXPECT_EQ(empty->saveKey.View(), "Save_");
  EXPECT_EQ(empty->title.View(), "$");
  EXPECT_EQ(empty->missionId, 0);
  EXPECT_FALSE(empty->big);
  EXPECT_EQ(static_cast<const StepPopup*>(empty->steps[0].get())->showDelay, 500u);
}

TEST_F(TutorialTest, TheFirstRegisteredTrueTriggerStartsAndEndsAreTimedByFrames) {
  const auto first = Chapter("Save_jump");
  const auto second = Chapter("Save_");
  first->trigger = [] { return true; };
  second->trigger = [] { return true; };
  tutorial_->Update(16);
  ASSERT_EQ(tutorial_->Current(), first);
  EXPECT_TRUE(gate_.holding) << "the gate holds while a chapter runs";

  // The pop-up step finished by its OK (state 4): the chapter moves past it in this frame and
  // completes in the next, recorded there, and nothing else starts before the frame after.
  first->steps[0]->state = TutorialStep::kFinished;
  tutorial_->Update(16);
  EXPECT_EQ(tutorial_->Current(), first);
  EXPECT_FALSE(Completed("Save_jump"));
  tutorial_->Update(16);
  EXPECT_TRUE(Completed("Save_jump"));
  EXPECT_EQ(tutorial_->Current(), nullptr) << "no start in the frame of the completion";
  EXPECT_FALSE(gate_.holding);
  EXPECT_TRUE(gate_.passIds.empty() && gate_.dropIds.empty());
  tutorial_->Update(16);
  EXPECT_EQ(tutorial_->Current(), second);

  // An abort records nothing; the next start begins at step 0 again.
  second->steps[0]->state = TutorialStep::kAbort;
  tutorial_->Update(16);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  EXPECT_FALSE(Completed("Save_"));
  tutorial_->Update(16);
  ASSERT_EQ(tutorial_->Current(), second);
  EXPECT_EQ(second->current, 0u);
  EXPECT_EQ(second->steps[0]->state, TutorialStep::kWaiting);
}

// The walk skips the chapters the profile lists as completed, whatever changed the list since the
// last frame: a single completion, a load that replaces the list, a reset, or another profile.
TEST_F(TutorialTest, TheWalkFollowsEveryChangeOfTheCompletedChapters) {
  const auto jump = Chapter("Save_jump");
  jump->trigger = [] { return true; };
  PlayerProfile& profile = *profiles_.GetProfile();
  const auto frame = [this] {
    tutorial_->Update(16);
    const bool started = tutorial_->Current() != nullptr;
    if (started) tutorial_->SkipChapter(tutorial_->Current()->saveKey, 0);  // records it
    return started;
  };
  profile.SetTutorialChapterCompleted(kiv::String("SAVE_JUMP"), true);
  EXPECT_FALSE(frame());
  profile.SetTutorialChapterCompleted(kiv::String("Save_jump"), false);
  EXPECT_TRUE(frame()) << "taken out again";
  EXPECT_FALSE(frame()) << "the skip recorded it";
  profile.SetCompletedTutorialChapters({kiv::String("Basic_Controls_Save")});  // as a load does
  EXPECT_TRUE(frame());
  profile.SetCompletedTutorialChapters({kiv::String("save_jump")});
  EXPECT_FALSE(frame());
  profile.Reset();
  EXPECT_TRUE(frame());
  {
    // Another profile manager (a restart) with the chapter completed in its own profile.
    ProfileManager other;
    other.GetProfile()->SetTutorialChapterCompleted(kiv::String("Save_jump"), true);
    ASSERT_EQ(ProfileManager::Instance(), &other);
    EXPECT_FALSE(frame());
    other.GetProfile()->SetTutorialChapterCompleted(kiv::String("Save_jump"), false);
    EXPECT_TRUE(frame());
  }
}

TEST_F(TutorialTest, StartByNameIsRefusedWhileOneRunsOrWhenCompleted) {
  tutorial_->StartGimmickChapter(kiv::String("spring"));
  ASSERT_EQ(tutorial_->Current(), Chapter("Save_spring"));
  EXPECT_TRUE(tutorial_->IsCurrentChapter(kiv::String("SAVE_SPRING"))) << "keys compare ignoring case";
  tutorial_->StartBoosterChapter(0);
  tutorial_->StartChapter(kiv::String("Save_jump"));
  EXPECT_EQ(tutorial_->Current(), Chapter("Save_spring"));
  tutorial_->SkipChapter(kiv::String("Save_spring"), 0);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  EXPECT_TRUE(Completed("Save_spring")) << "a skip always records the key";
  tutorial_->StartGimmickChapter(kiv::String("spring"));
  EXPECT_EQ(tutorial_->Current(), nullptr);
  for (const std::int32_t kind : {4, -1}) tutorial_->StartBoosterChapter(kind);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  tutorial_->StartBoosterChapter(3);
  ASSERT_NE(tutorial_->Current(), nullptr);
  EXPECT_EQ(tutorial_->Current()->saveKey.View(), "Booster_Type_Save_TimeFreeze");
}

TEST_F(TutorialTest, CharacterChaptersStartForOneToEightAndTheHeroOnlyThroughInfo) {
  tutorial_->StartCharacterChapter(0);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  tutorial_->StartCharacterChapter(9);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String("Character_Type_Save_Vexil"), true);
  tutorial_->ShowCharacterInfoChapter(0);
  ASSERT_EQ(tutorial_->Current(), Chapter("Character_Type_Save_Vexil")) << "shown again";
  EXPECT_TRUE(Completed("Character_Type_Save_Vexil")) << "and still recorded";
  tutorial_->SkipChapter(kiv::String("Character_Type_Save_Vexil"), 1);
  tutorial_->StartCharacterChapter(2);
  ASSERT_NE(tutorial_->Current(), nullptr);
  EXPECT_EQ(tutorial_->Current()->saveKey.View(), "Character_Type_Save_Gorran");
}

TEST_F(TutorialTest, TheBasicFlowRestoresTheMissionOnSkipAndTheLevelSelectFlagIsLeftAlone) {
  MissionManager missions;
  missions.SetCurrentMission(3);
  testkit::LogCapture log;
  tutorial_->StartChapter(kiv::String("Basic_Controls_Save"));
  ASSERT_NE(tutorial_->Current(), nullptr);
  EXPECT_EQ(missions.GetCurrentMission(), 0) << "the tutorial level is mission 0";
  EXPECT_TRUE(gate_.passIds.count(19) && gate_.passIds.count(5)) << "the level's pop-ups are admitted";
  tutorial_->SkipChapter(kiv::String("Basic_Controls_Save"), 1);
  EXPECT_EQ(missions.GetCurrentMission(), 3);
  EXPECT_EQ(tutorial_->Current(), nullptr);
  EXPECT_TRUE(gate_.passIds.empty());
  EXPECT_EQ(log.Count("[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped"), 1u);

  // From mission 0 (none chosen) it comes back to mission 1.
  profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String("Basic_Controls_Save"), false);
  missions.SetCurrentMission(0);
  tutorial_->StartChapter(kiv::String("Basic_Controls_Save"));
  tutorial_->SkipChapter(kiv::String("Basic_Controls_Save"), 0);
  EXPECT_EQ(missions.GetCurrentMission(), 1);
}

// A game-update pop-up (kind 20) freezes the running chapter and hides layer 12; once it has gone
// the layer shows again and the chapter goes on where it was.
TEST_F(TutorialTest, AGameUpdatePopUpFreezesTheChapterWhichThenResumes) {
  tutorial_->StartGimmickChapter(kiv::String("spring"));
  const auto chapter = tutorial_->Current();
  ASSERT_NE(chapter, nullptr);
  const auto* step = static_cast<const StepPopup*>(chapter->steps[0].get());
  gui_.layers.ShowLayer(MgrTutorial::kStepLayer, true, false);
  ScreenGroup::Instance()->AddScreen(PopUp(MgrTutorial::kGameUpdateKind), 1, 2);
  tutorial_->Update(16);
  tutorial_->Update(16);
  EXPECT_TRUE(tutorial_->Suspended());
  EXPECT_FALSE(gui_.layers.GetLayer(MgrTutorial::kStepLayer)->IsVisible());
  EXPECT_EQ(step->state, TutorialStep::kWaiting) << "frozen: the step is not updated";
  EXPECT_FALSE(step->shown);
  ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());  // the pop-up closed
  tutorial_->Update(16);
  EXPECT_FALSE(tutorial_->Suspended());
  EXPECT_TRUE(gui_.layers.GetLayer(MgrTutorial::kStepLayer)->IsVisible());
  EXPECT_EQ(step->state, TutorialStep::kRunning) << "and goes on where it was";
  EXPECT_TRUE(step->shown);
}

// The level-up chapter drops the level-up message (31) and holds the rest, which come out in
// request order when it ends; both sets are empty then.
TEST_F(TutorialTest, TheLevelUpChapterDropsKind31AndHeldPopUpsComeOutInOrder) {
  tutorial_->StartChapter(kiv::String("SaveCharacterLevelUp"));
  ASSERT_NE(tutorial_->Current(), nullptr);
  for (const std::int32_t kind : {8, 31, 7}) gate_.AddPopUp(PopUp(kind), 5, 2);
  EXPECT_TRUE(Shown().empty());
  tutorial_->SkipChapter(kiv::String("SaveCharacterLevelUp"), 0);
  EXPECT_EQ(Shown(), (std::vector<std::int32_t>{8, 7}));
  EXPECT_TRUE(gate_.passIds.empty() && gate_.dropIds.empty() && !gate_.holding);
}

// The back key: a step with the back-closes flag finishes (state 4); others are refused unless the
// basic-controls chapter runs; without a chapter nothing is taken.
TEST_F(TutorialTest, TheBackKeyTable) {
  EventRecord back;
  back.type = MgrTutorial::kBackEvent;
  EXPECT_FALSE(tutorial_->HandleEvent(back)) << "no chapter";

  tutorial_->StartGimmickChapter(kiv::String("spring"));
  const auto step = tutorial_->Current()->CurrentStep();
  EXPECT_TRUE(tutorial_->HandleEvent(back));
  EXPECT_EQ(step->state, TutorialStep::kFinished);
  EXPECT_FALSE(back.handled);
  tutorial_->SkipChapter(kiv::String("Save_spring"), 0);

  tutorial_->StartChapter(kiv::String("SaveTeamProfilePlay"));
  testkit::LogCapture log;
  EventRecord refused;
  refused.type = MgrTutorial::kBackEvent;
  EXPECT_TRUE(tutorial_->HandleEvent(refused));
  EXPECT_TRUE(refused.handled);
  EXPECT_EQ(log.Count("You cannot go back at this stage."), 1u);
  tutorial_->SkipChapter(kiv::String("SaveTeamProfilePlay"), 0);

  tutorial_->StartChapter(kiv::String("Basic_Controls_Save"));
  EventRecord basic;
  basic.type = MgrTutorial::kBackEvent;
  EXPECT_TRUE(tutorial_->HandleEvent(basic));
  EXPECT_FALSE(basic.handled) << "the basic-controls level pauses instead";
  EventRecord config;
  config.type = MgrTutorial::kConfigUpdatedEvent;
  EXPECT_FALSE(tutorial_->HandleEvent(config));
}

TEST_F(TutorialTest, TheBoosterHintShowsOncePerSaveAndIsRecordedWithoutItsPopUp) {
  tutorial_->ShowBoosterTutorialPopUp(kiv::String("Tap!"), 0, 0.25f);
  EXPECT_TRUE(Completed("ingameBoosterChapter"));
  EXPECT_NE(tutorial_->ShownHint(), nullptr);
  tutorial_->HideTutorialPopUp();
  tutorial_->ShowBoosterTutorialPopUp(kiv::String("Tap!"), 0, 0.25f);
  EXPECT_EQ(tutorial_->ShownHint(), nullptr) << "once per save";
  EXPECT_EQ(profiles_.GetProfile()->CompletedTutorialChapters().size(), 1u);
  // The game-play hint needs a running chapter.
  tutorial_->ShowTutorialPopUp(kiv::String("jump"));
  EXPECT_EQ(tutorial_->ShownHint(), nullptr);
}

// The level's script machine gets the script API's functions and the tutorial's five beside them;
// numbers from a script are clamped (NaN and out-of-range values) before they reach the manager.
TEST_F(TutorialTest, TheFiveScriptFunctionsReachTheManagerBesideTheScriptApisOwn) {
  LevelAssemblyService::AddScriptInstaller(&RegisterTutorialScriptFunctions);
  LevelAssemblyService::AddScriptInstaller(&RegisterTutorialScriptFunctions);
  LuaVM vm;
  LevelAssemblyService().RegisterScriptInterfaces(vm);
  lua_State* lua = vm.state;
  for (const char* name : {"IsLastLap", "TimeOverride", "Wait", "ShowTutoriaPopup", "ShowBoosterTutoriaPopup",
                           "HideTutoriaPopup", "ShowTutoriaTapHint", "ShowGimmickTutorialPopup"}) {
    lua_getglobal(lua, name);
    EXPECT_EQ(lua_type(lua, -1), LUA_TFUNCTION) << name;
    lua_pop(lua, 1);
  }
  ASSERT_EQ(luaL_dostring(lua, "ShowGimmickTutorialPopup('spring') ShowTutoriaPopup('jump')"), 0);
  EXPECT_EQ(tutorial_->Current(), Chapter("Save_spring"));
  EXPECT_NE(tutorial_->ShownHint(), nullptr) << "a chapter runs: the game-play hint shows";
  ASSERT_EQ(luaL_dostring(lua, "HideTutoriaPopup() ShowTutoriaTapHint()"), 0);
  EXPECT_EQ(tutorial_->ShownHint(), nullptr);
  tutorial_->SkipChapter(kiv::String("Save_spring"), 0);
  ASSERT_EQ(luaL_dostring(lua, "ShowBoosterTutoriaPopup('magnet', 0/0, 1e300)"), 0);
  EXPECT_TRUE(Completed("ingameBoosterChapter"));

  struct Case {
    double in;
    float scale;
    std::int32_t ms;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{nan, 1.0f, 0}, Case{-5, 0.0f, 0}, Case{0.25, 0.25f, 0}, Case{1e300, 1.0f, 60000},
                        Case{1500, 1.0f, 1500}}) {
    EXPECT_FLOAT_EQ(ClampScriptTimeScale(c.in), c.scale) << c.in;
    EXPECT_EQ(ClampScriptDurationMs(c.in), c.ms) << c.in;
  }
}

TEST(TutorialStepTest, APopUpStepBuildsInTheFrameThatReachesItsDelay) {
  StepPopup step(kiv::String("hint"), kiv::String("body"), kiv::String("$T"), false);
  step.showDelay = 500;
  step.Start();
  for (int frame = 0; frame < 4; ++frame) {
    step.Update(100);
    EXPECT_FALSE(step.shown) << frame;
  }
  step.Update(100);
  EXPECT_TRUE(step.shown) << "the frame that reaches 500 ms builds";
  EXPECT_EQ(step.state, TutorialStep::kRunning);
}

TEST(TutorialStepTest, WidgetPathsSplitIntoComponents) {
  const std::vector<kiv::String> parts = SplitWidgetPath(kiv::String("main/mc_content//mc_boosters_btn"));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].View(), "mc_boosters_btn");
  EXPECT_TRUE(SplitWidgetPath(kiv::String()).empty());
}

TEST(MgrTutorial, AGoalRowShowingADistanceIn60SecondsRaisesTheTimedGoalFlag) {
  testkit::FakeVideo video;
  testkit::GuiObjects gui;
  MgrTutorial tutorial;
  EXPECT_FALSE(tutorial.timedGoal);
  auto objective = std::make_shared<ScrollContainer>();
  objective->SetName(kiv::String("mc_objective"));
  for (const char* name : {"Goal", "value", "meter", "goal for", "goal time", "goal seconds", "goal using"}) {
    auto label = std::make_shared<LabelWidget>();
    label->SetName(kiv::String(name));
    objective->AddChild(label);
  }
  auto item = std::make_shared<StackContainer>();
  item->SetName(kiv::String("ref_item"));
  item->AddChild(objective);
  auto row = std::make_shared<StackContainer>();
  row->AddChild(item);
  MissionGoalRow goals;
  goals.Bind(row, 1);
  StarGoal collect;
  collect.type = 0;
  collect.n = 50;
  goals.SetGoal(collect);
  EXPECT_FALSE(tutorial.timedGoal) << "no time limit";
  StarGoal distance;
  distance.type = 3;
  distance.n = 500;
  distance.timeS = 60;
  distance.noTime = false;
  goals.SetGoal(distance);
  EXPECT_TRUE(tutorial.timedGoal);
}

}  // namespace

// ---- the team-profile chapters' soft-currency top-ups

namespace {

// The hero with three level-up prices (levels 2 to 4) and the Magnet booster at 1500, as the
// shop document and the roster give them.
class TutorialTopUpTest : public TutorialTest {
 protected:
  TutorialTopUpTest() {
    shop_.Load({{"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_2", "100"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_3", "200"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_4", "300"},
                {"BoosterItem", "Booster_Magnet", "1500"}});
    pugi::xml_document roster;
    roster.load_string(
        "<vexildb><MainCharacters><Character Name='Vexil' Team='Hero' Type='Speed'/>"
        "</MainCharacters></vexildb>");
    roster_.LoadCharacters(roster);
  }
  static CurrencyManager& Currencies() { return *CurrencyManager::Instance(); }
  std::int32_t Balance() { return Currencies().GetAmount(CurrencyManager::kSoftCurrency); }

  testkit::ShopFixture shop_;
  CharactersManager roster_;
};

}  // namespace

// Each chapter earns exactly what the balance lacks for its price (reason 5), nothing when the
// balance covers it, and nothing when the price is missing or the hero's level is past the list.
TEST_F(TutorialTopUpTest, TheChaptersEarnTheShortfallOrNothing) {
  struct Case {
    const char* chapter;
    std::int32_t heroLevel;
    const char* magnetPrice;  // null: no Magnet product
    std::int32_t balance;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"SaveCharacterLevelUp", 1, "1500", 30, 100},   // the price of level 2
      {"SaveCharacterLevelUp", 3, "1500", 120, 300},  // the price of level 4
      {"SaveCharacterLevelUp", 1, "1500", 100, 100},  // exactly covered: 0
      {"SaveCharacterLevelUp", 2, "1500", 900, 900},  // more than enough
      {"SaveCharacterLevelUp", 4, "1500", 0, 0},      // at the maximum: no entry for the level
      {"SaveTeamProfileBoosterUse", 1, "1500", 200, 1500},
      {"SaveTeamProfileBoosterUse", 1, "1500", 1500, 1500},
      {"SaveTeamProfileBoosterUse", 1, "1500", 4000, 4000},
      {"SaveTeamProfileBoosterUse", 1, "1e12", 0, 0},   // no int32 amount
      {"SaveTeamProfileBoosterUse", 1, nullptr, 0, 0},  // no catalogue entry (last: it stays removed)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chapter) + " level " + std::to_string(c.heroLevel) + " balance " +
                 std::to_string(c.balance));
    if (c.magnetPrice)
      shop_.Reprice("Booster_Magnet", std::stod(c.magnetPrice));
    else
      shop_.store.RemoveProduct(*shop_.Product("Booster_Magnet"));
    roster_.ResetRoster();
    while (roster_.GetCharacterLevel(0) < c.heroLevel) roster_.LevelUp(0);
    Currencies().SetAmount(CurrencyManager::kSoftCurrency, c.balance, 0);
    const std::size_t entries = Currencies().GetHistory().size();

    tutorial_->StartChapter(kiv::String(c.chapter));
    ASSERT_TRUE(tutorial_->IsCurrentChapter(kiv::String(c.chapter)));
    EXPECT_EQ(Balance(), c.expected);
    if (c.expected > c.balance) {
      ASSERT_EQ(Currencies().GetHistory().size(), entries + 1);
      EXPECT_EQ(CurrencyManager::ReasonOf(*Currencies().GetHistory().back()), TutorialChapter::kTopUpReason);
    } else {
      EXPECT_EQ(Currencies().GetHistory().size(), entries) << "no operation for nothing";
    }
    tutorial_->SkipChapter(kiv::String(c.chapter), 0);
    profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String(c.chapter), false);
  }
}

namespace {

// The tutorial over a documents folder of its own, whose profile the frame's update writes.
class TutorialTopUpKillTest : public TutorialTopUpTest {
 protected:
  TutorialTopUpKillTest() {
    profiles_.Load(nullptr);
    Currencies().SetAmount(CurrencyManager::kSoftCurrency, 200, 0);
    profiles_.SaveProgress(false, kiv::String("test"));
  }

  testkit::TempDir dir_;
  testkit::GameFolders folders_{dir_};
};

}  // namespace

// The booster-use chapter holds the profile's saves while it runs: a child killed in the middle
// of it restarts with the balance it had before the chapter's top-up.
TEST_F(TutorialTopUpKillTest, AChildKilledDuringTheBoosterUseChapterRestartsWithoutItsTopUp) {
  ASSERT_FALSE(profiles_.IsProfileDirty()) << "the starting balance is on disk";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tutorial_->StartChapter(kiv::String("SaveTeamProfileBoosterUse"));
    if (Balance() != 1500) _exit(3);
    if (!profiles_.IsProfileDirty()) _exit(4);
    // The frame's end and an explicit save: both wait for the chapter's end.
    profiles_.Update();
    profiles_.SaveProgress(true, kiv::String("test"));
    raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  ProfileManager restart;
  restart.Load(nullptr);
  EXPECT_EQ(restart.GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency), 200);
}
