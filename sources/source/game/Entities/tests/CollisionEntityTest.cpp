// Collision entities on a loaded level with the real Bullet world: shapes from the scale, a named
// definition or a collision mesh (with its ground materials overridden), materials and body groups,
// dynamic bodies the entity follows, the velocities of a special collision, respawn points, and the
// physics-material records the level lists.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CollisionEntity.h"
#include "Entities/PhysicsMaterialDef.h"
#include "Entities/RespawnPoint.h"
#include "Entities/Triggers/TriggerBase.h"
#include "PhysicsRecords.h"
#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsShape.h"
#include "stream/StreamManager.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/TempDir.h"
#include "thread/Job.h"

namespace physics_test {
namespace {

// Fixture for collisions on a loaded level. It mounts a temporary directory as the stream
// manager's source, so a test writes its shape and mesh files with File, adds its records with
// Add, and then calls Load, which builds the bodies. Googletest constructs a new fixture for each
// test, so no test sees the files, definitions or meshes of another.
class CollisionTest : public PhysicsLevel {
 protected:
  // The manager is a process-wide singleton. Destroying it first drops whatever an earlier test
  // mounted, so names resolve against this test's directory.
  CollisionTest() {
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
  }
  // A destructor's body runs before the members are destroyed, so the manager and its mount are
  // gone by the time dir_ goes.
  ~CollisionTest() override { kiv::StreamManager::Destroy(); }
  // The refresh follows each write because the directory was mounted while still empty. Call this
  // before Load when a record names the file.
  void File(const std::string& name, const std::string& content) {
    dir_.Write(name, content);
    kiv::StreamManager::Instance().RefreshAll();
  }
  // Sets the scale alone; position and rotation keep the Placement defaults.
  static Placement Scaled(float x, float y, float z) {
    Placement placement;
    placement.scale[0] = x;
    placement.scale[1] = y;
    placement.scale[2] = z;
    return placement;
  }
  // The default of 16667 microseconds is one frame at 60 Hz, so Frames(30) is about half a second.
  void Frames(int count, std::uint32_t us = 16667) {
    for (int i = 0; i < count; ++i) harness_.Frame(us);
  }

  testkit::TempDir dir_;
  // The cache and the loader belong to the fixture, so the counts that tests read from them cover
  // this test's loading alone.
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
};

TEST_F(CollisionTest, ABoxTakesItsFullSizeFromTheScaleAndItsGroupFromTheMaterial) {
  struct Case {
    const char* material;
    std::uint32_t id;
    std::uint16_t group;
  };
  // The name is matched without regard to case, as the three spellings of the wall show. Ids 1, 2
  // and 4 go to group 64, and ids 0, 3 and 5 to group 1.
  const Case cases[] = {{"coll_wall", 2, 64},       {"COLL_WALL", 2, 64},     {"Coll_Wall", 2, 64},
                        {"coll_ground", 1, 64},     {"coll_platform", 4, 64}, {"coll_breakable", 5, 1},
                        {"coll_unspecified", 0, 1}, {"coll_character", 3, 1}};
  // The index makes each name unique (c0 to c7), so the loop after Load can find the entity of
  // each row again.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    Add("Collision", "c" + std::to_string(i),
        Values().Text("CollisionShape", "Box").Text("CollisionMaterial", cases[i].material), Scaled(4, 1, 10));
  ASSERT_TRUE(Load()) << LogText();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].material);
    CollisionEntity* entity = harness_.Find<CollisionEntity>(("c" + std::to_string(i)).c_str());
    ASSERT_NE(entity, nullptr);
    PhysicsBody* body = entity->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(entity->GetMaterial(), cases[i].id);
    EXPECT_EQ(body->GetCollisionGroup(), cases[i].group);
    // The mask does not depend on the material. 93 is 64 + 16 + 8 + 4 + 1, so it contains both
    // groups of the table.
    EXPECT_EQ(body->GetCollisionMask(), 93);
    // The cast matters: the body keeps an Entity pointer, and the address of a base part can
    // differ from that of the whole object.
    EXPECT_EQ(body->GetUserData(), static_cast<Entity*>(entity));
    EXPECT_EQ(body->GetShape()->GetDefinition().materialId, cases[i].id);
    const btCollisionShape* shape = body->GetShape()->GetCollisionShape();
    ASSERT_EQ(shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    // Bullet stores a box's half extents with the collision margin taken off, and this accessor
    // adds it back. The scale (4, 1, 10) is the full size, so the halves are 2, 0.5 and 5.
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 2.0f);
    EXPECT_FLOAT_EQ(half.y(), 0.5f);
    EXPECT_FLOAT_EQ(half.z(), 5.0f);
    EXPECT_FLOAT_EQ(entity->GetLocalBounds().max[2], 5.0f);
  }
}

