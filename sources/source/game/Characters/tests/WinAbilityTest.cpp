// The win on a loaded level: the fade screen "ingame/fade_screen" (a writer-made GUI file) on GUI
// layer 4 through the GUI manager's loader, the definition's "OnStart" script in the level's script
// machine, a model-less character whose writer-made state set carries "win" and "win_loop", and the
// result screen that a recording fake makes.
#include <gtest/gtest.h>

#include <lua.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/ActorStateFixture.h"
#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityWin.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "GameLevel/GameLevel.h"
#include "Screens/ScreenManager.h"
#include "Script/LuaVM.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "stream/MemoryStream.h"
#include "testkit/GuiFixture.h"
#include "testkit/RoleFakes.h"
#include "testkit/WickWriter.h"

namespace characters_test {
namespace {

// The win's fade screen: the gradient that covers the screen and the sensor over it.
std::string FadeScreenFile() {
  testkit::WickNode fade("Gradient", "fade_screen");
  fade.properties.Numbers("StretchFactor", {1});
  testkit::WickNode sensor("Sensor", "action_sensor");
  sensor.properties.Numbers("StretchFactor", {1});
  testkit::WickNode scene("HorizontalContainer", "fade_screen");
  scene.children = {fade.Bytes(), sensor.Bytes()};
  return testkit::WickFile({scene.Bytes()});
}

// A state set whose states carry the labels the run and the win ask for.
testkit::StateSetSpec WinnerSet() {
  testkit::StateSetSpec set;
  set.name = "winner";
  // All the states play the same clip; they differ in name and label, and the label is what the
  // tests read to tell them apart.
  set.states = {actor_test::Playing("Entry Point", 0, "idle.anim", 0, 1000, true),
                actor_test::Playing("run", 2, "idle.anim", 0, 1000, true),
                actor_test::Playing("jump", 3, "idle.anim", 0, 1000, true),
                actor_test::Playing("win", AbilityWin::kLabelWin, "idle.anim", 0, 1000, true),
                actor_test::Playing("win_loop", AbilityWin::kLabelWinLoop, "idle.anim", 0, 1000, true)};
  return set;
}

class RecordedResult : public ScreenBase {
 public:
  explicit RecordedResult(bool tapped) : tapped(tapped) {}
  bool tapped;
};

// The result screens the win makes, recorded by their tap flags.
class ResultScreens : public testkit::RecordingScreens {
 public:
  std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) override {
    // The base call is made for its entry in resultTaps, which results_ refers to. Its return
    // value is dropped, and the caller gets a non-null screen instead.
    RecordingScreens::MakeResultScreen(tapped);
    return std::make_shared<RecordedResult>(tapped);
  }
};

class WinAbilityTest : public CharacterLevel {
 protected:
  WinAbilityTest() {
    // These caches outlive a test, so they are emptied before the fixture's files are set up and
    // again in the destructor; otherwise a clip kept from another test could answer for
    // "idle.anim".
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    File("idle.anim", actor_test::ClipBytes());
    File("states", testkit::WriteStateSets({WinnerSet()}));
    library_ = std::make_unique<StateSetLibrary>();
    // The load results go into flags because a gtest ASSERT cannot be used in a constructor;
    // LoadWinner asserts them before it builds the level.
    statesLoaded_ = library_->Load(kiv::String("states"));
    // The win reaches the GUI layers through this static pointer. It points into the fixture's own
    // gui_, so the destructor has to set it back to null before gui_ goes.
    AbilityWin::SetLayers(&gui_.layers);
    // The stream is given the address of this string's bytes, so the string must live until
    // LoadFile returns.
    const std::string file = FadeScreenFile();
    mirel::Path path;
    path.Parse("ingame", 6);
    guiLoaded_ = gui_.gui.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
    harness_.UseScreens(screens_);
  }
  ~WinAbilityTest() override {
    // The level goes first, while the layers, states and clips its character may use still exist.
    // A test that stopped before loading has no level to destroy.
    if (harness_.HasLevel()) harness_.DestroyLevel();
    AbilityWin::SetLayers(nullptr);
    ActorStateSet::ClearCache();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
  }

