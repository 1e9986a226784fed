// A frame of a 500-decoration level drawn through GameLevel::Render, against the same models handed
// to a bare render queue with the same camera.
//   LevelRender/GameLevel   GameLevel::Render of a gameplay level loaded from records whose render
//                           list holds the 500 active decorations: far and culling distances, fog,
//                           the light list, the renderables walk (each decoration hands its model to
//                           the level scene), the camera view, the soft-depth parameter, the level
//                           scene's render (cull and submit), trails and particles' camera
//   LevelRender/RenderQueue the same 500 models added to a render queue from a vector, then its
//                           render with the level's main camera
//
// The models are instances of one writer-made quad drawn with a technique made in code; 250 stand in
// front of the level's camera (which looks along -y), 250 behind it, and both queues cull by the
// frustum (250 submitted a frame). The driver accepts every ready item and counts it (no GL), so the
// ratio is the level render's own cost over the queue's.
#include <benchmark/benchmark.h>

#include "DecoLevelStage.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "scene/Model.h"
#include "scene/RenderQueue.h"
#include "video/RenderItem.h"

namespace {

constexpr int kDecorations = 500;

void BM_GameLevel(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {25, 1.2f, -15, 1.2f, -6});
  GameLevel& level = stage.harness.Level();
  level.GetLevelScene()->flags = kiv::scene::RenderQueue::kFrustumCulling;
  stage.harness.Frame();
  const std::uint64_t before = stage.driver.submitted;
  for (auto _ : state) level.Render();
  state.counters["submitted"] = benchmark::Counter(static_cast<double>(stage.driver.submitted - before) /
                                                   static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kDecorations);
}

void BM_RenderQueue(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {25, 1.2f, -15, 1.2f, -6});
  stage.harness.Frame();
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

BENCHMARK(BM_GameLevel)->Name("LevelRender/GameLevel")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderQueue)->Name("LevelRender/RenderQueue")->Unit(benchmark::kMicrosecond);