// Both pairs of calls, Activate with Deactivate and SetActive on with off, move the body in and
// out of the world. Loading alone does not insert it, and leaving the world clears the body's
// world pointer but keeps the body.
TEST_F(CollisionTest, TheBodyIsInTheWorldExactlyWhileTheUpdateIsOn) {
  Add("Collision", "wall", Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_wall"));
  ASSERT_TRUE(Load());
  CollisionEntity* wall = harness_.Find<CollisionEntity>("wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->IsInWorld());
  EXPECT_TRUE(wall->Activate());
  EXPECT_TRUE(wall->IsInWorld());
  EXPECT_EQ(wall->GetBody()->GetWorld(), &World());
  wall->SetActive(false, false);
  EXPECT_FALSE(wall->IsInWorld());
  wall->SetActive(true, false);
  EXPECT_TRUE(wall->IsInWorld());
  EXPECT_TRUE(wall->Deactivate());
  EXPECT_FALSE(wall->IsInWorld());
  EXPECT_EQ(wall->GetBody()->GetWorld(), nullptr);
}

// One record fails on its shape name, one on its material name and one on a definition that cannot
// be found. None of them makes Load fail: the entity still exists, and code that uses it has to
// expect a null body.
TEST_F(CollisionTest, WrongShapesAndMaterialsLeaveTheEntityWithoutABody) {
  Add("Collision", "shapeless", Values().Text("CollisionShape", "Sphere").Text("CollisionMaterial", "coll_wall"));
  Add("Collision", "unknown", Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_lava"));
  Add("Collision", "missing",
      Values()
          .Text("CollisionShape", "ShapeDef")
          .Text("ShapeDef", "nowhere.xml")
          .Text("CollisionMaterial", "coll_wall"));
  ASSERT_TRUE(Load());
  const std::string log = LogText();
  EXPECT_NE(log.find("[CollisionEntity] Wrong 'CollisionShape' parameter -'Sphere'. Entity name - 'shapeless'"),
            std::string::npos);
  EXPECT_NE(log.find("[CollisionEntity] Wrong 'CollisionMaterial' parameter -'coll_lava'. Entity name - 'unknown'"),
            std::string::npos);
  for (const char* name : {"shapeless", "unknown", "missing"}) {
    SCOPED_TRACE(name);
    CollisionEntity* entity = harness_.Find<CollisionEntity>(name);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetBody(), nullptr);
    // Nothing physical happens to it.
    entity->Activate();
    // Moving and updating the entity must work with no body behind it, since the level treats it
    // like any other collision entity.
    const float position[3] = {1, 2, 3};
    entity->SetPosition(position);
    entity->UpdateFromBody();
    entity->Deactivate();
    EXPECT_FALSE(entity->IsDynamic());
  }
  // Counted over the whole manager, so a body created before the failure was noticed and then left
  // behind would show here.
  EXPECT_EQ(Manager().BodyCount(), 0u);
}

// The definition's own material id, 9, gives way to the entity's, coll_platform with id 4, and the
// group follows the new id. The cache ends up empty, so the changed definition is not handed to
// another entity that names the same file.
TEST_F(CollisionTest, ANamedDefinitionTakesTheEntitysMaterialAndLeavesTheCache) {
  File("crate.xml", "<def materialId=\"9\"><shape type=\"box\" width=\"2\" length=\"2\" height=\"2\"/></def>");
  Add("Collision", "crate",
      Values()
          .Text("CollisionShape", "ShapeDef")
          .Text("ShapeDef", "crate.xml")
          .Text("CollisionMaterial", "coll_platform"));
  ASSERT_TRUE(Load()) << LogText();
  CollisionEntity* crate = harness_.Find<CollisionEntity>("crate");
  ASSERT_NE(crate->GetBody(), nullptr) << LogText();
  EXPECT_EQ(crate->GetBody()->GetShape()->GetDefinition().materialId, 4u);
  EXPECT_EQ(crate->GetBody()->GetCollisionGroup(), 64);
  EXPECT_EQ(definitions_.Size(), 0u);
}

// The ground materials of a mesh (with their flare variants) take the entity's material, the others
// stay; the loader forgets the changed mesh, so the next load reads the file as it is.
TEST_F(CollisionTest, AMeshOverridesItsGroundMaterialsAndALaterLoadReadsTheFileAfresh) {
  testkit::CollisionMeshSpec mesh;
  mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 1}};
  mesh.materials = {{"coll_ground", 1}, {"coll_ground_flare", 257}, {"coll_wall", 2}};
  // Each triangle is three vertex indices followed by an index into the materials above, so every
  // one of the three materials is used once.
  mesh.triangles = {{0, 1, 2, 0}, {1, 3, 2, 1}, {0, 3, 1, 2}};
  File("floor.col", testkit::WriteCollisionMesh(mesh));
  Add("Collision", "floor",
      Values()
          .Text("CollisionShape", "Mesh")
          .Text("MeshModel", "floor.col")
          .Text("CollisionMaterial", "coll_platform")
          .Bool("OverrideGroundMaterials", true),
      Scaled(2, 2, 2));
  Add("Collision", "plain",
      Values().Text("CollisionShape", "Mesh").Text("MeshModel", "floor.col").Text("CollisionMaterial", "coll_ground"));
  ASSERT_TRUE(Load()) << LogText();
  CollisionEntity* floor = harness_.Find<CollisionEntity>("floor");
  ASSERT_NE(floor->GetBody(), nullptr) << LogText();
  const CollisionDef& definition = floor->GetBody()->GetShape()->GetDefinition();
  ASSERT_EQ(definition.shapes.size(), 1u);
  const auto& shape = static_cast<const MeshShapeDef&>(*definition.shapes[0]);
  // The ground id 1 and its flare variant 257 both become plain 4; the variant does not turn into
  // 260, the platform's flare id. The wall's 2 is no ground material and stays.
  EXPECT_EQ(shape.materialIds, (std::vector<std::uint32_t>{4, 4, 2}));
  EXPECT_EQ(shape.scale[0], 2.0f);
  EXPECT_EQ(definition.materialId, 4u);
  // A mesh body keeps the manager's defaults: reported dynamic, without mass.
  EXPECT_TRUE(floor->IsDynamic());
  EXPECT_EQ(floor->GetBody()->GetMass(), 0.0f);

  CollisionEntity* plain = harness_.Find<CollisionEntity>("plain");
  ASSERT_NE(plain->GetBody(), nullptr);
  // This entity uses the same mesh without the override and gets the ids as written, so the change
  // made for the first entity did not leak through a shared mesh.
  const auto& plainShape = static_cast<const MeshShapeDef&>(*plain->GetBody()->GetShape()->GetDefinition().shapes[0]);
  EXPECT_EQ(plainShape.materialIds, (std::vector<std::uint32_t>{1, 257, 2}));
  // A third load, made directly, shows that the names are unchanged too. It has to be paired with
  // Release; the count of zero afterwards also means that the two entities, whose bodies still
  // exist, hold no mesh from the loader.
  CollisionMesh* again = meshes_.Load(kiv::String("floor.col"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->materialNames[1], kiv::String("coll_ground_flare"));
  meshes_.Release(again);
  EXPECT_EQ(meshes_.OutstandingCount(), 0u);
}

// A flare id is the base id plus 256: 257 is 256 + 1 and 260 is 256 + 4. An id without a name
// gives the invalid name, as 5 and 77 do, whereas 261, which is 256 + 5, gives the bare suffix.
TEST_F(CollisionTest, MaterialNamesOfIds) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "coll_unspecified"}, {1, "coll_ground"},           {257, "coll_ground_flare"},
      {4, "coll_platform"},    {260, "coll_platform_flare"}, {5, "coll_invalid_material"},
      {261, "_flare"},         {77, "coll_invalid_material"}};
  for (const auto& [id, name] : cases) EXPECT_EQ(std::string(CollisionEntity::MaterialName(id).CStr()), name) << id;
}

