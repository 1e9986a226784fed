// 10 000 frames (20 ms each) of a seeded boss level against the same level's frames without the
// boss: a road of chunks streamed at the run speed under a runner that moves 0.2 units a frame.
//   BossLevel/WithBoss     the boss mission: its mini-game takes the boss from the pool, the boss
//                          pushes its boss-run chunks, "WakeBoss" sends it to the arena, and it
//                          rests, attacks with its pattern (a dropped bouncing container, a
//                          directional moving container, a plain marker) and rams for the rest of
//                          the frames (nobody hits it)
//   BossLevel/WithoutBoss  the same level and chunks as a plain mission: no mini-game, no boss
// The C library's generator and the game's generator are seeded alike for both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "RunnerAt.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "GameLevel/RunMode.h"
#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/MissionBossDef.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGamesManager.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "Physics/PhysicsWorld.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "core/GameRandom.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/ModelWriter.h"
#include "testkit/TempDir.h"

namespace {

using level_test::Record;

constexpr int kFrames = 10000;
constexpr std::uint32_t kFrameUs = 20000;
constexpr float kRunSpeed = 10.0f;

Record Chunk(const std::string& name, bool warmUp) {
  return Record("NodeGrid", name)
      .Floats("Size", {10, 1})
      .Floats("AttachIn", {0, 0})
      .Floats("AttachOut", {4, 0})
      .Float("DefaultSpeed", kRunSpeed)
      .Float("MinActivityBoundX", -100)
      .Float("MaxActivityBoundX", 100)
      .Bool("IsWarmUp", warmUp);
}

struct Stage {
  explicit Stage(bool withBoss) {
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    dir.Write("boss.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    kiv::StreamManager::Instance().RefreshAll();
    std::srand(21);
    kiv::GameRandom::SeedInstance(21);
    LevelSequenceFunctions::SetCurrent(&functions);
    LevelSequenceFunctionsGame::Receivers receivers;
    receivers.wakeBoss = &WakeCurrentBoss;
    functions.SetReceivers(receivers);
    harness.UseRunner(runner);

    auto boss = std::make_shared<MissionBossDef>();
    boss->health = 3;
    boss->rammingPeriod = 4.0f;
    auto pattern = std::make_shared<BossAttackPatternRef>();
    pattern->weight = 1.0f;
    for (const auto& [name, height] : {std::pair{"bomb", 10.0f}, std::pair{"wall", 0.0f}, std::pair{"spot", 1.0f}}) {
      auto attack = std::make_shared<BossAttack>();
      attack->name = kiv::String(name);
      attack->height = height;
      attack->timeWait = 0.5f;
      pattern->attacks.push_back(attack);
    }
    boss->attackPatterns.push_back(pattern);
    boss->bossRunSequence =
        std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("road"), kiv::String("arena")});
    LevelDefinition definition;
    definition.levelType = withBoss ? LevelDefinition::kBoss : LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("road")});
    if (withBoss) definition.boss = boss;
    missions.SetCurrentLevelDefinition(definition);

    level.Add(Chunk("road", false));
    level.Add(Chunk("arena", true));
    level.Add(Record("deco", "bossModel").Text("Model", "boss.kob"));
    level.Add(Record("BossEnemyDef", "bossDef")
                  .Path("Model", "bossModel")
                  .Floats("VolumeMin", {-1, -1, -1})
                  .Floats("VolumeMax", {1, 1, 1})
                  .Float("FlightHeight", 5)
                  .Float("RammingHeight", 1)
                  .Float("InitialDistanceFromMC", 20)
                  .Float("DefaultDistanceFromMC", 10)
                  .Float("InitialMoveSpeed", 10)
                  .Float("DefaultMoveSpeed", 10)
                  .Float("RammingMoveDownSpeed", 20)
                  .Float("RammingSpeedFactor", 2)
                  .Float("RammingDistance", 15)
                  .Float("RammingReturnHeight", 8)
                  .Float("RestTime", 0.5f)
                  .Float("DyingSpeed", 10));
    level.Add(Record("BossEnemy", "bossProto").Path("EnemyDef", "bossDef"));
    level.Add(Record("BossMiniGameConfig", "BossLevelConfig").Path("BossEnemy", "bossProto"));
    level.AddToLibrary("lObjects", Record("RespawnPoint", "spot"));
    level.AddToLibrary("lObjects", Record("BouncingContainer", "bomb").Path("Entity", "spot"));
    level.AddToLibrary("lObjects", Record("DirectionalMovingContainer", "wall").Path("Entity", "spot"));
    loaded = level.Load(harness);
    if (!loaded) return;
    const float gravity[3] = {0, 0, -10};
    harness.Level().GetPhysics().GetWorld()->SetGravity(gravity);
    LevelDef::Instance()->miniGames.push_back(harness.Find<MiniGameConfigEntity>("BossLevelConfig"));
    harness.Level().StartRun();
    MiniGamesManager::Instance()->Init();
    if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->Start();
  }
  ~Stage() {
    harness.DestroyLevel();
    LevelSequenceFunctions::SetCurrent(nullptr);
  }
  // The boss when there is one (it is there from the first frame on).
  BossEnemyEntity* Boss() const {
    const GameLevel* level = GameLevel::Current();
    return level ? level->Mode().CurrentBoss() : nullptr;
  }

  testkit::TempDir dir;
  LevelSequenceFunctionsGame functions;
  MissionManager missions;
  MgrStatistics statistics{true};  // a run counts
  level_test::RecordLevel level;
  float runnerX = 0.0f;
  RunnerAt runner{runnerX};
  testkit::LevelHarness harness;
  bool loaded = false;
};

void Run(benchmark::State& state, bool withBoss) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<Stage>(withBoss);
    if (!stage->loaded) {
      state.SkipWithError("the level did not load");
      return;
    }
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      stage->runnerX += kRunSpeed * static_cast<float>(kFrameUs) * 1e-6f;
      stage->harness.Frame(kFrameUs);
    }
    state.PauseTiming();
    BossEnemyEntity* boss = stage->Boss();
    if (withBoss && (!boss || !boss->attackRoot)) {
      state.SkipWithError("the boss never attacked");
      return;
    }
    if (!withBoss && boss) {
      state.SkipWithError("a boss in the level without one");
      return;
    }
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_WithBoss(benchmark::State& state) { Run(state, true); }
void BM_WithoutBoss(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_WithBoss)->Name("BossLevel/WithBoss")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithoutBoss)->Name("BossLevel/WithoutBoss")->Unit(benchmark::kMillisecond);
