// Distance culling of the level's root entities that ask for it (the scenery kinds do; the test
// entities set their flag), the size classification, the staggered re-evaluation with
// jitter from the game's random generator, the breakables' radius and update rules, the level
// without a run, and the level scene's model registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Entities/BreakableEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "LevelEntities.h"
#include "core/GameRandom.h"
#include "scene/Model.h"
#include "testkit/LevelHarness.h"

namespace {

using H = testkit::LevelHarness;

// An entity that puts itself under distance culling.
class Culled : public level_test::Faces {
 public:
  explicit Culled(const EntityTemplate& t) : Entity(t), Faces(t) { distanceCulled = 1; }
};

// A breakable that puts itself under distance culling, with a box 2 x 4 x 6 (mean edge 4), broken
// from the start when asked. The device's breakables switch is off in its tests: nothing else of it
// is set up.
class CulledBreakable : public BreakableEntity {
 public:
  CulledBreakable(const EntityTemplate& t, bool isBroken) : Entity(t), BreakableEntity(t) {
    distanceCulled = 1;
    broken = isBroken ? 1 : 0;
  }
  const Aabb& GetLocalBounds() const override {
    static const Aabb kBox(-1, -2, -3, 1, 2, 3);
    return kBox;
  }
};

class CullingTest : public testing::Test {
 protected:
  CullingTest() {
    GameEntityFactory::InstallRecordType(
        "Culled", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new Culled(t)); });
    GameEntityFactory::InstallRecordType("IntactBreakable", [](const EntityTemplate& t) -> DataEntity* {
      return static_cast<Entity*>(new CulledBreakable(t, false));
    });
    GameEntityFactory::InstallRecordType("BrokenBreakable", [](const EntityTemplate& t) -> DataEntity* {
      return static_cast<Entity*>(new CulledBreakable(t, true));
    });
    harness_.FrameState().toggles.useBreakables = false;
  }
  ~CullingTest() override {
    GameEntityFactory::InstallRecordType("Culled", nullptr);
    GameEntityFactory::InstallRecordType("IntactBreakable", nullptr);
    GameEntityFactory::InstallRecordType("BrokenBreakable", nullptr);
    harness_.DestroyLevel();
    harness_.FrameState().toggles.useBreakables = true;
  }

  // A level with culled entities at the given places (the camera looks along -y from the origin),
  // of the given record type.
  void Load(const std::vector<std::array<float, 3>>& places, bool gameplay = true, const char* type = "Culled") {
    testkit::TemplateLibraryWriter library = H::Library();
    library.AddTemplate("Culled").AddTemplate("Faces").AddTemplate("IntactBreakable").AddTemplate("BrokenBreakable");
    testkit::SceneFolder scene("level");
    H::AddLevelDef(scene);
    for (std::size_t i = 0; i < places.size(); ++i) {
      testkit::SceneBody body;
      body.name = "c" + std::to_string(i);
      std::copy(places[i].begin(), places[i].end(), body.position);
      scene.AddEntity(type, testkit::WriteEntityBody(body));
    }
    testkit::SceneBody plain;
    plain.name = "plain";
    scene.AddEntity("Faces", testkit::WriteEntityBody(plain));
    ASSERT_TRUE(harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", scene), gameplay));
  }
  static bool Renders(const Entity* entity) { return (entity->GetFlags() & DataEntity::kFlagRender) != 0; }
  static bool Updates(const Entity* entity) { return (entity->GetFlags() & DataEntity::kFlagUpdate) != 0; }

  level_test::LevelEntities types_;
  testkit::LevelHarness harness_;
};

TEST(CullClassification, TheApparentSizeGivesTheState) {
  const float camera[3] = {0, 0, 0};
  const float t = std::tan(0.7853982f * 0.5f);
  EntityTemplate entityTemplate;
  GameEntity entity(entityTemplate);
  const struct {
    float radius;
    float y;
    std::int32_t state;
  } cases[] = {
      {1.0f, -50.0f, 1},  // e = 1 / (2500 x 0.1716) = 0.00233
      {1.0f, 0.0f, 0},    // at the camera: infinitely large
      {0.0f, -10.0f, 3},  // no size
      {0.0f, 0.0f, 3},    // no size at the camera: not a number
      {1.0f, -5.0f, 0},  {1.0f, -170.0f, 2}, {1.0f, -1000.0f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " at " << c.y);
    const float at[3] = {0, c.y, 0};
    entity.SetPosition(at, 1);
    CullRecord record;
    record.radius = c.radius;
    record.entity = &entity;
    EXPECT_EQ(GameLevel::ClassifyCullRecord(record, camera, t * t), c.state);
  }
}

