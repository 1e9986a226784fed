#pragma once
// A level for pixel tests of what is drawn over (or with) a running level: its one decoration is a
// square wall of 80 x 80 ten units below the origin, which fills the level camera's view in one
// plain colour.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "scene/Model.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/ModelWriter.h"
#include "testkit/SceneWriter.h"
#include "video/technique/Material.h"

namespace testkit {

// Writes "plain.xml" and "wall.kob" through `file`, loads the level `sceneName` into `harness`,
// paints the wall in `colour` (as materials hold it: 0xAABBGGRR) with the plain colour technique
// and sets the level's far distance to 100. Answers the wall, or null when something did not load.
inline Deco* LoadWallLevel(LevelHarness& harness, const std::string& sceneName, std::uint32_t colour,
                           const std::function<void(const std::string&, const std::string&)>& file) {
  file("plain.xml", kPlainColourTechnique);
  file("wall.kob", WriteModel(SimpleModel({-40, 0, -40, 40, 0, -40, -40, 0, 40, 40, 0, 40}, {0, 1, 2, 2, 1, 3})));
  TemplateLibraryWriter library = LevelHarness::Library();
  library.AddTemplate("deco", {{"Model", LevelHarness::kText}, {"TexAnimation", LevelHarness::kText}});
  SceneFolder scene(sceneName);
  LevelHarness::AddLevelDef(scene);
  SceneBody body;
  body.name = "wall";
  body.position[1] = -10.0f;
  body.params = {SceneWriter().Header(1).Text("wall.kob").bytes, std::nullopt};
  scene.AddEntity("deco", WriteEntityBody(body));
  if (!harness.Load(library.Bytes(), WriteSceneFile(sceneName, scene), false)) return nullptr;
  Deco* wall = harness.Find<Deco>("wall");
  if (!wall) return nullptr;
  wall->Activate();
  kiv::scene::Model* model = wall->GetModel();
  if (!model) return nullptr;
  for (kiv::video::Material& material : model->materials) {
    material.SetTechnique(kiv::String("plain.xml"));
    material.color = colour;
  }
  ++model->materialVersion;
  harness.Level().SetFarDistance(100.0f);
  return wall;
}

}  // namespace testkit
