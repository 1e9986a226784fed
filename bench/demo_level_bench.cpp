// The demo level run end to end, against the Bullet world's step alone, for 3 600 frames of 16 ms
// (a minute of play).
//   DemoLevel/Run3600Frames      per iteration: 3 600 frames of the demo level written by the
//                                demo-data tool (its template library and scene, loaded as the
//                                loading steps load them from the data folders mounted in the
//                                game's order), looped over its ground, ring and enemy chunks: the
//                                level's update with the chunks streaming, the character's motion
//                                and abilities, rings collected and enemies met, the physics
//                                world's step, and the sound layer's update with the output pulled
//                                from the capture backend; the load is not timed
//   DemoLevel/WorldStepOnly      per iteration: 3 600 steps of the same level's Bullet world just
//                                after the load (btDiscreteDynamicsWorld::stepSimulation with the
//                                level world's sub-step settings), nothing else
//
// No plain program does the same work, so there is no fair anchor: a minute of play is the whole
// game (streamed chunks, the runner's motion and abilities, rings, enemies, scripts, cameras, the
// sound layer), and a hand-written copy of it would be a second game. WorldStepOnly is the floor
// of the one part a library does (Bullet's step); the ratio to it says how much of a frame is the
// game itself, and is not a goal. The game's per-frame parts are held to their own anchors in
// the benchmarks of each manager (level update, collectibles, moving containers, character update).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tools/demodata/DemoLevel.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Game/Game.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsWorld.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "testkit/LevelHarness.h"
#include "testkit/PellEngine.h"

namespace {

constexpr int kFrames = 3600;
const std::filesystem::path kDemo = BREVANE_DEMO_DATA_DIR;

// The demo level loaded, with its sound layer; the mission loops over its chunks without the gap,
// a ring chunk before each enemy, so that the minute is run without a death.
class DemoRun {
 public:
  DemoRun() {
    kiv::StreamManager::Destroy();
    for (const Game::DataMount& mount : Game::DataMounts())
      kiv::StreamManager::Instance().Mount(kiv::String((kDemo / mount.folder).c_str()), kiv::String(mount.pattern));
    sounds_ = std::make_unique<SoundMgr>();
    sounds_->Init(3, SoundFileHooks::Table());
    ready_ = sounds_->InitDescriptorManager((kDemo / "setup.pellpack").c_str(), 2) &&
             !sounds_->LoadSoundPack((kDemo / "base_sounds.pellpack").c_str()).IsEmpty();
    harness_.UseGameMode();
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kLooped;
    definition.loopsCount = demodata::DemoMission().loopsCount;
    definition.sequence = std::make_shared<const ChunkSequence>(
        ChunkSequence{"chunkStart", "chunkRings", "chunkEnemy", "chunkRings", "chunkEnemy"});
    missions_.SetCurrentLevelDefinition(definition);
    const std::string library = kiv::stream::ReadMounted(kiv::String(demodata::kLevelLibrary));
    const std::string scene = kiv::stream::ReadMounted(kiv::String(demodata::kLevelScene));
    ready_ = ready_ && !library.empty() && !scene.empty() && harness_.Load(library, scene);
    if (!ready_) return;
    harness_.Level().StartRun();
    ready_ = MgrCharacterMain::Instance() && MgrCharacterMain::Instance()->character;
  }
  ~DemoRun() {
    harness_.DestroyLevel();
    sounds_.reset();
    pell::PellSetFileOps(savedOps_);
    kiv::StreamManager::Destroy();
  }

  bool Ready() const { return ready_; }
  void Frame() {
    harness_.Frame();
    sounds_->Update();
    engine_.StepSources();
    engine_.StepEmitters(harness_.FrameState().frameTimeS);
    if (pell::AudioCaptureBackend* backend = engine_.Backend()) backend->PullSeconds(harness_.FrameState().frameTimeS);
  }
  float X() { return MgrCharacterMain::Instance()->character->Entity::GetPosition()[0]; }
  float Rings() { return stats_.GetStat(3); }
  PhysicsWorld& World() { return *harness_.Level().GetPhysics().GetWorld(); }

 private:
  pell::PellFileOps savedOps_ = pell::PellGetFileOps();
  testkit::FreshPellEngine engine_;
  std::unique_ptr<SoundMgr> sounds_;
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  MissionManager missions_;
  testkit::LevelHarness harness_;
  bool ready_ = false;
};

void BM_Run3600Frames(benchmark::State& state) {
  float distance = 0.0f, rings = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<DemoRun>();
    if (!run->Ready()) {
      state.SkipWithError("the demo level did not load");
      return;
    }
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) run->Frame();
    state.PauseTiming();
    distance = run->X();
    rings = run->Rings();
    run.reset();
    state.ResumeTiming();
  }
  // A minute at the chunks' speed, less what the hits' stumbles cost.
  if (distance < 0.5f * demodata::kChunkSpeed * kFrames * 0.016f) state.SkipWithError("the run did not get far");
  if (rings < demodata::kChunkRings) state.SkipWithError("no rings were collected");
  state.counters["distance"] = distance;
  state.counters["rings"] = rings;
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_WorldStepOnly(benchmark::State& state) {
  DemoRun run;
  if (!run.Ready()) {
    state.SkipWithError("the demo level did not load");
    return;
  }
  PhysicsWorld& world = run.World();
  btDiscreteDynamicsWorld* dynamics = world.GetDynamicsWorld();
  // The frame time the harness's frames give the level's step (whole milliseconds).
  const float dt = 0.016f;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame)
      dynamics->stepSimulation(dt, world.GetMaxSubSteps(), world.GetFixedTimeStep());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_Run3600Frames)->Name("DemoLevel/Run3600Frames")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldStepOnly)->Name("DemoLevel/WorldStepOnly")->Unit(benchmark::kMillisecond);

}  // namespace