TEST(CullOptIn, SceneryAsksForCullingAndWhatDrivesTheRunOrFillsTheSkyDoesNot) {
  const struct {
    const char* type;
    std::uint8_t culled;
  } rows[] = {{"deco", 1}, {"Breakable", 1}, {"GimmickEntity", 0}, {"SkyBox", 0}, {"Background", 0}, {"Light", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    EntityTemplate entityTemplate;
    entityTemplate.name = kiv::String(row.type);
    DataEntity* made = GameEntityFactory::CreateByType(entityTemplate);
    GameEntity* entity = kiv::Cast<GameEntity>(made);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->distanceCulled, row.culled);
    delete made;
  }
}

TEST_F(CullingTest, OnlyEntitiesThatAskForItAreCulledAndStartHidden) {
  Load({{0, -50, 0}, {0, -100000, 0}});
  GameLevel& level = harness_.Level();
  ASSERT_EQ(level.CullRecords().size(), 2u);
  auto* near = harness_.Find<Culled>("c0");
  auto* far = harness_.Find<Culled>("c1");
  EXPECT_EQ(level.CullRecords()[0].entity, static_cast<Entity*>(near));
  EXPECT_NEAR(level.CullRecords()[0].radius, 0.8660254f, 1e-6f);
  EXPECT_EQ(near->GetFlags() & (DataEntity::kFlagRender | DataEntity::kFlagUpdate), 0);
  EXPECT_NE(harness_.Find<level_test::Faces>("plain")->GetFlags() & DataEntity::kFlagRender, 0);

  level.StartRun();  // every record classified and applied once
  EXPECT_EQ(level.CullRecords()[0].state, 1);
  EXPECT_NE(near->GetFlags() & DataEntity::kFlagRender, 0);
  EXPECT_NE(near->GetFlags() & DataEntity::kFlagUpdate, 0);  // in front of the camera
  EXPECT_EQ(level.CullRecords()[1].state, 3);
  EXPECT_EQ(far->GetFlags() & (DataEntity::kFlagRender | DataEntity::kFlagUpdate), 0);
}

TEST_F(CullingTest, AFarRecordIsEvaluatedEverySixteenFramesAndAChangeAddsJitter) {
  Load({{0, -100000, 0}});
  GameLevel& level = harness_.Level();
  level.StartRun();
  CullRecord& record = level.CullRecords()[0];
  ASSERT_EQ(record.state, 3);
  std::vector<int> evaluations;
  for (int frame = 0; frame < 40; ++frame) {
    const std::int32_t before = record.countdown;
    harness_.Frame();
    if (record.countdown > before) evaluations.push_back(frame);
  }
  ASSERT_GE(evaluations.size(), 3u);
  EXPECT_EQ(evaluations[1] - evaluations[0], 16);
  EXPECT_EQ(evaluations[2] - evaluations[1], 16);

  // Moved near: at its next evaluation the state changes and the jitter comes from the game's
  // random generator.
  const float near[3] = {0, -50, 0};
  record.entity->SetPosition(near, 1);
  while (record.countdown > 0) harness_.Frame();
  kiv::GameRandom expected = kiv::GameRandom::Instance();
  harness_.Frame();
  EXPECT_EQ(record.state, 1);
  EXPECT_EQ(record.countdown, 2 + static_cast<std::int32_t>(expected.Next() & 7));
  EXPECT_NE(record.entity->GetFlags() & DataEntity::kFlagRender, 0);
}

TEST_F(CullingTest, ABreakablesRadiusIsThatOfItsBoxsMeanEdgeCube) {
  Load({{0, -50, 0}}, true, "IntactBreakable");
  GameLevel& level = harness_.Level();
  ASSERT_EQ(level.CullRecords().size(), 1u);
  // Mean edge (2 + 4 + 6) / 3 = 4: 0.5 x sqrt(3) x 4, not half the box's diagonal (3.742).
  EXPECT_NEAR(level.CullRecords()[0].radius, 3.4641016f, 1e-5f);
  auto* breakable = harness_.Find<CulledBreakable>("c0");
  EXPECT_FALSE(Renders(breakable));
  EXPECT_FALSE(Updates(breakable)) << "an intact breakable waits like any culled entity";
}

