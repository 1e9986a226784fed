// The demo level's load through the loading screen's step queue, against the same level calls in a
// plain loop.
//   LoadingSteps/StepQueue   per iteration: a loading screen for the demo level written by the
//                            demo-data tool (its template library and scene from the data folders
//                            mounted in the game's order) updated until its list of steps is
//                            empty: one step per update (the asynchronous ones waited for, as a
//                            headless run does), the progress after each, the level made, read,
//                            initialised in time slices, post-initialised, its pools filled and
//                            its run started
//   LoadingSteps/PlainLoop   per iteration: the same files read and the same level calls made one
//                            after the other: the level made, the library and the scene read, the
//                            entities initialised and post-initialised, the level's
//                            post-initialisation, the pools filled, the run started
// Both start each iteration from an empty scene project; what the first load of the process makes
// once (the animation state sets) is made before the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../tools/demodata/DemoLevel.h"
#include "Characters/CharactersManager.h"
#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/StepAnimsLoad.h"
#include "GameStates/StepEntitiesPreload.h"
#include "Online/CrmConfigMgr.h"
#include "Anim/StateSetLibrary.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "Trails/TrailPool.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "testkit/LevelHarness.h"
#include "testkit/RoleFakes.h"

namespace {

const std::filesystem::path kDemo = BREVANE_DEMO_DATA_DIR;

// The demo data mounted, the level's roles and the game's level holding.
class LoadStage {
 public:
  LoadStage() {
    kiv::StreamManager::Destroy();
    for (const Game::DataMount& mount : Game::DataMounts())
      kiv::StreamManager::Instance().Mount(kiv::String((kDemo / mount.folder).c_str()), kiv::String(mount.pattern));
    harness_.UseGameMode();
    harness_.UseTime(time_);
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kLooped;
    definition.loopsCount = demodata::DemoMission().loopsCount;
    definition.sequence = std::make_shared<const ChunkSequence>(
        ChunkSequence{"chunkStart", "chunkRings", "chunkEnemy", "chunkRings", "chunkEnemy"});
    missions_.SetCurrentLevelDefinition(definition);
    LoadingStep::SetWaitForRuns(true);
    StepAnimsLoad(5).Run();
  }
  ~LoadStage() {
    End();
    // Made by the class-reset step (the collision caches are the stage's own).
    delete TrailPool::Instance();
    delete StateSetLibrary::Instance();
    LoadingStep::SetWaitForRuns(false);
    kiv::StreamManager::Destroy();
  }
  // The level and its project gone, as the game's reset leaves them.
  void End() {
    screens_.reset();
    time_.held.reset();
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
  }

  // Through the loading screen's steps; false when the load did not end.
  bool LoadThroughSteps() {
    screens_ = std::make_unique<ScreenManager>();
    auto loading = std::make_shared<GS_Loading>(harness_.ForLevel(), hooks_, kiv::String("libraries.blibmirel"),
                                                kiv::String(demodata::kLevelScene), GS_Loading::kLevel, 61);
    screens_->Layer(0).Queue(loading);
    for (int update = 0; update < 10000 && !loading->Finished(); ++update) screens_->Update(16);
    return loading->Finished() && time_.held && time_.held->GetRunHolder();
  }

  // The same calls in a plain loop.
  bool LoadPlain() {
    const std::string library = kiv::stream::ReadMounted(kiv::String(demodata::kLevelLibrary));
    const std::string scene = kiv::stream::ReadMounted(kiv::String(demodata::kLevelScene));
    if (!harness_.Load(library, scene)) return false;
    StepEntitiesPreload pools(30);
    while (!pools.done) pools.Run();
    harness_.Level().StartRun();
    return true;
  }

 private:
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_{true};
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  MissionManager missions_;
  testkit::RecordingTime time_;
  testkit::LevelHarness harness_;
  NullLoadingHooks hooks_;
  std::unique_ptr<ScreenManager> screens_;
};

void BM_StepQueue(benchmark::State& state) {
  LoadStage stage;
  for (auto _ : state) {
    if (!stage.LoadThroughSteps()) {
      state.SkipWithError("the demo level did not load through the steps");
      return;
    }
    state.PauseTiming();
    stage.End();
    state.ResumeTiming();
  }
}

void BM_PlainLoop(benchmark::State& state) {
  LoadStage stage;
  for (auto _ : state) {
    if (!stage.LoadPlain()) {
      state.SkipWithError("the demo level did not load");
      return;
    }
    state.PauseTiming();
    stage.End();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_StepQueue)->Name("LoadingSteps/StepQueue")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Name("LoadingSteps/PlainLoop")->Unit(benchmark::kMillisecond);

}  // namespace
