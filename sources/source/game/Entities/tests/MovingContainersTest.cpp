// Workshops and moving containers on loaded levels: the workshop's components and their errors, the
// pooled counts, the directional container's velocity (scaled by the run speed of the chunk being
// built, 1 in a plain scene) and its start, the folder-disabled prototype, the bouncing container's
// arcs, ground contacts and caps, and the sweep boxes that the runner's contact query reads (an
// enemy carried by a container among them). Gravity is (0, 0, -10); frames are 10 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Entities/BaseMovingEntity.h"
#include "Entities/BouncingContainer.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/DirectionalMovingContainer.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/RespawnPoint.h"
#include "Entities/Workshop.h"
#include "mirel/Project.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "Physics/PhysicsWorld.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/RoleFakes.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;
constexpr std::uint32_t kFrameUs = 10000;  // 0.01 s

class MovingContainersTest : public testing::Test {
 protected:
  ~MovingContainersTest() override { GameEntityFactory::DestroyAllPools(); }

  bool Load() {
    if (!level_.Load(harness_)) return false;
    const float gravity[3] = {0, 0, -10};
    harness_.Level().GetPhysics().GetWorld()->SetGravity(gravity);
    return true;
  }
  template <class T>
  T* Get(const char* name) {
    return harness_.Find<T>(name);
  }
  // An entity of the scene or the library by its path.
  template <class T>
  T* Lookup(const char* text) {
    mirel::Path path;
    path.Parse(text, static_cast<std::uint32_t>(std::string(text).size()));
    return kiv::Cast<T>(harness_.Project().FindEntity(path));
  }
  // A bouncing container at (x, 0, z) carrying the library's marker (box +-0.25).
  static Record Bouncing(const std::string& name, float x, float z) {
    return Record("BouncingContainer", name).Path("Entity", "spot").At(x, 0, z);
  }
  void AddSpot() { level_.AddToLibrary("lObjects", Record("RespawnPoint", "spot")); }
  static std::vector<GameEntity*> Children(CompoundEntity& compound) {
    std::vector<GameEntity*> out;
    compound.ForEachChild([&out](GameEntity* child) { out.push_back(child); });
    return out;
  }