TEST_F(CullingTest, ABrokenBreakableKeepsUpdatingWhateverItsDistance) {
  Load({{0, -50, 0}, {0, -100000, 0}}, true, "BrokenBreakable");
  GameLevel& level = harness_.Level();
  ASSERT_EQ(level.CullRecords().size(), 2u);
  auto* near = harness_.Find<CulledBreakable>("c0");
  auto* far = harness_.Find<CulledBreakable>("c1");
  // Hidden until classified, but still updating: its fragments fly, blink and finish.
  EXPECT_FALSE(Renders(far));
  EXPECT_TRUE(Updates(far));
  level.StartRun();
  EXPECT_EQ(level.CullRecords()[1].state, 3);
  EXPECT_FALSE(Renders(far));
  EXPECT_TRUE(Updates(far));
  // Moved away and back: the render follows the distance, the update never changes.
  near->SetUpdateFlag(false);
  const float away[3] = {0, -100000, 0};
  near->SetPosition(away, 1);
  harness_.Frames(40);
  EXPECT_EQ(level.CullRecords()[0].state, 3);
  EXPECT_FALSE(Renders(near));
  EXPECT_FALSE(Updates(near)) << "left as it was";
  const float back[3] = {0, -5, 0};
  near->SetPosition(back, 1);
  harness_.Frames(40);
  EXPECT_EQ(level.CullRecords()[0].state, 0);
  EXPECT_TRUE(Renders(near));
  EXPECT_FALSE(Updates(near)) << "left as it was";
}

TEST_F(CullingTest, ALevelWithoutARunShowsItsNearCulledEntitiesAtOnce) {
  Load({{0, -5, 0}, {0, -100000, 0}}, false);
  GameLevel& level = harness_.Level();
  ASSERT_FALSE(level.IsGameplay());
  ASSERT_EQ(level.CullRecords().size(), 2u);
  auto* near = harness_.Find<Culled>("c0");
  auto* far = harness_.Find<Culled>("c1");
  EXPECT_EQ(level.CullRecords()[0].state, 0);
  EXPECT_TRUE(Renders(near));
  EXPECT_TRUE(Updates(near));
  harness_.Frames(20);
  EXPECT_TRUE(Renders(near)) << "a near entity's state never changes, so nothing else would show it";
  EXPECT_FALSE(Renders(far));
}

// A scene that counts what reaches its queue instead of drawing it.
class CountingScene : public LevelScene {
 public:
  void Add(kiv::scene::Renderable* item) override { submitted.push_back(item); }
  void Render(std::uint32_t) override { ++rendered; }
  using LevelScene::Render;
  std::vector<kiv::scene::Renderable*> submitted;
  int rendered = 0;
};

TEST(LevelSceneRegistry, AModelRegisteredTwiceIsSubmittedTwiceAndUnregisteredOneAtATime) {
  kiv::scene::Model shown(nullptr), hidden(nullptr);
  kiv::video::Material material;
  material.passMask = 1;
  shown.materials.push_back(material);  // mesh flag bit 0
  CountingScene scene;
  scene.RegisterModel(7, &shown);
  scene.RegisterModel(8, &shown);
  scene.RegisterModel(9, &hidden);
  scene.Render();
  EXPECT_EQ(scene.submitted, (std::vector<kiv::scene::Renderable*>{&shown, &shown}));
  EXPECT_EQ(scene.rendered, 1);
  scene.UnregisterModel(&shown);
  ASSERT_EQ(scene.registrations.size(), 2u);
  EXPECT_EQ(scene.registrations[0].key, 8u);
  scene.UnregisterModel(&shown);
  scene.UnregisterModel(&shown);  // none left: nothing happens
  EXPECT_EQ(scene.registrations.size(), 1u);
  scene.submitted.clear();
  scene.Render(3u);  // one bucket: no registered model is handed over
  EXPECT_TRUE(scene.submitted.empty());
}

}  // namespace
