// The end of a won run, headless: the level script's "MainCharacter_Complete" asks for the finish
// line, the game mode ends the run and begins the HUD's end fade, the fade turning opaque sends
// LevelWon, the character's win plays (a model-less character whose writer-made state set carries
// "win" and "win_loop"), and the result screen is queued once "win_loop" plays.
#include <gtest/gtest.h>

#include <lua.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/ActorStateFixture.h"
#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityWin.h"
#include "Characters/CharacterVisual.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/PopUpGate.h"
#include "Goals/MgrGoals.h"
#include "Profile/MissionManager.h"
#include "Script/LuaVM.h"
#include "Screens/ScreenManager.h"
#include "testkit/RoleFakes.h"

namespace characters_test {
namespace {

// The HUD as the game mode drives it: the fade it begins, opaque when the test says, and called off
// by the win.
class FadingHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  void BeginEndFade() override { ++fades; }
  bool IsFadeOpaque() const override { return opaque; }
  void CancelEndFade() override { ++cancels; }
  int fades = 0;
  int cancels = 0;
  bool opaque = false;
};

class ResultScreen : public ScreenBase {
 public:
  explicit ResultScreen(bool tapped) : tapped(tapped) { id = 7; }
  bool tapped;
};

// The game's screens: the result screen made with its tap flag.
class ResultScreens : public testkit::RecordingScreens {
 public:
  std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) override { return std::make_shared<ResultScreen>(tapped); }
};

class RunEndWinTest : public CharacterLevel {
 protected:
  RunEndWinTest() {
    harness_.UseHud(huds_);
    harness_.UseScreens(resultScreens_);
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    File("idle.anim", actor_test::ClipBytes());
    testkit::StateSetSpec set;
    set.name = "winner";
    set.states = {actor_test::Playing("Entry Point", 0, "idle.anim", 0, 1000, true),
                  actor_test::Playing("run", 2, "idle.anim", 0, 1000, true),
                  actor_test::Playing("win", AbilityWin::kLabelWin, "idle.anim", 0, 1000, true),
                  actor_test::Playing("win_loop", AbilityWin::kLabelWinLoop, "idle.anim", 0, 1000, true)};
    File("states", testkit::WriteStateSets({set}));
    library_ = std::make_unique<StateSetLibrary>();
    statesLoaded_ = library_->Load(kiv::String("states"));
  }
  ~RunEndWinTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ScreenGroup::SetOwner(nullptr);
    ActorStateSet::ClearCache();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
  }

  // Vexil runs, jumps and wins (its "OnStart" runs the script given); the run of a finite mission
  // started.
  void Start(const std::string& onStart = "") {
    ASSERT_TRUE(statesLoaded_);
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "capsule.xml")
                                               .Float("Mass", 3.0f)
                                               .Text("AnimStateSet", "winner")
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("ForcedAbilities", {"jump", "win"}));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "jump").Text("abilityType", "Jump").Float("height", 2));
    Record win = Record("AbilityDef", "win")
                     .Text("abilityType", "Win")
                     .Float("winTimeToPauseSeconds", 0.5f)
                     .Float("winFadeScreenDisappearPeriod", 0.2f);
    if (!onStart.empty()) win.Script("OnStart", onStart);
    level_.Add(std::move(win));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f));
    level_.Add(Placement());
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(level_.Load(harness_));
    MgrGoals::Instance()->mode = MgrGoals::kNoCountdown;
    harness_.Level().StartRun();
    GameModeNormalSP* mode = GameModeNormalSP::Instance();
    ASSERT_NE(mode, nullptr);
    mode->Start();
    Runner().abilities->RequestAbilityKind({nullptr, AbilityKind::Run});
    ASSERT_NE(hud_, nullptr);
  }

  MissionManager missions_;
  ScreenManager screens_;
  PopUpGate gate_;
  testkit::HudMaking<FadingHud> huds_;
  ResultScreens resultScreens_;
  FadingHud*& hud_ = huds_.made;
  std::unique_ptr<StateSetLibrary> library_;
  bool statesLoaded_ = false;
};

TEST_F(RunEndWinTest, TheCompleteScriptEndsTheRunThroughTheFadeTheWinAndTheResultScreen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  ASSERT_NE(hud_, nullptr);

  ASSERT_EQ(harness_.Level().GetLuaVM()->DoString(kiv::String("MainCharacter_Complete()")), 0);
  mode->Update(16);
  EXPECT_EQ(mode->state, GameModeNormalSP::kEnded);
  EXPECT_EQ(hud_->fades, 1) << "the end fade begins";
  mode->Update(16);
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), Runner().abilities->GetAbility(AbilityKind::Run).get())
      << "the run goes on under the fade";
  hud_->opaque = true;
  mode->Update(16);
  auto* win = kiv::Cast<AbilityWin>(Runner().abilities->GetActiveAbility());
  ASSERT_NE(win, nullptr) << "LevelWon once the fade is opaque";
  EXPECT_TRUE(screens_.Layer(0).Queued().empty());

  harness_.FrameState().frameTimeS = 0.1f;
  harness_.FrameState().frameTimeUs = 100000;
  Runner().abilities->Update();
  Runner().abilities->Update();
  EXPECT_EQ(hud_->cancels, 1) << "the win calls the end fade off on its second frame";
  EXPECT_TRUE(screens_.Layer(0).Queued().empty()) << "\"win\" still plays";
  Runner().visual->SetStateLabel(AbilityWin::kLabelWinLoop);
  Runner().abilities->Update();
  ASSERT_EQ(screens_.Layer(0).Queued().size(), 1u);
  auto* result = static_cast<ResultScreen*>(screens_.Layer(0).Queued()[0].get());
  EXPECT_EQ(result->id, 7);
  EXPECT_FALSE(result->tapped);
  EXPECT_FALSE(win->IsRunning());
}

TEST_F(RunEndWinTest, AWinWhoseStartScriptAsksForAJumpCompletesAndTheJumpFollows) {
  // The script's request is posted while the controller carries out the win's start under its
  // lock: it waits in the queue and is carried out once the start is over.
  ASSERT_NO_FATAL_FAILURE(Start("MainCharacter_Jump()\nafter_jump = 1"));
  Runner().abilities->RequestAbility(AbilityEvent::LevelWon);
  lua_State* lua = harness_.Level().GetLuaVM()->state;
  lua_getglobal(lua, "after_jump");
  EXPECT_EQ(lua_tonumber(lua, -1), 1.0) << "the script ran to its end";
  lua_pop(lua, 1);
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), Runner().abilities->GetAbility(AbilityKind::Jump).get());
  EXPECT_FALSE(Runner().abilities->GetAbility(AbilityKind::Win)->IsRunning());
}

}  // namespace
}  // namespace characters_test