TEST_F(CollisionTest, ADynamicBoxFallsAndItsEntityFollowsWhileAKinematicOneStays) {
  Placement high = Scaled(1, 1, 1);
  high.position[2] = 10.0f;
  Add("Collision", "falling",
      Values()
          .Text("CollisionShape", "Box")
          .Text("CollisionMaterial", "coll_unspecified")
          .Bool("IsDynamic", true)
          .Float("Mass", 2.0f)
          .Float("Friction", 0.5f),
      high);
  Add("Collision", "held",
      Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_unspecified").Bool("IsDynamic", false),
      high);
  ASSERT_TRUE(Load());
  CollisionEntity* falling = harness_.Find<CollisionEntity>("falling");
  CollisionEntity* held = harness_.Find<CollisionEntity>("held");
  ASSERT_TRUE(falling->IsDynamic());
  EXPECT_FLOAT_EQ(falling->GetBody()->GetMass(), 2.0f);
  EXPECT_FLOAT_EQ(falling->GetBody()->GetFriction(), 0.5f);
  EXPECT_FALSE(held->IsDynamic());
  EXPECT_EQ(held->GetBody()->GetBodyType(), PhysicsBody::kKinematic);
  falling->Activate();
  held->Activate();
  // Only the dynamic one is stepped by the level.
  EXPECT_TRUE(falling->IsPhysicsEnabled());
  EXPECT_FALSE(held->IsPhysicsEnabled());

  // One frame more than the 30 that make half a second, because the entity shows a step's result
  // one update later.
  Frames(31);
  // About half a second of free fall: 10 - 9.8 / 2 x 0.25 = 8.775 (the last step shows in the next
  // update).
  const float z = falling->GetPosition()[2];
  // The band leaves room for the integrator. Stepping velocity first and position second, 30 steps
  // of 1/60 s drop 9.8 / 3600 x 465 = 1.27, which ends at 8.73 and not at the exact 8.775.
  EXPECT_LT(z, 9.0f);
  EXPECT_GT(z, 8.5f);
  EXPECT_FLOAT_EQ(held->GetPosition()[2], 10.0f);
  float bodyPosition[3];
  held->GetBody()->GetPosition(bodyPosition);
  EXPECT_FLOAT_EQ(bodyPosition[2], 10.0f);

  // The kinematic one moves with its entity.
  const float moved[3] = {3, 0, 10};
  // No frame runs between this call and the read below, so SetPosition itself must carry the new
  // position over to the body.
  held->SetPosition(moved);
  held->GetBody()->GetPosition(bodyPosition);
  EXPECT_FLOAT_EQ(bodyPosition[0], 3.0f);
}

