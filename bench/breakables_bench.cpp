// 100 breakables broken and reset, one simulated second's worth: through the breakables against
// the same Bullet bodies made and removed directly.
//   Breakables/Entities      each of 100 placed crates (an intact box, two fragment boxes) is
//                            broken (Break, then its physics update: the intact body goes, two
//                            fragment bodies come flung into the world) and reset (the fragments go,
//                            a new intact body comes), in a loaded level with its real Bullet world
//   Breakables/DirectBodies  the same shapes and bodies made, placed, given their masses, filters
//                            and speeds, added to and removed from the same world (away from the
//                            crates) through the physics manager, with the same shape definitions
//                            prepared beforehand
// The world is not stepped: the figure is the cost of the bodies' comings and goings.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Characters/RunnerService.h"
#include "Entities/BreakableEntity.h"
#include "GameLevel/GameLevel.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/ModelWriter.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kBreakables = 100;

// The crate: a model with two fragment bones, and its shapes.
std::string CrateModel() {
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
  const float rest[2][3] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
  for (int i = 0; i < 2; ++i) {
    testkit::ModelFileNode bone;
    bone.name = "Bone" + std::to_string(i);
    bone.parent = 0;
    for (int k = 0; k < 3; ++k) bone.position[k] = rest[i][k];
    file.nodes.push_back(bone);
  }
  return testkit::WriteModel(file);
}
constexpr const char* kCrateShapes =
    "<def><shape type=\"box\" name=\"Total_COL\" width=\"2\" length=\"2\" height=\"2\" position=\"0 0 1\"/>"
    "<shape type=\"box\" name=\"Bone0_col\" width=\"1\" length=\"2\" height=\"1\" position=\"-0.5 0 0.5\"/>"
    "<shape type=\"box\" name=\"Bone1_col\" width=\"1\" length=\"2\" height=\"1\" position=\"0.5 0 0.5\"/>"
    "</def>";

// The characters' runner; a breaker's two speeds are 3 and 4 while `fixedSpeeds` is set.
class BreakingRunner : public RunnerService {
 public:
  bool BreakerSpeeds(GameEntity& breaker, float& forward, float& sideways) const override {
    if (!fixedSpeeds) return RunnerService::BreakerSpeeds(breaker, forward, sideways);
    forward = 3;
    sideways = 4;
    return true;
  }

  bool fixedSpeeds = false;
};

struct Stage {
  Stage() {
    harness.UseRunner(breaking);
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    dir.Write("crate.kob", CrateModel());
    dir.Write("crate.xml", kCrateShapes);
    kiv::StreamManager::Instance().RefreshAll();
    using level_test::Record;
    level.AddToLibrary("lObjects", Record("Collision", "crateShapes")
                                       .Text("CollisionShape", "ShapeDef")
                                       .Text("ShapeDef", "crate.xml")
                                       .Text("CollisionMaterial", "coll_breakable"));
    level.AddToLibrary("lObjects", Record("BreakableDef", "crateDef")
                                       .Text("Model", "crate.kob")
                                       .Float("Mass", 2)
                                       .Float("Friction", 0.5f)
                                       .Float("FragmentSpeedHorizontalFactor", 2)
                                       .Float("FragmentSpeedVerticalFactor", 0.5f)
                                       .Int("FragmentsDuration", 3000)
                                       .Int("BlinkingDuration", 1000)
                                       .Float("TransferLinVelocity", 1)
                                       .Float("FragmentsMass", 1)
                                       .Float("FragmentsFriction", 0.3f)
                                       .Path("Collision", "crateShapes"));
    for (int i = 0; i < kBreakables; ++i)
      level.Add(Record("Breakable", "crate" + std::to_string(i)).Path("Def", "crateDef").At(3.0f * i, 0, 0));
    level.Add(Record("deco", "runner"));
    level.Load(harness);
    runner = harness.Find<GameEntity>("runner");
    for (int i = 0; i < kBreakables; ++i) {
      auto* crate = harness.Find<BreakableEntity>(("crate" + std::to_string(i)).c_str());
      crate->Activate();
      crates.push_back(crate);
    }
  }
  ~Stage() {
    harness.DestroyLevel();
    kiv::StreamManager::Destroy();
  }

