// The HUD controller's touches and layer: the controls scene on GUI layer 0 while the game is
// played, the action sensor's presses as the character's presses (application mode 4 only) and the
// HUD's action signal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GUI/HUD/GUILevelHooks.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/LevelHooks.h"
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
#include "testkit/WickWriter.h"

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
  bool HandleEvent(AbilityEventRequest&) override { return true; }
  void OnPress() override { ++presses; }
  void OnRelease() override { ++releases; }
  int presses = 0;
  int releases = 0;
};

// The controls scene: a row of the action sensor, a label no touch stops at, and another sensor.
std::string ControlsFile() {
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

class GameModeGUIBaseTest : public testkit::MountedDirTest {
 protected:
  GameModeGUIBaseTest() {
    File("capsule.xml", "<def><shape type=\"capsule\" radius=\"0.5\" height=\"2\"/></def>");
    GameModeGUIBase::SetLayers(&gui_.layers);
  }
  ~GameModeGUIBaseTest() override {
    hud_.reset();
    GameModeGUIBase::SetLayers(nullptr);
    if (harness_.HasLevel()) harness_.DestroyLevel();
    LevelFrameState::Instance().applicationMode = 0;
  }

  void LoadControls() {
    mirel::Path path;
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
    ASSERT_TRUE(level_.Load(harness_));
    Character& runner = *MgrCharacterMain::Instance()->character;
    recorder_ = std::make_shared<PressRecorder>(runner);
    runner.abilities->AddAbility(recorder_);
    runner.abilities->SwitchTo(recorder_);
  }
  // The HUD made as the level makes it, shown on its layer.
  void MakeHud(std::int32_t mode) {
    LevelFrameState::Instance().applicationMode = mode;
    hud_ = std::make_unique<GameModeGUIBase>(gameMode_);
    hud_->Start();
    gui_.gui.Update(0);
    hud_->actionSignal.Connect([this] { ++actions_; });
  }
  Vec2 Middle(const char* name) const {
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
  MgrStatistics stats_;
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
  testkit::PlainGameMode gameMode_;
  std::shared_ptr<PressRecorder> recorder_;
  std::unique_ptr<GameModeGUIBase> hud_;
  int actions_ = 0;
};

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
    recorder_->presses = recorder_->releases = 0;
    actions_ = 0;
    const Vec2 at = Middle(c.widget);
    Touch(id, D, at);
    EXPECT_EQ(recorder_->presses, c.presses);
    EXPECT_EQ(recorder_->releases, 0);
    EXPECT_EQ(actions_, c.actions);
    Touch(id, c.end, at);
    EXPECT_EQ(recorder_->releases, c.releases);
    EXPECT_EQ(actions_, c.actions);
    ++id;
    hud_.reset();
  }
}

TEST_F(GameModeGUIBaseTest, WithoutTheControlsSceneTouchesPressNothing) {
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
  hud_->Update(16);
  gui_.gui.Update(16);
  EXPECT_FALSE(layer.GetCurrent());
  EXPECT_FALSE(layer.IsVisible());
  LevelFrameState::Instance().applicationMode = kScripted;
  hud_->Update(16);
  gui_.gui.Update(16);
  EXPECT_EQ(layer.GetCurrent(), hud_->GetRoot());
  EXPECT_TRUE(layer.IsVisible());

  // A screen's layout on the layer is not the HUD's to take down, here or when the HUD goes.
  auto screen = std::make_shared<WidgetContainer>();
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
  const LevelHooks saved = LevelHooks::Instance();
  InstallGUILevelHooks();
  const std::unique_ptr<LevelGameModeGui> made = LevelHooks::Instance().makeGameModeGui(gameMode_);
  LevelHooks::Instance() = saved;
  auto* hud = kiv::Cast<GameModeGUIBase>(static_cast<GameModeGUI*>(made.get()));
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->IsKindOf(GameModeGUI::StaticTypeId()));
  EXPECT_STREQ(hud->GetTypeName(), "GameModeGUIBase");
  EXPECT_EQ(made->GetActionSignal(), &hud->actionSignal);
  EXPECT_EQ(&hud->GetGameMode(), &gameMode_);
}

}  // namespace
