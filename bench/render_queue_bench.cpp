// Per-frame CPU cost of the render queue: culling and submitting model instances.
//
//   RenderQueue/CullAndSubmit    5 000 instances of a small model in bucket 0, frustum culling on:
//                                1 000 stand in front of the camera, 4 000 behind it; the queue
//                                prepares all, culls 4 000 and submits the 1 000 visible ones
//   RenderQueue/VisibleOnly      only the 1 000 visible instances, culling off
//
// The driver is a stand-in that accepts every ready item and counts it, so the numbers are the
// queue's, the models' and the mesh nodes' own work (no job recording, no GL).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/RenderQueue.h"
#include "stream/MemoryStream.h"
#include "testkit/FakeVideo.h"
#include "testkit/ModelWriter.h"
#include "testkit/TechniqueBuilder.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/RenderTechnique.h"

namespace {

using kiv::scene::Model;
using kiv::scene::RenderQueue;

constexpr int kVisible = 1000;
constexpr int kHidden = 4000;

struct Scene {
  testkit::FakeDisplay display;
  testkit::CountingDriver driver;
  std::shared_ptr<kiv::scene::ModelData> data;
  std::shared_ptr<kiv::video::RenderTechnique> technique;
  std::vector<std::unique_ptr<Model>> visible, hidden;
  kiv::scene::Camera camera;

  Scene() {
    driver.Init(&display);
    kiv::video::Driver::SetInstance(&driver);
    const std::string bytes =
        testkit::WriteModel(testkit::SimpleModel({-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}));
    data = std::make_shared<kiv::scene::ModelData>(kiv::String("bench_model"));
    data->params.defaultTechnique = 0;
    data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    data->Load();
    technique = testkit::TechniqueFromXml(
        "<technique name=\"bench\"><pass><input name=\"a_pos\" stream=\"positions\"/></pass></technique>");
    // In front of the camera (which looks along -y) on a grid, and as many again four times over
    // behind it.
    for (int i = 0; i < kVisible + kHidden; ++i) {
      auto model = std::make_unique<Model>(data);
      for (auto& material : model->materials) {
        material.SetTechniqueObject(technique);
        material.attributeMask = 1;  // positions
      }
      ++model->materialVersion;
      const bool inFront = i < kVisible;
      const int k = inFront ? i : i - kVisible;
      const float position[3] = {static_cast<float>(k % 20) * 3 - 30,
                                 inFront ? -100.0f : 100.0f + static_cast<float>(k / 20),
                                 static_cast<float>(k / 20 % 50) - 25};
      model->GetNode(0)->SetPosition(position);
      (inFront ? visible : hidden).push_back(std::move(model));
    }
  }
  ~Scene() { kiv::video::Driver::SetInstance(nullptr); }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Frame(benchmark::State& state, bool all) {
  Scene& scene = TheScene();
  RenderQueue queue;
  queue.SetCamera(&scene.camera);
  queue.flags = all ? RenderQueue::kFrustumCulling : 0;
  const std::uint64_t before = scene.driver.submitted;
  for (auto _ : state) {
    for (auto& model : scene.visible) queue.Add(model.get());
    if (all) {
      for (auto& model : scene.hidden) queue.Add(model.get());
    }
    queue.Render();
  }
  state.counters["submitted"] = benchmark::Counter(static_cast<double>(scene.driver.submitted - before) /
                                                   static_cast<double>(state.iterations()));
}

void CullAndSubmit(benchmark::State& state) { Frame(state, true); }
void VisibleOnly(benchmark::State& state) { Frame(state, false); }

BENCHMARK(CullAndSubmit)->Name("RenderQueue/CullAndSubmit")->Unit(benchmark::kMicrosecond);
BENCHMARK(VisibleOnly)->Name("RenderQueue/VisibleOnly")->Unit(benchmark::kMicrosecond);

}  // namespace