  testkit::TempDir dir;
  CollisionDefCache definitions;
  BreakingRunner breaking;
  testkit::LevelHarness harness;
  level_test::RecordLevel level;
  GameEntity* runner = nullptr;
  std::vector<BreakableEntity*> crates;
};

void Entities(benchmark::State& state) {
  Stage stage;
  stage.breaking.fixedSpeeds = true;
  for (auto _ : state) {
    for (BreakableEntity* crate : stage.crates) {
      crate->Break(*stage.runner);
      crate->OnPhysicsUpdate();
      crate->Reset(0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBreakables);
}
BENCHMARK(Entities)->Name("Breakables/Entities")->Unit(benchmark::kMicrosecond);

void DirectBodies(benchmark::State& state) {
  Stage stage;
  PhysicsManager& manager = stage.harness.Level().GetPhysics().GetManager();
  PhysicsWorld& world = *stage.harness.Level().GetPhysics().GetWorld();
  CollisionDef prototype;
  prototype.Load(kiv::String("crate.xml"));
  const std::shared_ptr<CollisionDef> intact = prototype.ExtractByPrefix(kiv::String("Total_COL"));
  const std::shared_ptr<CollisionDef> fragments[2] = {prototype.ExtractByPrefix(kiv::String("Bone0")),
                                                      prototype.ExtractByPrefix(kiv::String("Bone1"))};
  const float identity[4] = {0, 0, 0, 1};
  const float speed[3] = {6, 8, 2.5f};
  // Each crate's intact body, as the crates have theirs.
  struct Bodies {
    PhysicsBody* body;
    PhysicsShape* shape;
  };
  const auto make = [&](const CollisionDef& definition, float x, std::uint16_t mask, float mass) {
    PhysicsShape* shape = manager.CreateShape(definition);
    PhysicsBody* body = manager.CreateRigidBody(shape);
    body->SetBodyType(PhysicsBody::kDynamic);
    body->SetCollisionFilter(8, mask);
    body->SetMass(mass);
    body->SetFriction(0.5f);
    // Away from the crates, so that no broadphase pair slows one side only.
    const float at[3] = {x, 1000, 0};
    body->SetTransform(at, identity);
    world.AddObject(body);
    return Bodies{body, shape};
  };
  const auto drop = [&](Bodies bodies) {
    world.RemoveObject(bodies.body);
    manager.DestroyRigidBody(bodies.body);
    manager.DestroyShape(bodies.shape);
  };
  std::vector<Bodies> intactBodies;
  for (int i = 0; i < kBreakables; ++i) intactBodies.push_back(make(*intact, 3.0f * i, 16, 2));
  for (auto _ : state) {
    for (int i = 0; i < kBreakables; ++i) {
      const float x = 3.0f * i;
      drop(intactBodies[static_cast<std::size_t>(i)]);
      Bodies pieces[2];
      for (int n = 0; n < 2; ++n) {
        pieces[n] = make(*fragments[n], x, 64, 1);
        pieces[n].body->SetLinearVelocity(speed);
        pieces[n].body->SetAwake(true);
      }
      for (Bodies& piece : pieces) drop(piece);
      intactBodies[static_cast<std::size_t>(i)] = make(*intact, x, 16, 2);
    }
  }
  for (Bodies& bodies : intactBodies) drop(bodies);
  state.SetItemsProcessed(state.iterations() * kBreakables);
}
BENCHMARK(DirectBodies)->Name("Breakables/DirectBodies")->Unit(benchmark::kMicrosecond);

}  // namespace
