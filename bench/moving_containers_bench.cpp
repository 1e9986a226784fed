// A frame of 500 bouncing containers: through the level's lists against as many ballistic points
// integrated by a plain loop.
//   MovingContainers/Level      GameLevel::Update (10 ms frames) of a gameplay level loaded from
//                               records with 500 active bouncing containers, each carrying a marker:
//                               the physics-client pass moves each container along its arc (ground
//                               contacts included) and rebuilds its four sweep boxes, the update
//                               pass places it (and its child) there; the whole frame with the walk
//                               of the level's lists
//   MovingContainers/PlainLoop  500 points under the same gravity, each a position and a velocity in
//                               a vector, stepped by the same 10 ms and reflected at the ground
//
// The containers are dropped from heights of 1 to 5 with full rebound, so they bounce for ever.
//
// PlainLoop is a floor, not a fair anchor: it integrates the arcs and nothing else. The level also
// turns each container's placement into its scene node (rotation and scale with the node's
// parent), rebuilds the four sweep boxes it uses for ground contacts from the shape's world bounds,
// and places the child it carries; a plain copy of that would be the level's own transform and
// bounds code over again. The ratio to the floor says how much of the frame those take, and is
// not a goal; the walk of the level's lists is held to its anchor in level_update_bench.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Entities/BouncingContainer.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsWorld.h"
#include "testkit/LevelHarness.h"

namespace {

constexpr int kContainers = 500;
constexpr std::uint32_t kFrameUs = 10000;
constexpr float kGravity = -10.0f;

float DropHeight(int i) { return 1.0f + static_cast<float>(i % 9) * 0.5f; }

struct Stage {
  Stage() {
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("RespawnPoint");
    library.AddTemplate("BouncingContainer", {{"Entity", testkit::LevelHarness::kPath},
                                              {"RestitutionFactorZ", testkit::LevelHarness::kFloat}});
    testkit::SceneFolder prototypes("lObjects");
    testkit::SceneBody spot;
    spot.name = "spot";
    prototypes.AddEntity("RespawnPoint", testkit::WriteEntityBody(spot));
    library.AddFolder(1, testkit::WriteSceneFile("lObjects", prototypes));

    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    const std::string entity = testkit::SceneWriter().Header(1).Path("spot").bytes;
    const std::string rebound = testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, 1.0).bytes;
    for (int i = 0; i < kContainers; ++i) {
      testkit::SceneBody body;
      body.name = "box" + std::to_string(i);
      body.position[0] = static_cast<float>(i);
      body.position[2] = DropHeight(i);
      body.params = {entity, rebound};
      scene.AddEntity("BouncingContainer", testkit::WriteEntityBody(body));
    }
    harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene));
    const float gravity[3] = {0, 0, kGravity};
    harness.Level().GetPhysics().GetWorld()->SetGravity(gravity);
    for (int i = 0; i < kContainers; ++i) {
      auto* container = harness.Find<BouncingContainer>(("box" + std::to_string(i)).c_str());
      container->Activate();
      containers.push_back(container);
    }
  }
  ~Stage() { GameEntityFactory::DestroyAllPools(); }

  testkit::LevelHarness harness;
  std::vector<BouncingContainer*> containers;
};

void MovingContainersLevel(benchmark::State& state) {
  Stage stage;
  if (stage.containers.size() != kContainers || stage.containers[0]->children.Count() != 1) {
    state.SkipWithError("the containers did not load");
    return;
  }
  stage.harness.Frames(10, kFrameUs);
  for (auto _ : state) stage.harness.Frame(kFrameUs);
  // Still bouncing, and every sweep rebuilt.
  for (BouncingContainer* container : stage.containers) {
    if (!container->bouncing || container->sweepBoxes.size() != 4) {
      state.SkipWithError("a container stopped");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kContainers);
}
BENCHMARK(MovingContainersLevel)->Name("MovingContainers/Level");

struct Point {
  float position[3];
  float velocity[3];
};

void MovingContainersPlainLoop(benchmark::State& state) {
  std::vector<Point> points(kContainers);
  for (int i = 0; i < kContainers; ++i) points[i] = {{static_cast<float>(i), 0, DropHeight(i)}, {0, 0, 0}};
  const float dt = static_cast<float>(kFrameUs) * 1e-6f;
  for (auto _ : state) {
    for (Point& p : points) {
      for (int k = 0; k < 3; ++k) p.position[k] += p.velocity[k] * dt;
      p.position[2] += 0.5f * kGravity * dt * dt;
      p.velocity[2] += kGravity * dt;
      if (p.position[2] < 0.0f) {
        p.position[2] = -p.position[2];
        p.velocity[2] = -p.velocity[2];
      }
    }
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kContainers);
}
BENCHMARK(MovingContainersPlainLoop)->Name("MovingContainers/PlainLoop");

}  // namespace