  // Vexil runs, jumps and wins; its win fades over 1 s and waits 0.5 s after a tap; "OnStart" runs
  // the script given.
  void LoadWinner(const std::string& onStart = "win_started = (win_started or 0) + 1") {
    ASSERT_TRUE(statesLoaded_);
    ASSERT_TRUE(guiLoaded_);
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "capsule.xml")
                                               .Float("Mass", 3.0f)
                                               .Text("AnimStateSet", "winner")
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"jump", "win"}));
    // The names "run", "jump" and "win" must match the ability paths in the character's record
    // above.
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "jump").Text("abilityType", "Jump").Float("height", 2));
    level_.Add(Record("AbilityDef", "win")
                   .Text("abilityType", "Win")
                   .Float("winTimeToPauseSeconds", 0.5f)
                   .Float("winFadeScreenDisappearPeriod", 1.0f)
                   .Script("OnStart", onStart));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f));
    level_.Add(Placement());
    ASSERT_TRUE(level_.Load(harness_));
    // This length holds for every later Abilities().Update(): each one is 0.1 s, so the 1 s fade
    // moves by a tenth and the 0.5 s wait takes five updates.
    Frame(0.1f);
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
  }
  void Frame(float seconds) {
    // Only the length of the frame is set here, in both units, and nothing is advanced. Adding 0.5
    // rounds the microseconds instead of truncating them: 0.1 s becomes 100000.
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  AbilityWin* Win() {
    Abilities().RequestAbility(AbilityEvent::LevelWon);
    return kiv::Cast<AbilityWin>(Active());
  }
  // Alpha is the top byte of the colour, so 0xE5000000 gives 229.
  std::uint32_t FadeAlpha(const AbilityWin& win) { return win.fadeWidget->leftColour >> 24; }
  double Global(const char* name) {
    lua_State* lua = harness_.Level().GetLuaVM()->state;
    // A global that was never set is nil and reads as 0, so a script that did not run shows as 0
    // and not as an error. The pop leaves the Lua stack as it was.
    lua_getglobal(lua, name);
    const double value = lua_tonumber(lua, -1);
    lua_pop(lua, 1);
    return value;
  }
  BasicOverlayHandler* FadeLayer() { return gui_.layers.GetLayer(AbilityWin::kFadeLayer); }

  testkit::FakeVideo video_;
  testkit::GuiObjects gui_;
  std::unique_ptr<StateSetLibrary> library_;
  bool statesLoaded_ = false;
  bool guiLoaded_ = false;
  ResultScreens screens_;
  // A reference into screens_, which must therefore stay declared before it.
  std::vector<bool>& results_ = screens_.resultTaps;
};

TEST_F(WinAbilityTest, TheWinShowsItsFadeScreenRunsItsScriptAndEmptiesTheLevelDownToTheCharacter) {
  LoadWinner();
  const NewAbilityDef* definition = harness_.Find<NewAbilityDef>("win");
  EXPECT_EQ(definition->winTimeToPauseSeconds, 0.5f);
  EXPECT_EQ(definition->winFadeScreenDisappearPeriod, 1.0f);
  AbilityWin* win = Win();
  ASSERT_NE(win, nullptr);
  ASSERT_NE(win->fadeWidget, nullptr);
  ASSERT_NE(win->sensor, nullptr);
  EXPECT_EQ(FadeAlpha(*win), 255u) << "covering";
  ASSERT_NE(FadeLayer(), nullptr);
  // The layer gets one GUI update before its current scene is read; the 0 lets no time pass.
  gui_.gui.Update(0);
  EXPECT_EQ(FadeLayer()->GetCurrent(), std::static_pointer_cast<Widget>(win->scene));
  // The script counts its own runs, from nil to 1 at the first, so exactly 1 also shows that it
  // did not run twice.
  EXPECT_EQ(Global("win_started"), 1.0);
  EXPECT_EQ(Runner().visual->GetStateLabel(), AbilityWin::kLabelWin);
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Runner().collisionEnabled, 0);
  EXPECT_EQ(Runner().velocity[0], 0.0f);
  EXPECT_TRUE(Runner().activated) << "the character alone stays";
  // Every event is the win's.
  for (AbilityEvent event : {AbilityEvent::Hit, AbilityEvent::FellOut, AbilityEvent::EnemyContact})
    Abilities().RequestAbility(event);
  // The same pointer shows that the win was neither replaced nor started anew by the three events.
  EXPECT_EQ(Active(), win);
  EXPECT_TRUE(win->IsRunning());
}