  testkit::LogCapture log_;
  EntityTemplate enemyTemplate_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(MovingContainersTest, AWorkshopPlacesItsResolvableComponentsAndLogsTheOthers) {
  AddSpot();
  level_.Add(Record("Workshop", "shop")
                 .At(10, 0, 0)
                 .Entities("Components",
                           {Record("Component").Path("Entity", ""), Record("Component").Path("Entity", "missing"),
                            Record("Component").Path("Entity", "spot").At(1, 2, 3).Scaled(2, 2, 2)}));
  ASSERT_TRUE(Load());
  auto* shop = Get<Workshop>("shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->IsPoolable());
  const std::vector<GameEntity*> children = Children(*shop);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(kiv::IsKindOf<RespawnPoint>(children[0]));
  EXPECT_EQ(std::vector<float>(children[0]->GetPosition(), children[0]->GetPosition() + 3),
            (std::vector<float>{11, 2, 3}));
  EXPECT_EQ(children[0]->GetScale()[0], 2.0f);
  EXPECT_EQ(log_.Count("[Workshop] Reference to entity is empty. Grid node - 'shop'"), 1u);
  EXPECT_EQ(log_.Count("[Workshop] Can't find entity by path - 'missing'. Grid node - 'shop'"), 1u);
  EXPECT_EQ(log_.Count("[Workshop]"), 2u);
}

TEST_F(MovingContainersTest, CountingAWorkshopCountsPooledEntitiesAndMovingContainersThemselves) {
  AddSpot();
  level_.AddToLibrary("lObjects", Record("DirectionalMovingContainer", "mover").Path("Entity", "spot"));
  level_.AddToLibrary("lObjects", Record("Workshop", "shop")
                                      .Entities("Components", {
                                                                  Record("Component").Path("Entity", "spot"),
                                                                  Record("Component").Path("Entity", "mover"),
                                                                  Record("Component").Path("Entity", "spot"),
                                                                  Record("Component").Path("Entity", ""),
                                                              }));
  level_.AddToLibrary("lObjects", Record("Workshop", "outer")
                                      .Entities("Components", {
                                                                  Record("Component").Path("Entity", "shop"),
                                                              }));
  ASSERT_TRUE(Load());
  auto* spot = Lookup<GameEntity>("spot");
  auto* mover = Lookup<GameEntity>("mover");
  auto* outer = Lookup<Workshop>("outer");
  ASSERT_TRUE(spot && mover && outer);
  // A workshop is not pooled: the one inside is counted through.
  PooledCounts counts;
  outer->CountPooledEntities(counts);
  EXPECT_EQ(counts, (PooledCounts{{spot, 2}, {mover, 1}}));
  // Counting logs nothing.
  EXPECT_EQ(log_.Count("[Workshop] Reference to entity is empty"), 0u);
  PooledCounts moving;
  kiv::Cast<DirectionalMovingContainer>(mover)->CountPooledEntities(moving);
  EXPECT_EQ(moving, (PooledCounts{{spot, 1}}));
}

TEST_F(MovingContainersTest, InAPlainSceneADirectionalContainerMovesAtItsOwnSpeedFromItsPlacePlusTheOffset) {
  AddSpot();
  level_.Add(Record("DirectionalMovingContainer", "mover")
                 .Path("Entity", "spot")
                 .Floats("Direction", {0, 2, 0})
                 .Float("SpeedFactor", 1.5f)
                 .Floats("InitialOffset", {0, 0, 1})
                 .At(5, 0, 0));
  // Without "SpeedFactor" the factor is 1.
  level_.Add(Record("DirectionalMovingContainer", "plain").Path("Entity", "spot").Floats("Direction", {4, 0, 0}));
  ASSERT_TRUE(Load());
  auto* mover = Get<DirectionalMovingContainer>("mover");
  auto* plain = Get<DirectionalMovingContainer>("plain");
  ASSERT_TRUE(mover && plain);
  EXPECT_EQ(std::vector<float>(mover->velocity, mover->velocity + 3), (std::vector<float>{0, 3, 0}));
  EXPECT_EQ(std::vector<float>(plain->velocity, plain->velocity + 3), (std::vector<float>{4, 0, 0}));
  EXPECT_EQ(mover->physicsOrder, 2000);
  ASSERT_EQ(Children(*mover).size(), 1u);
  ASSERT_TRUE(mover->Activate());
  harness_.Frames(50, kFrameUs);
  EXPECT_NEAR(mover->elapsed, 0.5f, 1e-5f);
  const float* at = mover->GetPosition();
  EXPECT_FLOAT_EQ(at[0], 5.0f);
  EXPECT_NEAR(at[1], 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(at[2], 1.0f);
  // The child rides along.
  EXPECT_NEAR(Children(*mover)[0]->GetPosition()[1], 1.5f, 1e-4f);
}

TEST_F(MovingContainersTest, AFolderDisabledContainerReadsNoKeysAndBuildsNoChildren) {
  AddSpot();
  level_.AddToLibrary("lObjects", Record("DirectionalMovingContainer", "mover")
                                      .Path("Entity", "spot")
                                      .Floats("Direction", {0, 2, 0})
                                      .Floats("InitialOffset", {0, 0, 1}));
  level_.AddToLibrary("lObjects", Record("BouncingContainer", "bouncer")
                                      .Path("Entity", "spot")
                                      .Float("GravityFactor", 3)
                                      .Float("MaxBouncingHeight", 2));
  ASSERT_TRUE(Load());
  auto* mover = Lookup<DirectionalMovingContainer>("mover");
  auto* bouncer = Lookup<BouncingContainer>("bouncer");
  ASSERT_TRUE(mover && bouncer);
  EXPECT_EQ(std::vector<float>(mover->velocity, mover->velocity + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(mover->initialOffset, mover->initialOffset + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(bouncer->gravityFactor, 1.0f);
  EXPECT_EQ(bouncer->maxBouncingHeight, 10.0f);
  EXPECT_TRUE(Children(*mover).empty());
  EXPECT_TRUE(Children(*bouncer).empty());
  EXPECT_EQ(mover->spawnStarted, 0);
}

// The "Entity" reference of both containers: empty, missing altogether or naming nothing spawns
// no child and logs one error line.
TEST_F(MovingContainersTest, AContainerWithoutAUsableReferenceSpawnsNothingAndLogsOnce) {
  AddSpot();
  const struct {
    const char* type;
    const char* name;
    const char* path;  // null: no "Entity" at all
    const char* line;
  } cases[] = {
      {"BouncingContainer", "b1", "", "[BouncingContainer] Reference to entity is empty. Grid node - 'b1'"},
      {"BouncingContainer", "b2", nullptr, "[BouncingContainer] Reference to entity is empty. Grid node - 'b2'"},
      {"BouncingContainer", "b3", "nothing/here",
       "[BouncingContainer] Can't find entity by path - 'nothing/here'. Grid node - 'b3'"},
      {"DirectionalMovingContainer", "d1", "",
       "[DirectionalMovingContainer] Reference to entity is empty. Grid node - 'd1'"},
      {"DirectionalMovingContainer", "d2", nullptr,
       "[DirectionalMovingContainer] Reference to entity is empty. Grid node - 'd2'"},
      {"DirectionalMovingContainer", "d3", "/level/none",
       "[DirectionalMovingContainer] Can't find entity by path - '/level/none'. Grid node - 'd3'"},
  };
  for (const auto& c : cases) {
    Record record(c.type, c.name);
    if (c.path) record.Path("Entity", c.path);
    level_.Add(record);
  }
  // A record of each type that gives the key, so that the key is in the template.
  level_.Add(Bouncing("ok", 0, 5));
  level_.Add(Record("DirectionalMovingContainer", "okd").Path("Entity", "spot"));
  ASSERT_TRUE(Load());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* container = Get<EntityContainer>(c.name);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(Children(*container).empty());
    EXPECT_EQ(log_.Count(c.line), 1u);
    PooledCounts counts;
    container->CountPooledEntities(counts);
    EXPECT_TRUE(counts.empty());
  }
  EXPECT_EQ(log_.Count("Reference to entity is empty"), 4u);
  EXPECT_EQ(Children(*Get<EntityContainer>("ok")).size(), 1u);
}

TEST_F(MovingContainersTest, AContainerRestingOnTheGroundStopsAtItsFirstContact) {
  AddSpot();
  level_.Add(Bouncing("rest", 3, 0.25f));  // its bottom (the marker's) on the ground at 0
  ASSERT_TRUE(Load());
  auto* rest = Get<BouncingContainer>("rest");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->bouncing, 1);
  EXPECT_FLOAT_EQ(rest->GetLocalBounds().min[2], -0.25f);
  ASSERT_TRUE(rest->Activate());
  harness_.Frame(kFrameUs);
  EXPECT_EQ(rest->bouncing, 0);
  EXPECT_EQ(std::vector<float>(rest->GetPosition(), rest->GetPosition() + 3), (std::vector<float>{3, 0, 0.25f}));
  // Still: its sweep is four equal boxes, its bounds where it stands.
  harness_.Frame(kFrameUs);
  ASSERT_EQ(rest->sweepBoxes.size(), 4u);
  for (const Aabb& box : rest->sweepBoxes) EXPECT_EQ(box, Aabb(2.75f, -0.25f, 0, 3.25f, 0.25f, 0.5f));
}

// Dropped with zero velocity and full vertical rebound, the container comes back up to its drop
// height above the contact, or to "MaxBouncingHeight" when that is lower; "IsOverrideSize" puts
// the bottom "OverrideSize" below the position whatever the child's box.
TEST_F(MovingContainersTest, ADropClimbsBackToItsHeightOrToTheCap) {
  AddSpot();
  const struct {
    const char* name;
    float dropZ;
    float maxHeight;     // 0: the default
    float overrideSize;  // 0: measured bounds
    float contactZ, apexZ;
  } cases[] = {
      {"full", 5.0f, 0.0f, 0.0f, 0.25f, 5.0f},
      {"capped", 5.0f, 2.0f, 0.0f, 0.25f, 2.25f},
      {"high", 14.0f, 0.0f, 0.0f, 0.25f, 10.25f},
      {"override", 5.0f, 0.0f, 1.5f, 1.5f, 5.0f},
  };
  for (const auto& c : cases) {
    Record record = Bouncing(c.name, 0, c.dropZ).Float("RestitutionFactorZ", 1.0f);
    if (c.maxHeight > 0) record.Float("MaxBouncingHeight", c.maxHeight);
    if (c.overrideSize > 0) record.Bool("IsOverrideSize", true).Float("OverrideSize", c.overrideSize);
    level_.Add(record);
  }
  ASSERT_TRUE(Load());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* container = Get<BouncingContainer>(c.name);
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(container->Activate());
  }
  // Watch each container on its own frames: the others are the same arc over again.
  float lowest[4] = {1e9f, 1e9f, 1e9f, 1e9f}, apex[4] = {-1e9f, -1e9f, -1e9f, -1e9f};
  bool bounced[4] = {false, false, false, false};
  for (int frame = 0; frame < 400; ++frame) {
    harness_.Frame(kFrameUs);
    for (int i = 0; i < 4; ++i) {
      auto* container = Get<BouncingContainer>(cases[i].name);
      const float z = container->GetPosition()[2];
      if (!bounced[i]) lowest[i] = std::min(lowest[i], z);
      if (container->velocity[2] > 0) bounced[i] = true;
      if (bounced[i] && container->velocity[2] > 0) apex[i] = std::max(apex[i], z);
    }
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(bounced[i]);
    EXPECT_FLOAT_EQ(lowest[i], cases[i].contactZ);
    // Sampled every 10 ms the apex is met within a few hundredths.
    EXPECT_NEAR(apex[i], cases[i].apexZ, 0.03f);
    EXPECT_LE(apex[i], cases[i].apexZ + 1e-3f);
  }
}

// The physics-client pass computes the move; until the update pass the container and whatever it
// carries, at any depth of attachment, sweep the way there in four boxes.
TEST_F(MovingContainersTest, CarriedEntitiesSweepTheirCarriersDisplacementInThirds) {
  AddSpot();
  level_.Add(Record("DirectionalMovingContainer", "mover").Path("Entity", "spot").Floats("Direction", {30, 0, -6}));
  level_.Add(Record("RespawnPoint", "loose").At(50, 0, 0));
  ASSERT_TRUE(Load());
  auto* mover = Get<DirectionalMovingContainer>("mover");
  ASSERT_NE(mover, nullptr);
  ASSERT_EQ(Children(*mover).size(), 1u);
  GameEntity* child = Children(*mover)[0];
  // Something hung further down the chain, off to the side.
  auto* rider = Get<GameEntity>("loose");
  ASSERT_TRUE(rider->AttachToNode(child, kiv::String(), 0));
  const float offset[3] = {2, 1, 0};
  rider->SetPosition(offset, 1);
  const Aabb riderBox = rider->GetWorldBounds();
  const Aabb childBox = child->GetWorldBounds();

  harness_.FrameState().frameTimeS = 0.1f;
  static_cast<PhysicsClient*>(mover)->OnPhysicsUpdate();  // d = (3, 0, -0.6), not yet applied
  const float d[3] = {mover->storedPosition[0] - mover->GetPosition()[0],
                      mover->storedPosition[1] - mover->GetPosition()[1],
                      mover->storedPosition[2] - mover->GetPosition()[2]};
  ASSERT_GT(d[0], 0.0f);
  for (const auto& [entity, box] : {std::pair<GameEntity*, Aabb>{child, childBox}, {rider, riderBox}}) {
    SCOPED_TRACE(entity->GetName().CStr());
    std::vector<Aabb> boxes;
    BaseMovingEntity::GetSweepBoxes(*entity, boxes);
    ASSERT_EQ(boxes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      const float f = static_cast<float>(i) / 3.0f;
      for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(boxes[i].min[k], box.min[k] + d[k] * f);
        EXPECT_FLOAT_EQ(boxes[i].max[k], box.max[k] + d[k] * f);
      }
    }
  }
  // An enemy carried the same way meets the runner's contact query with the four boxes.
  EnemyEntity enemy(enemyTemplate_);
  ASSERT_TRUE(enemy.AttachToNode(child, kiv::String(), 0));
  std::vector<Aabb> enemyBoxes;
  enemy.GetWorldCollisionBoxes(enemyBoxes);
  ASSERT_EQ(enemyBoxes.size(), 4u);
  EXPECT_FLOAT_EQ(enemyBoxes[3].min[0], enemy.GetWorldBounds().min[0] + d[0]);
  enemy.AttachToNode(nullptr, kiv::String(), 0);
  enemyBoxes.clear();
  enemy.GetWorldCollisionBoxes(enemyBoxes);
  EXPECT_EQ(enemyBoxes, std::vector<Aabb>{enemy.GetWorldBounds()});

  // The container's own boxes are its sweep; an entity nothing carries has its bounds.
  std::vector<Aabb> own, alone;
  BaseMovingEntity::GetSweepBoxes(*mover, own);
  EXPECT_EQ(own, mover->sweepBoxes);
  rider->AttachToNode(nullptr, kiv::String(), 0);
  BaseMovingEntity::GetSweepBoxes(*rider, alone);
  EXPECT_EQ(alone, std::vector<Aabb>{rider->GetWorldBounds()});
}

// A contact reached only before the launch (ground above a descending container's origin)
// continues the move from the contact for the time it was early; contacts at time 0 end the move,
// so a container pressed onto the ground by its own path stays there frame after frame.
TEST_F(MovingContainersTest, EarlyContactsContinueAndContactsAtTimeZeroEndTheMove) {
  AddSpot();
  level_.Add(Bouncing("early", 0, -1).Float("RestitutionFactorZ", 1.0f));
  level_.Add(Bouncing("sticky", 0, -1).Float("RestitutionFactorZ", -1.0f));
  level_.Add(Bouncing("slider", 0, 0.25f));
  level_.Add(Bouncing("weightless", 0, 1).Float("GravityFactor", 0.0f));
  ASSERT_TRUE(Load());
  auto* early = Get<BouncingContainer>("early");
  auto* sticky = Get<BouncingContainer>("sticky");
  auto* slider = Get<BouncingContainer>("slider");
  for (BouncingContainer* c : {early, sticky}) {
    c->velocity[2] = -10.0f;
    c->OnSpawned();
  }
  slider->velocity[0] = 1.0f;
  slider->OnSpawned();
  harness_.FrameState().frameTimeS = 0.01f;

  // -1 - 10 t - 5 t^2 meets the contact height 0.25 at t = -0.134 (the larger root): the rebound
  // 10 - 10 x 0.134 = 8.66 up, carried on for 0.134 s from the contact.
  const float tc = (-10.0f + std::sqrt(75.0f)) / 10.0f;
  const float rebound = 10.0f + 10.0f * tc;
  float at[3] = {0, 0, -1};
  early->Move(at);
  EXPECT_EQ(early->bouncing, 1);
  EXPECT_NEAR(early->velocity[2], rebound, 1e-4f);
  EXPECT_NEAR(early->elapsed, -tc, 1e-5f);
  EXPECT_NEAR(at[2], 0.25f + rebound * -tc - 5.0f * tc * tc, 1e-4f);
  EXPECT_EQ(early->launchOrigin[2], 0.25f);

  // Reflected downward, it meets the ground again at once: the move ends at the contact.
  float stuck[3] = {0, 0, -1};
  sticky->Move(stuck);
  EXPECT_EQ(stuck[2], 0.25f);
  EXPECT_EQ(sticky->elapsed, 0.0f);

  // Without gravity the arc is a line: falling at 1 a second from 1 it meets the contact height
  // 0.25 after 0.75 s (not a contact time divided by 0); no gravity allows no rebound, so it rests
  // there.
  auto* weightless = Get<BouncingContainer>("weightless");
  weightless->velocity[2] = -1.0f;
  weightless->OnSpawned();
  weightless->elapsed = 0.745f;
  float falling[3] = {0, 0, 0.255f};
  weightless->Move(falling);
  EXPECT_EQ(falling[2], 0.25f);
  EXPECT_EQ(weightless->bouncing, 0);
  for (float v : weightless->velocity) EXPECT_TRUE(std::isfinite(v));

  // Sliding on the ground it touches it at time 0 every frame and keeps its place and speed.
  ASSERT_TRUE(slider->Activate());
  harness_.Frames(20, kFrameUs);
  EXPECT_EQ(slider->bouncing, 1);
  EXPECT_EQ(std::vector<float>(slider->GetPosition(), slider->GetPosition() + 3), (std::vector<float>{0, 0, 0.25f}));
  EXPECT_EQ(slider->velocity[0], 1.0f);
}

// The chunk streaming builds the course: containers spawned into a chunk take its run speed and
// start where the chunk placed them.
class MovingContainersRunTest : public MovingContainersTest {
 protected:
  MovingContainersRunTest() {
    harness_.UseGameMode();
    harness_.UseRunner(runner_);
  }
  float runnerX_ = 0.0f;
  testkit::RunnerAtX runner_{runnerX_};
  bool Run(std::vector<kiv::String> sequence) {
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
    if (!Load()) return false;
    harness_.Level().StartRun();
    return true;
  }
  template <class T>
  T* Spawned() {
    for (ChunkGridNode* chunk : MgrGridNodeChunks::Instance()->CurrentTrack().loaded)
      for (GameEntity* child : Children(*chunk))
        if (T* found = kiv::Cast<T>(child)) return found;
    return nullptr;
  }
  static Record Chunk(const std::string& name, float speed, const std::vector<std::string>& cell) {
    return Record("NodeGrid", name)
        .Floats("Size", {10, 1})
        .Floats("AttachIn", {0, 0})
        .Floats("AttachOut", {3, 0})
        .Float("DefaultSpeed", speed)
        .Float("MinActivityBoundX", -100)
        .Float("MaxActivityBoundX", 100)
        .Entities("NodesUsed", {Record("GridCell").Floats("Location", {1, 2}).Paths("NodeEntities", cell)});
  }

  MissionManager missions_;
  MgrStatistics statistics_{true};  // a run counts
};

TEST_F(MovingContainersRunTest, ADirectionalContainerInAChunkMovesAtTheChunksRunSpeed) {
  AddSpot();
  level_.AddToLibrary("lObjects", Record("DirectionalMovingContainer", "mover")
                                      .Path("Entity", "spot")
                                      .Floats("Direction", {0, 2, 0})
                                      .Float("SpeedFactor", 1.5f)
                                      .Floats("InitialOffset", {0.5f, 0, 1}));
  level_.Add(Chunk("A", 2, {"mover"}));
  ASSERT_TRUE(Run({"A"}));
  auto* mover = Spawned<DirectionalMovingContainer>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(MgrGridNodeChunks::Instance()->GetBuildingChunk(), MgrGridNodeChunks::Instance()->CurrentTrack().loaded[0]);
  // 2 x 1.5 x the chunk's 2: 6 units a second along +y, from the cell (10, 0, 2) plus the offset.
  EXPECT_EQ(std::vector<float>(mover->velocity, mover->velocity + 3), (std::vector<float>{0, 6, 0}));
  const float start[3] = {10.5f, 0, 3};
  EXPECT_EQ(std::vector<float>(mover->startPoint, mover->startPoint + 3), std::vector<float>(start, start + 3));
  harness_.Frames(50, kFrameUs);
  EXPECT_GT(mover->elapsed, 0.45f);
  const float* at = mover->GetPosition();
  EXPECT_FLOAT_EQ(at[0], 10.5f);
  EXPECT_NEAR(at[1], 6.0f * mover->elapsed, 1e-4f);
  EXPECT_FLOAT_EQ(at[2], 3.0f);
}

TEST_F(MovingContainersRunTest, APooledDirectionalContainerRunsAtTheSpeedOfTheChunkThatSpawnsIt) {
  AddSpot();
  level_.AddToLibrary("lObjects", Record("DirectionalMovingContainer", "mover")
                                      .Path("Entity", "spot")
                                      .Floats("Direction", {0, 2, 0})
                                      .Float("SpeedFactor", 1.5f));
  level_.Add(Chunk("A", 2, {}));
  level_.Add(Chunk("B", 4, {"mover"}));
  ASSERT_TRUE(Run({"A", "B"}));
  // Filled into its pool while the level loads (chunk A was built last): made at A's speed.
  auto* prototype = harness_.Find<DirectionalMovingContainer>("mover");
  ASSERT_NE(prototype, nullptr);
  GameEntityFactory::FillPool(prototype, 1);
  auto* pooled = kiv::Cast<DirectionalMovingContainer>(GameEntityFactory::Pools().at(prototype).front());
  ASSERT_NE(pooled, nullptr);
  EXPECT_EQ(pooled->velocity[1], 6.0f);
  // Chunk B takes it from the pool: it runs at B's speed, 2 x 1.5 x 4.
  for (int i = 0; i < 5 && !Spawned<DirectionalMovingContainer>(); ++i) harness_.Frame(kFrameUs);
  ASSERT_EQ(Spawned<DirectionalMovingContainer>(), pooled);
  EXPECT_EQ(std::vector<float>(pooled->velocity, pooled->velocity + 3), (std::vector<float>{0, 12, 0}));
}

TEST_F(MovingContainersRunTest, ASpawnedBouncingContainerLaunchesFromWhereTheChunkPlacedIt) {
  AddSpot();
  level_.AddToLibrary("lObjects", Record("BouncingContainer", "bouncer").Path("Entity", "spot"));
  level_.Add(Chunk("A", 1, {"bouncer"}));
  ASSERT_TRUE(Run({"A"}));
  auto* bouncer = Spawned<BouncingContainer>();
  ASSERT_NE(bouncer, nullptr);
  EXPECT_EQ(std::vector<float>(bouncer->launchOrigin, bouncer->launchOrigin + 3), (std::vector<float>{10, 0, 2}));
  EXPECT_EQ(bouncer->bouncing, 1);
  harness_.Frames(10, kFrameUs);
  // Falling straight down from the cell under the world's gravity.
  EXPECT_GT(bouncer->elapsed, 0.05f);
  EXPECT_FLOAT_EQ(bouncer->GetPosition()[0], 10.0f);
  EXPECT_NEAR(bouncer->GetPosition()[2], 2.0f - 5.0f * bouncer->elapsed * bouncer->elapsed, 1e-5f);
}

}  // namespace

namespace {

// A reset (as the pools give containers back) stops a bouncing container where it stands, with
// its child back at its origin; spawned again it bounces from where it is placed.
TEST_F(MovingContainersTest, AResetStopsTheBounceAndASpawnStartsItAgain) {
  AddSpot();
  level_.Add(Bouncing("ball", 2, 5).Float("RestitutionFactorZ", 1.0f));
  ASSERT_TRUE(Load());
  auto* ball = Get<BouncingContainer>("ball");
  ASSERT_TRUE(ball->Activate());
  ball->velocity[0] = 3.0f;
  ball->OnSpawned();
  harness_.Frames(20, kFrameUs);
  ASSERT_GT(ball->GetPosition()[0], 2.0f);
  GameEntity* child = Children(*ball)[0];
  const float offset[3] = {0, 1, 0};
  child->SetPosition(offset);

  ball->Reset(1);
  EXPECT_EQ(ball->bouncing, 0);
  EXPECT_EQ(std::vector<float>(ball->velocity, ball->velocity + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(ball->launchOrigin, ball->launchOrigin + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(ball->storedPosition, ball->storedPosition + 3),
            std::vector<float>(ball->GetPosition(), ball->GetPosition() + 3));
  EXPECT_EQ(ball->sweepBoxes, std::vector<Aabb>{ball->GetWorldBounds()});
  EXPECT_EQ(std::vector<float>(child->GetPosition(), child->GetPosition() + 3),
            std::vector<float>(ball->GetPosition(), ball->GetPosition() + 3));
  const std::vector<float> stopped(ball->GetPosition(), ball->GetPosition() + 3);
  harness_.Frames(5, kFrameUs);
  EXPECT_EQ(std::vector<float>(ball->GetPosition(), ball->GetPosition() + 3), stopped);

  const float placed[3] = {40, 0, 3};
  ball->SetPosition(placed, 0);
  ball->OnSpawned();
  EXPECT_EQ(ball->bouncing, 1);
  EXPECT_EQ(std::vector<float>(ball->launchOrigin, ball->launchOrigin + 3), (std::vector<float>{40, 0, 3}));
  harness_.Frames(5, kFrameUs);
  EXPECT_EQ(ball->GetPosition()[0], 40.0f);
  EXPECT_LT(ball->GetPosition()[2], 3.0f);
}

}  // namespace

namespace {

// Workshops that name themselves, directly or round a loop, stop nesting copies at the cap, and
// counting them ends too.
TEST_F(MovingContainersTest, WorkshopsNamingThemselvesStopAtTheNestingCap) {
  AddSpot();
  level_.Add(Record("Workshop", "self")
                 .Entities("Components",
                           {Record("Component").Path("Entity", "spot"), Record("Component").Path("Entity", "self")}));
  level_.AddToLibrary("lObjects", Record("Workshop", "ping")
                                      .Entities("Components", {
                                                                  Record("Component").Path("Entity", "pong"),
                                                              }));
  level_.AddToLibrary("lObjects", Record("Workshop", "pong")
                                      .Entities("Components", {
                                                                  Record("Component").Path("Entity", "ping"),
                                                                  Record("Component").Path("Entity", "spot"),
                                                              }));
  ASSERT_TRUE(Load());
  auto* self = Get<Workshop>("self");
  ASSERT_NE(self, nullptr);
  // Down the chain of copies: each holds the marker and the next copy, until the last holds none.
  int depth = 0;
  for (EntityContainer* at = self; at; ++depth) {
    EntityContainer* next = nullptr;
    for (GameEntity* child : Children(*at))
      if (auto* inner = kiv::Cast<Workshop>(child)) next = inner;
    at = next;
  }
  EXPECT_EQ(depth, EntityContainer::kMaxNesting + 1);
  EXPECT_EQ(log_.Count("[EntityContainer] 'self_"), 1u);

  PooledCounts counts;
  Lookup<Workshop>("ping")->CountPooledEntities(counts);
  EXPECT_EQ(counts.size(), 1u);
  EXPECT_GT(counts[Lookup<GameEntity>("spot")], 0);
}

}  // namespace
