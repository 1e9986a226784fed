// A frame of 2 000 decorations: through the level's lists against the same models handed to a
// render queue by a plain loop.
//   DecoFrame/Level      GameLevel::Update (16 666 us frames) of a gameplay level loaded from
//                        records whose update list holds the 2 000 active decorations (the whole
//                        frame with the walk of the update list), then the walk of the level's
//                        render list (each decoration hands its model to the level scene) and the
//                        level scene's render (cull and submit)
//   DecoFrame/PlainLoop  the same 2 000 models added to a render queue from a vector, then its
//                        render with the same camera
//
// The models are instances of one writer-made quad drawn with a technique made in code; 1 000
// stand in front of the level's camera (which looks along -y), 1 000 behind it, and the queues
// cull by the frustum (1 000 submitted a frame). The driver accepts every ready item and counts it (no GL).
#include <benchmark/benchmark.h>

#include "DecoLevelStage.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "scene/Model.h"
#include "scene/RenderQueue.h"
#include "video/RenderItem.h"

namespace {

constexpr int kDecorations = 2000;

void BM_Level(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {40, 0.8f, -16, 0.6f, -7.5f});
  GameLevel& level = stage.harness.Level();
  LevelScene& scene = *level.GetLevelScene();
  scene.flags = kiv::scene::RenderQueue::kFrustumCulling;
  const std::uint64_t before = stage.driver.submitted;
  for (auto _ : state) {
    stage.harness.Frame();
    level.Renderables().ForEach([](BaseRenderable* renderable) {
      if (renderable->IsRenderable()) renderable->Render();
    });
    scene.Render();
  }
  state.counters["submitted"] = benchmark::Counter(static_cast<double>(stage.driver.submitted - before) /
                                                   static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kDecorations);
}

void BM_PlainLoop(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {40, 0.8f, -16, 0.6f, -7.5f});
  kiv::scene::RenderQueue queue;
  queue.SetCamera(&stage.harness.Level().GetMainCamera());
  queue.flags = kiv::scene::RenderQueue::kFrustumCulling;
  const std::uint64_t before = stage.driver.submitted;
  for (auto _ : state) {
    for (kiv::scene::Model* model : stage.models) queue.Add(model);
    queue.Render();
  }
  state.counters["submitted"] = benchmark::Counter(static_cast<double>(stage.driver.submitted - before) /
                                                   static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kDecorations);
}

}  // namespace

BENCHMARK(BM_Level)->Name("DecoFrame/Level")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Name("DecoFrame/PlainLoop")->Unit(benchmark::kMicrosecond);