// UpdateFromBody derives the velocity from the distance between the entity's position and
// lastPosition, divided by the frame time, and then stores the position for the next call. The
// test calls it by hand first, and at the end lets the level do so.
TEST_F(CollisionTest, ASpecialCollisionGivesTheBodyTheVelocityOfItsEntitysMovement) {
  Add("SpecialCollision", "lift", Values().Int("CollisionShape", 0).Text("CollisionMaterial", "coll_platform"),
      Scaled(2, 2, 1));
  ASSERT_TRUE(Load()) << LogText();
  auto* lift = harness_.Find<SpecialCollisionEntity>("lift");
  ASSERT_NE(lift, nullptr);
  ASSERT_NE(lift->GetBody(), nullptr);
  // Its text step refuses the number; creation builds the body.
  EXPECT_NE(LogText().find("Wrong 'CollisionShape' parameter -''. Entity name - 'lift'"), std::string::npos);
  // The same material gives an ordinary collision group 64 and mask 93; a special collision has a
  // group and mask of its own.
  EXPECT_EQ(lift->GetBody()->GetCollisionGroup(), 1);
  EXPECT_EQ(lift->GetBody()->GetCollisionMask(), 12);

  // No harness frame runs here, so the frame time is set by hand. One unit in 50 ms is 1 / 0.05 =
  // 20 units per second.
  harness_.FrameState().frameTimeMs = 50;
  const float position[3] = {1, 0, 0};
  lift->SetPosition(position);
  lift->UpdateFromBody();
  float velocity[3];
  lift->GetBody()->GetLinearVelocity(velocity);
  EXPECT_FLOAT_EQ(velocity[0], 20.0f);
  EXPECT_FLOAT_EQ(velocity[1], 0.0f);
  EXPECT_EQ(lift->lastPosition[0], 1.0f);

  // A frame of no time sets nothing but still remembers where the entity is.
  harness_.FrameState().frameTimeMs = 0;
  // The body keeps its earlier 20, as there is no time to divide by. Were the position not
  // remembered, this jump of 4 units would count in the next timed frame as 4 / 0.05 = 80.
  const float further[3] = {5, 0, 0};
  lift->SetPosition(further);
  lift->UpdateFromBody();
  lift->GetBody()->GetLinearVelocity(velocity);
  EXPECT_FLOAT_EQ(velocity[0], 20.0f);
  EXPECT_EQ(lift->lastPosition[0], 5.0f);

  // A quarter turn about z in 0.05 s: pi / 2 / 0.05 about z.
  const float quarter[4] = {0, 0, 0.70710677f, 0.70710677f};
  harness_.FrameState().frameTimeMs = 50;
  lift->SetRotation(quarter);
  lift->UpdateFromBody();
  float angular[3];
  lift->GetBody()->GetAngularVelocity(angular);
  EXPECT_NEAR(angular[2], 3.14159265f / 2 / 0.05f, 1e-2);
  EXPECT_NEAR(angular[0], 0.0f, 1e-5);

  // The level updates it once it is active, kinematic body or not.
  lift->Activate();
  EXPECT_EQ(lift->GetBody()->GetBodyType(), PhysicsBody::kKinematic);
  const float back[3] = {5.5f, 0, 0};
  lift->SetPosition(back);
  // The test does not call UpdateFromBody this time, so lastPosition can reach 5.5 only if the
  // level does.
  harness_.Frame(100000);
  EXPECT_EQ(lift->lastPosition[0], 5.5f);
}

