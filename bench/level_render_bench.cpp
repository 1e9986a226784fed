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

constexpr int kDecorations = 500;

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
      body.position[0] = static_cast<float>(k % 25) * 1.2f - 15;
      body.position[1] = i < kDecorations / 2 ? -40.0f : 40.0f;  // the level's camera sees 50 units far
      body.position[2] = static_cast<float>(k / 25) * 1.2f - 6;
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

void BM_GameLevel(benchmark::State& state) {
  Stage stage;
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
  Stage stage;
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
