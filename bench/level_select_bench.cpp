// The level select's frames through the screen stack, against the bare menu world's update and draw.
//   LevelSelect/ScreenFrames  1 000 frames of 16 ms with the level select on top of the stack: the
//                             screen's update (the top bar, the pop-up checks, the achievements,
//                             the cloud check, the tilt step from a motion input that sways, with
//                             smoothing, moving eight star-lock counters) and the menu world's
//                             update and draw under it, then the GUI's update and draw
//   LevelSelect/WorldOnly     the anchor: 1 000 updates and draws of a bare menu world (no screen,
//                             no GUI)
// Over the fake video driver, through the painter, without a menu level (its 3-D map is the map's
// own benchmark's). The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_Menu.h"
#include "Input/MotionInput.h"
#include "Profile/ProfileManager.h"
#include "video/Painter.h"
#include "testkit/GuiFixture.h"
#include "testkit/ScreenHarness.h"
#include "testkit/WickWriter.h"

namespace {

constexpr int kFrames = 1000;

testkit::WickNode Node(const char* type, const char* name, std::vector<testkit::WickNode> children = {}) {
  testkit::WickNode node(type, name);
  node.properties.Numbers("MinSize", {10, 10}).Numbers("StretchFactor", {0});
  for (const testkit::WickNode& child : children) node.children.push_back(child.Bytes());
  return node;
}

std::string Layout() {
  const testkit::WickNode counter =
      Node("StackContainer", "star_lock_template",
           {Node("Label", "lbl_star_counter"), Node("SequenceContainer", "star_lock_sequence_container")});
  const testkit::WickNode main =
      Node("VerticalContainer", "main",
           {Node("StackContainer", "mc_btn_left", {Node("ButtonContainer", "btn_left")}),
            Node("StackContainer", "mc_btn_right", {Node("ButtonContainer", "btn_right")}),
            Node("VerticalContainer", "location_lock", {Node("Label", "lbl_text_1"), Node("Label", "lbl_text_2")}),
            Node("Label", "location_title"), Node("Label", "player_stars_count"),
            Node("ButtonContainer", "btn_achievements")});
  const testkit::WickNode root =
      Node("StackContainer", "default",
           {Node("Sensor", "menu_map_sensor"), Node("StackContainer", "menu_map", {counter}), main});
  return testkit::WickFile({root.Bytes()}, "level_select");
}

void LevelSelectScreenFrames(benchmark::State& state) {
  testkit::ScreenHarness h;
  kiv::video::Painter painter(5000, 100, 100);
  ProfileManager profiles;
  if (!h.LoadGuiFile("level_select", Layout())) {
    state.SkipWithError("the layout does not load");
    return;
  }
  MotionInput& motion = MotionInput::Create();
  auto select = std::make_shared<GS_LevelSelect>();
  h.Screens().QueueScreen(select, 0);
  h.Frame();
  motion.started = motion.allowed = motion.accelerometerOn = true;
  motion.calibrationFrames = 0;
  select->tuning = {{-1, 1}, {-1, 1}, {-20, 20}, {-8, 8}, 2, {0.5f, 0.5f}, 3, 3, 2};
  for (int i = 0; i < 8; ++i)
    select->starLockMarkers.push_back(StarLockMarker{i, i + 2, 60.0f * static_cast<float>(i), 200, {-1, 1, -1, 1}});
  select->RefreshStarLocks();
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i, ++frame) {
      motion.attitude.x = 0.5f * std::sin(static_cast<float>(frame) * 0.05f);
      motion.attitude.y = 0.3f * std::cos(static_cast<float>(frame) * 0.03f);
      h.StepScreens(16);
      ScreenRenderContext context{&painter};
      select->Render(context);
      testkit::FakeGuiFrame(h.Video(), h.Gui(), painter, 16);
    }
  }
  benchmark::DoNotOptimize(select->lastCameraTarget[0]);
  h.Screens().Layer(0).PopTop();
  MotionInput::Destroy();
}
BENCHMARK(LevelSelectScreenFrames)->Name("LevelSelect/ScreenFrames")->Unit(benchmark::kMillisecond);

void LevelSelectWorldOnly(benchmark::State& state) {
  testkit::ScreenHarness h;
  kiv::video::Painter painter(5000, 100, 100);
  MenuWorld world(nullptr);
  ScreenRenderContext context{&painter};
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      world.Update(16'000);
      world.Render(context);
    }
  }
  benchmark::DoNotOptimize(world.fade.current);
}
BENCHMARK(LevelSelectWorldOnly)->Name("LevelSelect/WorldOnly")->Unit(benchmark::kMillisecond);

}  // namespace
