// The level's update step over 5 000 registered updatable entities against the same virtual calls
// over a plain vector of their BaseUpdatable faces.
//   LevelUpdate/Level        GameLevel::Update (16 666 us frames) of a gameplay level whose update
//                            list holds 5 000 activated entities: the whole frame (time scale,
//                            managers' passes, cameras, an empty physics world stepped on the
//                            calling thread) with the walk of the update list
//   LevelUpdate/PlainVector  BaseUpdatable::Update on the same 5 000 faces from a std::vector, in
//                            the order the level walks them (its update order puts a later
//                            addition of the same order first, so the walk runs from the last
//                            entity made to the first)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/GameLevel.h"
#include "mirel/BaseUpdatable.h"
#include "testkit/LevelHarness.h"

namespace {

constexpr int kEntities = 5000;

class Ticker : public GameEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(Ticker, "Ticker", GameEntity, BaseUpdatable)
 public:
  explicit Ticker(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  void Update() override { ++updates; }
  int updates = 0;
};

struct Stage {
  Stage() {
    harness.CreateLevel(true);
    entityTemplate.name = kiv::String("Ticker");
    for (int i = 0; i < kEntities; ++i) {
      entities.push_back(std::make_unique<Ticker>(entityTemplate));
      entities.back()->Activate();
      faces.push_back(entities.back().get());
    }
  }
  testkit::LevelHarness harness;
  EntityTemplate entityTemplate;
  std::vector<std::unique_ptr<Ticker>> entities;
  std::vector<BaseUpdatable*> faces;
};

void BM_Level(benchmark::State& state) {
  Stage stage;
  GameLevel& level = stage.harness.Level();
  for (auto _ : state) {
    level.Update(testkit::LevelHarness::kFrameUs);
  }
  benchmark::DoNotOptimize(stage.entities.front()->updates);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_PlainVector(benchmark::State& state) {
  Stage stage;
  const std::vector<BaseUpdatable*> faces = stage.harness.Level().Updatables().Entries();
  if (faces.size() != stage.faces.size()) {
    state.SkipWithError("the level does not list exactly the entities");
    return;
  }
  for (auto _ : state) {
    for (BaseUpdatable* face : faces) face->Update();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(stage.entities.front()->updates);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

}  // namespace

BENCHMARK(BM_Level)->Name("LevelUpdate/Level")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVector)->Name("LevelUpdate/PlainVector")->Unit(benchmark::kMicrosecond);