TEST_F(CollisionTest, ACollisionNamesItsRespawnPointWhileThePointLives) {
  Add("RespawnPoint", "restart", Values());
  Add("Collision", "ledge",
      Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_ground").Path("RespawnPoint", "restart"));
  // The path leads to an entity that exists but is a collision, not a respawn point. The reference
  // then stays null and the load still succeeds.
  Add("Collision", "wrongly",
      Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_ground").Path("RespawnPoint", "ledge"));
  ASSERT_TRUE(Load());
  RespawnPoint* point = harness_.Find<RespawnPoint>("restart");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(harness_.Find<CollisionEntity>("ledge")->GetRespawnPoint(), point);
  EXPECT_EQ(harness_.Find<CollisionEntity>("wrongly")->GetRespawnPoint(), nullptr);
}

// In the particle keys, the number after V picks the list and the one after E the entry in it, so
// TyreParticleV1E0 and V1E1 fill tyreParticles[1] in that order. Material 1 takes each key into
// the list of its own name; the record with material 2 is routed differently.
TEST_F(CollisionTest, PhysicsMaterialsRouteTheirParticlesByMaterialAndScaleTheirPercentages) {
  Add("PhysicsMaterialDef", "road",
      Values()
          .Int("CollisionMaterial", 1)
          .Float("SpeedMax0", 80)
          .Float("SpeedMax1", 90)
          .Float("SpeedMax2", 100)
          .Text("TyreParticleV1E0", "dust")
          .Text("TyreParticleV1E1", "smoke")
          .Text("DriftParticleV0E0", "sparks")
          .Text("ChassisGroundParticleV2E1", "scrape")
          .Text("BurnoutParticleE0", "burn")
          .Float("SpeedMaxBurnout", 50)
          .Float("VibrationStrengthPrct", 25)
          .Floats("TireMarksColor", {0.1f, 0.2f, 0.3f})
          .Float("DirtPerSecond", 10));
  Add("PhysicsMaterialDef", "wall",
      Values()
          .Int("CollisionMaterial", 2)
          .Text("TyreParticleV1E0", "dust")
          .Text("DriftParticleV0E0", "sparks")
          .Text("BurnoutParticleE0", "burn")
          .Float("SpeedMaxBurnout", 50)
          .Text("TyreParticleV0E1", ""));
  ASSERT_TRUE(Load());
  auto* road = harness_.Find<PhysicsMaterialDef>("road");
  auto* wall = harness_.Find<PhysicsMaterialDef>("wall");
  ASSERT_NE(road, nullptr);
  ASSERT_NE(wall, nullptr);

  // These compare floats exactly, so the scaling has to round to the same values as the literals,
  // as 80.0f / 100 does for 0.8f.
  EXPECT_EQ(road->speedThresholds, (std::vector<float>{0.8f, 0.9f, 1.0f}));
  EXPECT_EQ(road->tyreParticles[1], (PhysicsMaterialDef::ParticleList{kiv::String("dust"), kiv::String("smoke")}));
  EXPECT_EQ(road->driftParticles[0], PhysicsMaterialDef::ParticleList{kiv::String("sparks")});
  EXPECT_EQ(road->chassisGroundParticles[2], PhysicsMaterialDef::ParticleList{kiv::String("scrape")});
  EXPECT_EQ(road->burnoutParticles, PhysicsMaterialDef::ParticleList{kiv::String("burn")});
  EXPECT_FLOAT_EQ(road->burnoutMaxSpeed, 0.5f);
  EXPECT_FLOAT_EQ(road->vibrationStrength, 0.25f);
  // The colour is taken as given; only the percentages are divided by 100, such as the dirt rate
  // of 10 that becomes 0.1.
  EXPECT_FLOAT_EQ(road->tyreMarkColour[2], 0.3f);
  EXPECT_FLOAT_EQ(road->dirtPerSecond, 0.1f);

  // Another material: the tyre keys fill the chassis-ground lists, the ground-only keys are not read.
  EXPECT_EQ(wall->chassisGroundParticles[1], PhysicsMaterialDef::ParticleList{kiv::String("dust")});
  EXPECT_TRUE(wall->chassisGroundParticles[0].empty());
  EXPECT_TRUE(wall->tyreParticles[1].empty());
  EXPECT_TRUE(wall->driftParticles[0].empty());
  EXPECT_TRUE(wall->burnoutParticles.empty());
  // The record does give a burnout speed of 50, so the zero shows that the key was passed over for
  // this material.
  EXPECT_EQ(wall->burnoutMaxSpeed, 0.0f);
  EXPECT_EQ(wall->speedThresholds, (std::vector<float>{0.0f, 0.0f, 0.0f}));

  // The level lists each once, however often its record is read.
  EXPECT_EQ(Level().PhysicsMaterials(), (std::vector<Entity*>{road, wall}));
  // Reads the record a second time. The level's list must not gain a duplicate, and the thresholds
  // must be replaced and not appended, or there would be six of them.
  road->SyncTransformFromNode();
  EXPECT_EQ(Level().PhysicsMaterials().size(), 2u);
  EXPECT_EQ(road->speedThresholds.size(), 3u);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// While an asynchronous step runs on the job system's worker, the world's set of objects does not
// change: a collision entity switched off, and a collision entity or a trigger destroyed, first
// wait for the step to finish.
TEST_F(CollisionTest, ChangesDuringAnAsynchronousStepWaitForItsEnd) {
  kiv::thread::JobManager jobs;
  jobs.CreateWorkers();
  // Set ahead of Load, and the assertion after it confirms that the level took the setting up.
  harness_.FrameState().physicsThreads = true;
  Add("Collision", "wall", Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_wall"));
  Add("Collision", "crate", Values().Text("CollisionShape", "Box").Text("CollisionMaterial", "coll_wall"));
  Add("trigger", "gate", Values().Text("Shape", "box").Text("TriggerClients", "MainCharacter"));
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Level().IsAsyncPhysics());
  // Makes each step last at least 30 ms and counts it only after the sleep. A count that has
  // already risen when a call returns therefore proves that the call waited for the step.
  struct SlowStep : PhysicsListener {
    void PostStep(PhysicsWorld*, float) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      steps.fetch_add(1);
    }
    // Atomic because the worker increments it while the test's thread reads it.
    std::atomic<int> steps{0};
  } slow;
  World().AddListener(&slow, nullptr);
  CollisionEntity* wall = harness_.Find<CollisionEntity>("wall");
  // Live copies through the factory's prototype kinds (the test owns them).
  auto* crate =
      kiv::Cast<CollisionEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<CollisionEntity>("crate")));
  auto* gate = kiv::Cast<TriggerBase>(GameEntityFactory::CreateFromTemplate(harness_.Find<TriggerBase>("gate")));
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(crate->GetBody(), nullptr);
  ASSERT_NE(gate->GetGhost(), nullptr);
  wall->Activate();
  crate->Activate();
  gate->Activate();

  Frames(1);
  // Without a step still in progress, the count below could be right although Deactivate never
  // waited.
  ASSERT_TRUE(Level().IsPhysicsStepRunning());
  wall->Deactivate();
  EXPECT_EQ(slow.steps.load(), 1);
  EXPECT_FALSE(wall->IsInWorld());

  Frames(1);
  crate->Destroy();
  EXPECT_EQ(slow.steps.load(), 2);

  Frames(1);
  // Taken before the trigger is destroyed, so that the drop by one is due to its ghost alone.
  const std::size_t ghosts = Manager().GhostCount();
  gate->Destroy();
  EXPECT_EQ(slow.steps.load(), 3);
  EXPECT_EQ(Manager().GhostCount(), ghosts - 1);

  Frames(1);
  // The world holds a pointer to a local object, so the listener has to be removed before the test
  // body ends.
  World().RemoveListener(&slow, nullptr);
  // The harness is a fixture member and would outlive the local job manager. Destroying the level
  // here ends it while the workers its steps run on still exist.
  harness_.DestroyLevel();
}

}  // namespace
}  // namespace physics_test
