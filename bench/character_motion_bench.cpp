// The main character's movement step on a course of 300 ground boxes, against Bullet's own ray
// test for the four rays that step casts.
//   CharacterMotion/MoveAndCollide  per step: the runner, standing on the course, runs 10 units per
//                                   second for a step of 16 ms (the arc velocity, the two forward
//                                   rays, the two snap-limited ground rays, the ground states, the
//                                   body written); the character made at the start of a level
//                                   loaded from writer-made records, its box ghost in the level's
//                                   physics world, the 300 boxes in that world beside it
//   CharacterMotion/RayTestOnly     per step: the same four rays (from the box's centre to its
//                                   front moved by the step at its top and 0.2 above its bottom, and
//                                   down under its back and front from its centre height to 0.1
//                                   below its feet) as btCollisionWorld::rayTest calls with Bullet's
//                                   closest-hit callback, group 16 and mask 64, on the same world
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/LevelRecords.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kBoxes = 300;
constexpr float kBoxLength = 2.0f;
constexpr float kSpeed = 10.0f;
constexpr float kDt = 0.016f;
// The run goes back to the course's start before it reaches the end.
constexpr float kStartX = 4.0f;
constexpr float kEndX = kBoxes * kBoxLength - 8.0f;

// A level with the runner (a box 2 long, 1 wide and 2 high on its origin) standing on the first of
// 300 ground boxes laid end to end.
class Course {
 public:
  Course() {
    dir_.Write("runnerbox.xml",
               "<def><shape type=\"box\" width=\"2\" length=\"1\" height=\"2\" position=\"0 0 1\"/></def>");
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
    level_.AddToLibrary("lMainCharacters",
                        level_test::Record("MainCharacterDef", "Vexil").Text("ShapeDef", "runnerbox.xml"));
    level_.Add(level_test::Record("GlobalParams", "settings").Float("Gravity", 9.8f));
    level_.Add(level_test::Record("MainCharacterDef", "MainCharacterDef").At(kStartX, 0, 0));
    ready_ = level_.Load(harness_) && MgrCharacterMain::Instance() && MgrCharacterMain::Instance()->character;
    if (!ready_) return;
    PhysicsManager& manager = harness_.Level().GetPhysics().GetManager();
    for (int i = 0; i < kBoxes; ++i) {
      BoxShapeDef shape;
      shape.width = kBoxLength;
      shape.length = 4.0f;
      shape.height = 1.0f;
      CollisionDef definition;
      definition.AddShape(shape);
      definition.materialId = 1;
      PhysicsBody* body = manager.CreateRigidBody(manager.CreateShape(definition));
      body->SetCollisionFilter(64, 93);
      const float centre[3] = {(static_cast<float>(i) + 0.5f) * kBoxLength, 0.0f, -0.5f};
      const float identity[4] = {0, 0, 0, 1};
      body->SetTransform(centre, identity);
      World().AddObject(body);
    }
    LevelFrameState::Instance().frameTimeS = kDt;
    Runner().PhysicsStep();  // the body joins the world and meets the ground
    ready_ = Runner().placedOnGround != 0;
  }
  ~Course() {
    harness_.DestroyLevel();
    kiv::StreamManager::Destroy();
  }

  bool Ready() const { return ready_; }
  Character& Runner() { return *MgrCharacterMain::Instance()->character; }
  PhysicsWorld& World() { return *harness_.Level().GetPhysics().GetWorld(); }

 private:
  testkit::TempDir dir_;
  CollisionDefCache definitions_;
  CharactersManager roster_;
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
  bool ready_ = false;
};

void BM_MoveAndCollide(benchmark::State& state) {
  Course course;
  if (!course.Ready()) {
    state.SkipWithError("the course was not made");
    return;
  }
  Character& runner = course.Runner();
  float rotation[4];
  runner.GetBaseRotation(rotation);
  float position[3];
  runner.GetBodyPosition(position);
  for (auto _ : state) {
    runner.velocity[0] = kSpeed;
    runner.velocity[2] = -runner.groundPush / kDt;
    runner.MoveAndCollide(position, rotation, kDt);
    if (position[0] > kEndX) position[0] = kStartX;
  }
  benchmark::DoNotOptimize(position[2]);
  if (runner.onGround != 1) state.SkipWithError("the runner left the ground");
  state.SetItemsProcessed(state.iterations());
}

void BM_RayTestOnly(benchmark::State& state) {
  Course course;
  if (!course.Ready()) {
    state.SkipWithError("the course was not made");
    return;
  }
  btDiscreteDynamicsWorld* world = course.World().GetDynamicsWorld();
  const float step = kSpeed * kDt;
  float x = kStartX;
  int hits = 0;
  auto cast = [&](const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_collisionFilterGroup = 16;
    callback.m_collisionFilterMask = 64;
    world->rayTest(from, to, callback);
    if (callback.hasHit()) ++hits;
  };
  for (auto _ : state) {
    cast(btVector3(x, 0, 2), btVector3(x + 1 + step, 0, 2));
    cast(btVector3(x, 0, 0.2f), btVector3(x + 1 + step, 0, 0.2f));
    x += step;
    cast(btVector3(x - 0.7f, 0, 1), btVector3(x - 0.7f, 0, -0.1f));
    cast(btVector3(x + 0.7f, 0, 1), btVector3(x + 0.7f, 0, -0.1f));
    if (x > kEndX) x = kStartX;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_MoveAndCollide)->Name("CharacterMotion/MoveAndCollide");
BENCHMARK(BM_RayTestOnly)->Name("CharacterMotion/RayTestOnly");
