// The in-run HUD's per-frame step over a full controls scene, against the GUI manager's update of
// the same tree alone.
//   Hud/UpdateWithHud  a frame of the run's HUD: GameModeGUIBase::Update (the ring count changes
//                      every 8th frame, three goal bars read their statistics, the mission panel
//                      its distance), then GUIManager::Update of the tree on GUI layer 0
//   Hud/GuiOnly        the anchor: GUIManager::Update of the same tree on the same layer, no HUD
// Over the fake video driver; nothing is drawn. The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunScreens.h"
#include "KivSystem/Application.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/ControlsSceneWriter.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"

namespace {

class BenchGameMode : public LevelGameMode {
 public:
  void Begin() override {}
  void Update(std::uint32_t) override {}
  void Start() override {}
  void Stop() override {}
};

struct Run {
  testkit::FakeVideo video;
  testkit::GuiObjects objects;
  MgrStatistics stats{true};  // a run counts
  MissionManager missions;
  BenchGameMode mode;
  // Without the game: no pause menu, the speed stays 1 and no sound plays.
  NullRunScreens screens;
  NullGameTime time;
  std::string file = testkit::WickFile({testkit::ControlsScene().Bytes()}, "ingame_controls");
  std::unique_ptr<GameModeGUIBase> hud;

  Run() {
    mirel::Path path;
    path.Parse("ingame_controls", 15);
    objects.gui.loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
    LevelDefinition mission;
    for (int i = 0; i < 3; ++i) {
      mission.starGoals[i].type = i == 0 ? 0 : i == 1 ? 3 : 5;
      mission.starGoals[i].n = 100 * (i + 1);
    }
    missions.SetCurrentLevelDefinition(mission);
    LevelFrameState::Instance().applicationMode = kiv::Application::kAppModeGameplay;
    GameModeGUIBase::SetLayers(&objects.layers);
    hud = std::make_unique<GameModeGUIBase>(mode, screens, time);
    hud->CreateRenderer();
    objects.gui.Update(0);
  }
  ~Run() {
    hud.reset();
    GameModeGUIBase::SetLayers(nullptr);
    LevelFrameState::Reset();
  }
};

void Hud_UpdateWithHud(benchmark::State& state) {
  Run run;
  std::uint32_t frame = 0;
  for (auto _ : state) {
    if ((++frame & 7u) == 0) run.stats.AddStat(0, 1.0f);
    run.stats.AddStat(11, 0.5f);
    run.hud->Update(16);
    run.objects.gui.Update(16);
  }
  state.counters["bars"] = static_cast<double>(run.hud->goalBars.size());
}
BENCHMARK(Hud_UpdateWithHud)->Name("Hud/UpdateWithHud");

void Hud_GuiOnly(benchmark::State& state) {
  Run run;
  for (auto _ : state) run.objects.gui.Update(16);
}
BENCHMARK(Hud_GuiOnly)->Name("Hud/GuiOnly");

}  // namespace
