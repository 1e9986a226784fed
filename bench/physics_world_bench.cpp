// The physics world's step: 500 dynamic spheres dropped in a 10 x 10 x 5 block onto a ground mesh
// of 3 200 triangles, stepped 600 times at 1/60 s through PhysicsWorld (with a group and mask
// collision filter, as a level installs one), against the same scene in a plain
// btDiscreteDynamicsWorld of the same configuration (the same pools, broadphase, solver, gravity,
// ghost-pair callback and mesh shape with its triangle-info map). Building the scene is not timed.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <memory>
#include <vector>

#include "Physics/PhysicsManager.h"

namespace {

constexpr int kGrid = 40;           // quads per side of the ground
constexpr float kGroundSize = 100;  // metres per side
constexpr int kBodies = 500;
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<MeshShapeDef> GroundMesh() {
  auto mesh = std::make_unique<MeshShapeDef>();
  for (int z = 0; z <= kGrid; ++z) {
    for (int x = 0; x <= kGrid; ++x) {
      const float fx = -kGroundSize / 2 + kGroundSize * x / kGrid;
      const float fz = -kGroundSize / 2 + kGroundSize * z / kGrid;
      mesh->vertices.push_back({fx, 0.05f * ((x + z) % 3), fz});  // gently uneven
    }
  }
  for (int z = 0; z < kGrid; ++z) {
    for (int x = 0; x < kGrid; ++x) {
      const int a = z * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
      for (int i : {a, c, b, b, c, d}) mesh->indices.push_back(i);
    }
  }
  return mesh;
}

btVector3 BodyPosition(int i) {
  const int x = i % 10, z = (i / 10) % 10, y = i / 100;
  return btVector3(-7.0f + 1.5f * x + 0.1f * y, 2.0f + 1.5f * y, -7.0f + 1.5f * z);
}

class GroupMask : public CollisionFilter {
 public:
  bool ShouldCollide(PhysicsObject* a, PhysicsObject* b) override {
    return (a->GetCollisionGroup() & b->GetCollisionMask()) != 0 &&
           (a->GetCollisionMask() & b->GetCollisionGroup()) != 0;
  }
  bool NeedsCollision(PhysicsObject*, PhysicsObject*) override { return true; }
};

void PhysicsWorldStep(benchmark::State& state) {
  const auto ground = GroundMesh();
  SphereShapeDef sphere;
  sphere.radius = 0.5f;
  for (auto _ : state) {
    state.PauseTiming();
    auto manager = std::make_unique<PhysicsManager>();
    PhysicsWorld* world = manager->GetWorld();
    GroupMask filter;
    world->SetCollisionFilter(&filter);
    CollisionDef groundDef;
    groundDef.AddShape(*ground);
    PhysicsBody* floor = manager->CreateRigidBody(manager->CreateShape(groundDef));
    floor->SetBodyType(PhysicsBody::kStatic);
    world->AddObject(floor);
    CollisionDef ballDef;
    ballDef.AddShape(sphere);
    PhysicsShape* ball = manager->CreateShape(ballDef);
    const float identity[4] = {0, 0, 0, 1};
    for (int i = 0; i < kBodies; ++i) {
      PhysicsBody* body = manager->CreateRigidBody(ball);
      body->SetBodyType(PhysicsBody::kDynamic);
      body->SetMass(1);
      const btVector3 at = BodyPosition(i);
      const float position[3] = {at.x(), at.y(), at.z()};
      body->SetTransform(position, identity);
      world->AddObject(body);
    }
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) world->Step(kDt);
    state.PauseTiming();
    world->SetCollisionFilter(nullptr);
    manager->DestroyAll();
    manager->DestroyWorld();
    manager.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(PhysicsWorldStep)->Unit(benchmark::kMillisecond);

void PlainBulletStep(benchmark::State& state) {
  const auto groundMesh = GroundMesh();
  MeshShapeDef& ground = *groundMesh;
  for (auto _ : state) {
    state.PauseTiming();
    btDefaultCollisionConstructionInfo construction;
    construction.m_defaultMaxPersistentManifoldPoolSize = 4096;
    construction.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    construction.m_customCollisionAlgorithmMaxElementSize = 0;
    construction.m_useEpaPenetrationAlgorithm = true;
    auto configuration = std::make_unique<btDefaultCollisionConfiguration>(construction);
    auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                           configuration.get());
    world->setGravity(btVector3(0, -9.8f, 0));
    btGhostPairCallback ghosts;
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(&ghosts);

    btTriangleIndexVertexArray mesh(static_cast<int>(ground.indices.size() / 3), ground.indices.data(), 12,
                                    static_cast<int>(ground.vertices.size()),
                                    reinterpret_cast<btScalar*>(ground.vertices.data()), 12);
    btBvhTriangleMeshShape groundShape(&mesh, true, true);
    btTriangleInfoMap info;
    btGenerateInternalEdgeInfo(&groundShape, &info);
    btDefaultMotionState groundMotion;
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, &groundMotion, &groundShape));
    world->addRigidBody(&floor);

    btSphereShape ball(0.5f);
    btVector3 inertia;
    ball.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
      motions.push_back(
          std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), BodyPosition(i))));
      bodies.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(1, motions.back().get(), &ball, inertia)));
      world->addRigidBody(bodies.back().get());
    }
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) world->stepSimulation(kDt, 16, 1.0f / 60.0f);
    state.PauseTiming();
    for (auto& body : bodies) world->removeRigidBody(body.get());
    world->removeRigidBody(&floor);
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(PlainBulletStep)->Unit(benchmark::kMillisecond);

}  // namespace
