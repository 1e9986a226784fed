#pragma once
// A gameplay level of decorations for the render benchmarks: each decoration shows one writer-made
// quad drawn with a technique made in code, half of them in front of the level's camera (which looks
// along -y, 50 units far) and half behind it. The fake driver accepts every ready item and counts it.
#include <memory>
#include <string>
#include <vector>

#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/ModelWriter.h"
#include "testkit/TechniqueBuilder.h"
#include "testkit/TempDir.h"
#include "video/technique/RenderTechnique.h"

// The grid of the decorations in front of the camera: x = column * stepX + startX, z = row * stepZ
// + startZ.
struct DecoGrid {
  int columns;
  float stepX, startX, stepZ, startZ;
};

struct DecoLevelStage {
  // `count` decorations, half in front of the level's camera on a grid of `grid.columns` columns
  // and half as many behind it.
  DecoLevelStage(int count, DecoGrid grid) {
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
    for (int i = 0; i < count; ++i) {
      // Half in front of the camera on a grid, half as many behind it.
      const int k = i % (count / 2);
      testkit::SceneBody body;
      body.name = "deco" + std::to_string(i);
      body.position[0] = static_cast<float>(k % grid.columns) * grid.stepX + grid.startX;
      body.position[1] = i < count / 2 ? -40.0f : 40.0f;  // the level's camera sees 50 units far
      body.position[2] = static_cast<float>(k / grid.columns) * grid.stepZ + grid.startZ;
      body.params = {model};
      scene.AddEntity("deco", testkit::WriteEntityBody(body));
    }
    harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene));
    for (int i = 0; i < count; ++i) {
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
  ~DecoLevelStage() {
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