TEST_F(WinAbilityTest, ATapFinishesTheFadeAndTheResultScreenFollowsAfterTheWaitWithTheTap) {
  LoadWinner();
  AbilityWin* win = Win();
  ASSERT_NE(win, nullptr);
  Abilities().Update();
  // One update of 0.1 s leaves 0.9 of 255, which is 229.5 and truncates to 229.
  EXPECT_EQ(FadeAlpha(*win), static_cast<std::uint32_t>((1.0f - 0.1f) * 255.0f)) << "a tenth of the fade";
  // The player taps the sensor.
  win->sensor->OnPressed->Raise(win->sensor);
  EXPECT_TRUE(win->tapped);
  EXPECT_EQ(Runner().visual->GetStateLabel(), AbilityWin::kLabelWinLoop);
  // The tap's frame counts 0.1 s of the wait.
  Abilities().Update();
  EXPECT_EQ(FadeAlpha(*win), 0u) << "finished at once";
  EXPECT_FLOAT_EQ(win->secondsSinceTap, 0.1f);
  // These three updates bring the time since the tap to 0.2, 0.3 and 0.4 s, all short of the 0.5 s
  // wait.
  for (int frame = 0; frame < 3; ++frame) {
    Abilities().Update();
    EXPECT_TRUE(results_.empty()) << frame;
  }
  // The fifth update since the tap reaches 0.5 s.
  Abilities().Update();
  ASSERT_EQ(results_, std::vector<bool>{true}) << "0.5 s after the tap";
  EXPECT_FALSE(win->IsRunning());
  EXPECT_EQ(FadeLayer()->GetPending(), nullptr);
  // The sensor is let go.
  win->sensor->OnPressed->Raise(win->sensor);
  // The count staying at 1 shows that raising the press again after the win has ended makes no
  // second result screen.
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(WinAbilityTest, WithoutATapTheResultScreenWaitsForWinLoopAndTheSecondFrame) {
  LoadWinner();
  AbilityWin* win = Win();
  ASSERT_NE(win, nullptr);
  // "win_loop" playing at once (the state set's own follow-up): still not before the second frame.
  Runner().visual->SetStateLabel(AbilityWin::kLabelWinLoop);
  Abilities().Update();
  EXPECT_TRUE(results_.empty()) << "first frame";
  Abilities().Update();
  // Only 0.2 s have passed, a fifth of the fade, so without a tap the result screen waits neither
  // for the fade to finish nor for the 0.5 s.
  EXPECT_EQ(results_, std::vector<bool>{false});
}

TEST_F(WinAbilityTest, WithoutWinLoopTheWinGoesOnAndEventTwentyTwoEndsItAtOnce) {
  LoadWinner();
  AbilityWin* win = Win();
  // Twenty updates are 2 s, twice the fade period: the fade is over, yet the state's label is
  // still the win's, and that alone holds the result screen back.
  for (int frame = 0; frame < 20; ++frame) Abilities().Update();
  EXPECT_TRUE(results_.empty()) << "still \"win\"";
  EXPECT_EQ(FadeAlpha(*win), 0u);
  Abilities().RequestAbility({nullptr, static_cast<AbilityEvent>(AbilityWin::kEndWinEvent)});
  // No update lies between the request and this check, so the screen is made inside the request
  // itself, with the tap flag still false.
  EXPECT_EQ(results_, std::vector<bool>{false});
  EXPECT_FALSE(win->IsRunning());
}

}  // namespace
}  // namespace characters_test
