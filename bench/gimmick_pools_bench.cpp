// Gimmicks made for the chunks, 1 000 a frame: taken from their pool and given back with a reset,
// against copies made from their prototype every frame. The gimmick is a dash ring with a model,
// two triggers and a path of its own, loaded from records as a level loads them.
//   Gimmicks/PoolTakeReset         GameEntityFactory::CreateEntity x 1000 from a pool of 1000,
//                                  GameEntity::Unlink of each, then GameEntityFactory::ReturnReleased
//                                  (each reset: its listeners armed again, back in its pool)
//   Gimmicks/CreateFromPrototype   GimmickEntity::CreateFromPrototype x 1000 (a copy of the
//                                  prototype: record, transform, path copy, model, triggers, effect),
//                                  then Destroy of each
#include <benchmark/benchmark.h>

#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"
#include "GameLevel/GameLevel.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/ModelWriter.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kGimmicks = 1000;

using level_test::Record;

struct Stage {
  Stage() {
    kiv::StreamManager::Destroy();
    kiv::scene::ModelLoader::Destroy();
    dir.Write("ring.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    level_test::RecordLevel level;
    level.Add(Record("deco", "ringModel").Text("Model", "ring.kob").At(0, 0, 1));
    level.Add(Record("trigger", "front").Text("Shape", "box").Text("TriggerClients", "MainCharacter"));
    level.Add(Record("trigger", "back").Text("Shape", "box").Text("TriggerClients", "MainCharacter").At(2, 0, 0));
    level.Add(Record("Path", "ride")
                  .Text("InterpType", "Linear")
                  .Entities("Points", {Record("PathPoint").At(0, 0, 0), Record("PathPoint").At(10, 0, 0)}));
    level.Add(Record("GimmickDef", "ringDef")
                  .Text("Type", "Dash_Ring")
                  .Path("Model", "ringModel")
                  .Path("Trigger", "front")
                  .Path("Trigger2nd", "back")
                  .Path("PathRef", "ride"));
    level.Add(Record("GimmickEntity", "ring").Path("GimmickDef", "ringDef"));
    loaded = level.Load(harness);
    prototype = harness.Find<GimmickEntity>("ring");
  }
  ~Stage() {
    GameEntityFactory::DestroyAllPools();
    harness.DestroyLevel();
    harness.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
    kiv::StreamManager::Destroy();
  }
  testkit::TempDir dir;
  testkit::LevelHarness harness;
  bool loaded = false;
  GimmickEntity* prototype = nullptr;
};

void BM_PoolTakeReset(benchmark::State& state) {
  Stage stage;
  if (!stage.loaded || !stage.prototype) {
    state.SkipWithError("the gimmick level did not load");
    return;
  }
  GameEntityFactory::FillPool(stage.prototype, kGimmicks);
  std::vector<GameEntity*> taken(kGimmicks);
  GameLevel& level = stage.harness.Level();
  for (auto _ : state) {
    for (GameEntity*& gimmick : taken) gimmick = GameEntityFactory::CreateEntity(stage.prototype);
    for (GameEntity* gimmick : taken) gimmick->Unlink();
    level.SpawnBudget() = INT64_MAX / 2;
    GameEntityFactory::ReturnReleased();
  }
  state.SetItemsProcessed(state.iterations() * kGimmicks);
}

void BM_CreateFromPrototype(benchmark::State& state) {
  Stage stage;
  if (!stage.loaded || !stage.prototype) {
    state.SkipWithError("the gimmick level did not load");
    return;
  }
  std::vector<GimmickEntity*> made(kGimmicks);
  for (auto _ : state) {
    for (GimmickEntity*& gimmick : made) {
      gimmick = new GimmickEntityDashRing(stage.prototype->GetTemplate());
      gimmick->CreateFromPrototype(stage.prototype);
    }
    for (GimmickEntity* gimmick : made) gimmick->Destroy();
  }
  state.SetItemsProcessed(state.iterations() * kGimmicks);
}

}  // namespace

BENCHMARK(BM_PoolTakeReset)->Name("Gimmicks/PoolTakeReset")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateFromPrototype)->Name("Gimmicks/CreateFromPrototype")->Unit(benchmark::kMicrosecond);
