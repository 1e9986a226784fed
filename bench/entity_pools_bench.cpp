// Pooled entities against entities made and destroyed every frame, 1 000 a frame.
//   EntityPools/TakeUnlinkReturn    GameEntityFactory::CreateEntity x 1000 from a pool of 1000,
//                                   GameEntity::Unlink of each (to the release queue), then
//                                   GameEntityFactory::ReturnReleased (each reset, back in its pool)
//   EntityPools/CreateAndDestroy    GameEntityFactory::CreateFromTemplate x 1000 (a copy of the
//                                   prototype: record, transform, creation hook), then Destroy of each
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/GameLevel.h"
#include "testkit/LevelHarness.h"

namespace {

constexpr int kEntities = 1000;

class Ring : public GameEntity {
 public:
  explicit Ring(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
};

struct Stage {
  Stage() {
    harness.CreateLevel(true);
    GameEntityFactory::InstallPrototypeKind("BenchRing", [](GameEntity* prototype) -> GameEntity* {
      auto* ring = new Ring(prototype->GetTemplate());
      ring->Create(prototype);
      return ring;
    });
    entityTemplate.name = kiv::String("BenchRing");
    prototype = std::make_unique<Ring>(entityTemplate);
    prototype->SetName(kiv::String("ring"));
  }
  ~Stage() {
    GameEntityFactory::DestroyAllPools();
    GameEntityFactory::InstallPrototypeKind("BenchRing", nullptr);
  }
  testkit::LevelHarness harness;
  EntityTemplate entityTemplate;
  std::unique_ptr<Ring> prototype;
};

void BM_TakeUnlinkReturn(benchmark::State& state) {
  Stage stage;
  GameEntityFactory::FillPool(stage.prototype.get(), kEntities);
  std::vector<GameEntity*> taken(kEntities);
  GameLevel& level = stage.harness.Level();
  for (auto _ : state) {
    for (GameEntity*& entity : taken) entity = GameEntityFactory::CreateEntity(stage.prototype.get());
    for (GameEntity* entity : taken) entity->Unlink();
    level.SpawnBudget() = INT64_MAX / 2;
    GameEntityFactory::ReturnReleased();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_CreateAndDestroy(benchmark::State& state) {
  Stage stage;
  std::vector<GameEntity*> made(kEntities);
  for (auto _ : state) {
    for (GameEntity*& entity : made) entity = GameEntityFactory::CreateFromTemplate(stage.prototype.get());
    for (GameEntity* entity : made) entity->Destroy();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

}  // namespace

BENCHMARK(BM_TakeUnlinkReturn)->Name("EntityPools/TakeUnlinkReturn")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAndDestroy)->Name("EntityPools/CreateAndDestroy")->Unit(benchmark::kMicrosecond);
