// The collection test of a frame: 2 000 activated rings against 3 collectors, each with a durable
// magnet, against a plain loop over a std::vector of positions doing the same distance tests.
//   Collectibles/Managers   per frame: MagnetManager::Update (each magnet scans every ring: mask,
//                           attractability, distance) and every ring's update (its collection
//                           test against the 3 collectors through MgrCollectibles::TestCollection)
//   Collectibles/PlainLoop  per frame: for each collector, the squared distance of every position
//                           against the magnet's reach and against the collection distance
// The rings stand 1 unit apart along x from 100; the collectors stand back at x < 0, so nothing is
// pulled or collected and every frame does the whole work.
//
// What the managers' frame holds beyond the plain loop (callgrind, per frame: about 565 000
// instructions against the loop's 125 000, 6 000 pair tests at about 20 each):
// - the pair tests are made twice, by two passes: each magnet scans every ring (the mask, then the
//   ring's position read through the position source its Magnetizable face keeps pointed at its
//   model, about 23 instructions a pair), and then each ring's own update tests it against every
//   collector (about 210 instructions a ring, the update's dispatch and state and the three
//   collectors' positions included); the plain loop takes both answers from one distance;
// - a collector's position is asked of it through a virtual call for every ring (for the runner,
//   its centre offset turned by its rotation); the plain loop keeps the three in registers. These
//   answers cannot be kept from one ring to the next: the level walks the runner between two
//   rings' updates, and a magnet's pull moves rings between two magnets' scans;
// - each ring's position lives in its model, an object of its own: every read is a second cache
//   line per ring, where the plain loop streams one packed array.
// Coming nearer would take the rings' positions in a packed array kept in step with every move of
// a ring's model, which the entities do not have; the ratio says what the second pass, the
// collectors' calls and the scattered positions cost.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "testkit/CollectiblesFakes.h"
#include "testkit/LevelRecords.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/LevelHarness.h"

namespace {

constexpr int kRings = 2000;
constexpr int kCollectors = 3;
constexpr int kFrames = 100;
constexpr float kReach = 5.0f;
constexpr float kCollectionDistance = 1.0f;

struct Stage {
  Stage() {
    level_test::RecordLevel level;
    level.Add(level_test::Record("deco", "ringModel"));
    level.Add(level_test::Record("CollectibleTemplate", "ring")
                  .Path("ObjectDeco", "ringModel")
                  .Float("CollectionDistance", kCollectionDistance)
                  .Text("CollectionSound", "none")
                  .Int("Score", 10)
                  .Text("Type", "Ring")
                  .Bool("IsCanConvert", true)
                  .Int("MagnetMask", 1));
    if (!level.Load(harness)) return;
    GameEntity* definition = harness.Find<GameEntity>("ring");
    for (int i = 0; i < kRings; ++i) {
      auto* ring = kiv::Cast<CollectibleEntity>(GameEntityFactory::CreateFromTemplate(definition));
      if (!ring) return;
      const float at[3] = {100.0f + static_cast<float>(i), 0.0f, 0.0f};
      static_cast<Entity*>(ring)->SetPosition(at, 1);
      ring->Reset(1);
      ring->Activate();
      rings.push_back(ring);
    }
    magnetTemplate.name = kiv::String("Magnet");
    for (int c = 0; c < kCollectors; ++c) {
      collectors[c] = std::make_unique<collectibles_test::FakeCollector>(-10.0f * static_cast<float>(c + 1), 0, 0);
      magnets[c] = std::make_unique<MagnetDef>(magnetTemplate);
      magnets[c]->radius = kReach;
      magnets[c]->durable = 1;
      magnets[c]->collectTime = 0.5f;
      magnets[c]->startTime = 0.2f;
      MgrCollectibles::Instance()->AddCollector(collectors[c].get());
      MagnetManager::Instance()->AddCollector(collectors[c].get(), magnets[c].get());
    }
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.frameTimeUs = 16666;
    frame.frameTimeMs = 16;
    frame.frameTimeS = 0.016f;
    loaded = MgrCollectibles::Instance()->Registered().size() == kRings &&
             MagnetManager::Instance()->Magnetizables().size() == kRings;
  }
  ~Stage() {
    for (CollectibleEntity* ring : rings) ring->Unlink();
  }
  testkit::LevelHarness harness;
  EntityTemplate magnetTemplate;
  std::vector<CollectibleEntity*> rings;
  std::array<std::unique_ptr<collectibles_test::FakeCollector>, kCollectors> collectors;
  std::array<std::unique_ptr<MagnetDef>, kCollectors> magnets;
  bool loaded = false;
};

void BM_Managers(benchmark::State& state) {
  Stage stage;
  if (!stage.loaded) {
    state.SkipWithError("the rings were not made");
    return;
  }
  MagnetManager& magnets = *MagnetManager::Instance();
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      magnets.Update(16);
      for (CollectibleEntity* ring : stage.rings) ring->Update();
    }
  }
  for (CollectibleEntity* ring : stage.rings) {
    if (ring->state != CollectibleEntity::kWaiting || ring->beingPulled) {
      state.SkipWithError("a ring was pulled or collected");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainLoop(benchmark::State& state) {
  std::vector<std::array<float, 3>> positions;
  for (int i = 0; i < kRings; ++i) positions.push_back({100.0f + static_cast<float>(i), 0.0f, 0.0f});
  std::array<std::array<float, 3>, kCollectors> collectors{};
  for (int c = 0; c < kCollectors; ++c) collectors[c] = {-10.0f * static_cast<float>(c + 1), 0, 0};
  const float reach2 = kReach * kReach;
  const float collect2 = kCollectionDistance * kCollectionDistance;
  std::int64_t hits = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      for (const auto& c : collectors) {
        for (const auto& p : positions) {
          const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
          const float d2 = dx * dx + dy * dy + dz * dz;
          hits += (d2 <= reach2) + (d2 <= collect2);
        }
      }
      benchmark::DoNotOptimize(hits);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_Managers)->Name("Collectibles/Managers")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Name("Collectibles/PlainLoop")->Unit(benchmark::kMillisecond);

}  // namespace
