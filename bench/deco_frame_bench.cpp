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

#include <memory>
#include <string>
#include <vector>

#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/RenderQueue.h"
#include "stream/StreamManager.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/ModelWriter.h"
#include "testkit/TechniqueBuilder.h"
#include "testkit/TempDir.h"
#include "video/RenderItem.h"
#include "video/technique/RenderTechnique.h"

namespace {

constexpr int kDecorations = 2000;

struct Stage {
  Stage() {
    driver.Init(&display);
    kiv::video::Driver::SetInstance(&driver);
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    dir.Write("quad.kob",
              testkit::WriteModel(testkit::SimpleModel({-1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1}, {0, 1, 2, 2, 1, 3})));
    kiv::StreamManager::Instance().RefreshAll();
    technique = testkit::TechniqueFromXml(
        "<technique name=\"bench\"><pass><input name=\"a_pos\" stream=\"positions\"/></pass></technique>");

    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("deco", {{"Model", testkit::LevelHarness::kText}});
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    const std::string model = testkit::SceneWriter().Header(1).Text("quad.kob").bytes;
    for (int i = 0; i < kDecorations; ++i) {
      // Half in front of the camera on a grid, half as many behind it.
      const int k = i % (kDecorations / 2);
      testkit::SceneBody body;
      body.name = "deco" + std::to_string(i);
      body.position[0] = static_cast<float>(k % 40) * 0.8f - 16;
      body.position[1] = i < kDecorations / 2 ? -40.0f : 40.0f;  // the level's camera sees 50 units far
      body.position[2] = static_cast<float>(k / 40) * 0.6f - 7.5f;
      body.params = {model};
      scene.AddEntity("deco", testkit::WriteEntityBody(body));
    }
    harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene));
    for (int i = 0; i < kDecorations; ++i) {
      Deco* deco = harness.Find<Deco>(("deco" + std::to_string(i)).c_str());
      deco->Activate();
      kiv::scene::Model* instance = deco->GetModel();
      for (auto& material : instance->materials) {
        material.SetTechniqueObject(technique);
        material.attributeMask = 1;  // positions
      }
      ++instance->materialVersion;
      models.push_back(instance);
    }
  }
  ~Stage() {
    models.clear();
    harness.DestroyLevel();
    harness.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
    kiv::StreamManager::Destroy();
    kiv::video::Driver::SetInstance(nullptr);
  }

  testkit::FakeDisplay display;
  testkit::CountingDriver driver;
  testkit::TempDir dir;
  std::shared_ptr<kiv::video::RenderTechnique> technique;
  testkit::LevelHarness harness;
  std::vector<kiv::scene::Model*> models;
};

void BM_Level(benchmark::State& state) {
  Stage stage;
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
  Stage stage;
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
