// Platforms on a loaded level: the definition's model and collision body copied as children at
// their offsets from the definition, the choice between the zone's "LocationDef" entry and the
// plain reference, separate children per platform, clones, and the lines of broken references.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "Entities/PlatformDef.h"
#include "Entities/PlatformEntity.h"
#include "scene/ModelLoader.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

// A test pushes records, Load turns them into a level, and Make then copies a prototype platform,
// which is the moment its parts are built. The fixture holds what these steps share: the model
// file, the captured log, the harness and the current zone, which a test may change between two
// copies without loading again. Make remembers the platforms it returns, and the destructor
// unlinks them before it takes the level down. The checks compare fields of the copies with the
// entities the harness finds by name, count children and search the log.
class PlatformTest : public testkit::MountedDirTest {
 protected:
  // The composed records, but for the current mission's zone, which the test sets (-1: none).
  class ZoneRecords : public testkit::RecordsOver {
   public:
    // The zone is bound by reference, not copied, so a change of the fixture's zone_ shows in the
    // next CurrentZoneIndex call.
    ZoneRecords(RunRecords& records, const std::int32_t& zone) : RecordsOver(records), zone_(zone) {}
    // Zone 0 is a valid zone; only a negative value gives false, and out is written even then.
    bool CurrentZoneIndex(std::int32_t& out) const override {
      out = zone_;
      return zone_ >= 0;
    }

   private:
    const std::int32_t& zone_;
  };

  PlatformTest() {
    // The loader is reached through static calls, so it is dropped here as well as in the
    // destructor: no test then starts with a loader another one left.
    kiv::scene::ModelLoader::Destroy();
    // One triangle is enough, since the tests look at placement and ownership and not at the mesh.
    // The deco records name this file, so it has to exist before Load.
    File("slab.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    harness_.UseRecords(zoneRecords_);
  }
  ~PlatformTest() override {
    // The order matters: the copies are unlinked while their level still exists, and pools,
    // folders and models go only after the level.
    for (GameEntity* platform : made_) platform->Unlink();
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
  }

  // A definition at (x, 0, 0) whose model stands 2 above it and whose body 1 below it.
  void AddDefinition(const std::string& name, float x) {
    // The part names derive from the definition's: "slab" gives "slabModel" and "slabBody". All
    // three records share x, so the offsets are (0, 2, 0) and (0, 0, -1) for any x.
    records_.push_back(Record("deco", name + "Model").Text("Model", "slab.kob").At(x, 2, 0));
    records_.push_back(Record("Collision", name + "Body").Text("CollisionShape", "Box").At(x, 0, -1));
    records_.push_back(
        Record("PlatformDef", name).Path("Model", name + "Model").Path("Collision", name + "Body").At(x, 0, 0));
  }
  // Builds the level from records_ as they stand at the call, so every record a test needs must be
  // pushed before it.
  bool Load() {
    level_test::RecordLevel level;
    for (const Record& record : records_) level.Add(record);
    return level.Load(harness_);
  }
  // A live copy of the prototype platform, as chunks make them, placed at (x, y, z).
  PlatformEntity* Make(const char* prototype, float x = 0, float y = 0, float z = 0) {
    auto* platform =
        kiv::Cast<PlatformEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>(prototype)));
    if (!platform) return nullptr;
    const float at[3] = {x, y, z};
    static_cast<Entity*>(platform)->SetPosition(at, 1);
    // Only platforms listed here are unlinked by the destructor.
    made_.push_back(platform);
    return platform;
  }
  // A complete platform gives 2, one whose definition lacks a usable model gives 1, and a
  // prototype or a platform without a definition gives 0.
  static int Children(PlatformEntity& platform) {
    int count = 0;
    platform.ForEachChild([&count](GameEntity*) { ++count; });
    return count;
  }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  std::vector<Record> records_;
  std::vector<GameEntity*> made_;
  std::int32_t zone_ = -1;
  // This member has to stay below harness_ and zone_: members are initialised in order of
  // declaration, and its initialiser uses both.
  ZoneRecords zoneRecords_{harness_.Services().Records(), zone_};
};

TEST_F(PlatformTest, ChildrenStandAtTheirOffsetsFromTheDefinitionWhereverThePlatformIs) {
  // The definition stands away from the origin so that a mix-up of position and offset shows: a
  // platform at x = 0 must have its model at 0, not at 10.
  AddDefinition("slab", 10);
  records_.push_back(Record("Platform", "proto").Path("PlatformDef", "slab"));
  ASSERT_TRUE(Load());
  PlatformEntity* prototype = harness_.Find<PlatformEntity>("proto");
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(Children(*prototype), 0) << "only copies build their parts";
  EXPECT_EQ(prototype->definition, harness_.Find<PlatformDef>("slab"));

  // Offsets are added to the platform's own place: at (30, 5, 1) the model stands at (30, 5 + 2,
  // 1) and the body at (30, 5, 1 - 1).
  for (const float x : {0.0f, 30.0f, -4.5f}) {
    PlatformEntity* platform = Make("proto", x, 5, 1);
    ASSERT_NE(platform, nullptr);
    ASSERT_NE(platform->model, nullptr);
    ASSERT_NE(platform->collision, nullptr);
    EXPECT_EQ(Children(*platform), 2);
    EXPECT_EQ(platform->model->parent, platform);
    EXPECT_EQ(platform->collision->parent, platform);
    const float* model = platform->model->GetPosition();
    EXPECT_FLOAT_EQ(model[0], x);
    EXPECT_FLOAT_EQ(model[1], 7.0f);
    EXPECT_FLOAT_EQ(model[2], 1.0f);
    const float* body = platform->collision->GetPosition();
    EXPECT_FLOAT_EQ(body[0], x);
    EXPECT_FLOAT_EQ(body[1], 5.0f);
    EXPECT_FLOAT_EQ(body[2], 0.0f);
    EXPECT_EQ(platform->GetFlags() & (Entity::kFlagUpdate | Entity::kFlagRender), 0u)
        << "the platform itself neither updates nor draws";
  }
  // Moving a platform carries its parts along.
  PlatformEntity* moved = Make("proto");
  // From the origin to x = 3 the model goes from (0, 2, 0) to (3, 2, 0): it follows in x and keeps
  // its height of 2.
  const float there[3] = {3, 0, 0};
  static_cast<Entity*>(moved)->SetPosition(there, 0);
  EXPECT_FLOAT_EQ(moved->model->GetPosition()[0], 3.0f);
  EXPECT_FLOAT_EQ(moved->model->GetPosition()[1], 2.0f);
}

TEST_F(PlatformTest, TwoPlatformsOfOneDefinitionHaveTheirOwnChildren) {
  AddDefinition("slab", 0);
  records_.push_back(Record("Platform", "proto").Path("PlatformDef", "slab"));
  ASSERT_TRUE(Load());
  PlatformDef* definition = harness_.Find<PlatformDef>("slab");
  PlatformEntity* first = Make("proto");
  PlatformEntity* second = Make("proto");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->model, second->model);
  EXPECT_NE(first->collision, second->collision);
  for (PlatformEntity* platform : {first, second}) {
    // The definition holds the entities the children are copied from. A platform that used them
    // directly would share one model and one body with its siblings.
    EXPECT_NE(platform->model, definition->modelPrototype);
    EXPECT_NE(platform->collision, definition->collisionPrototype);
  }
  // Children copied under the bypass are fresh even though the prototypes have pools.
  GameEntityFactory::FillPool(definition->modelPrototype, 1);
  PlatformEntity* third = Make("proto");
  // The pool still holds its one entity after Make; 0 here would mean that the child had been
  // taken from the pool.
  EXPECT_EQ(GameEntityFactory::Pools().at(definition->modelPrototype).size(), 1u);
  EXPECT_NE(third->model, nullptr);

  // A clone has children of its own, the same definition and the original's transform.
  const float at[3] = {7, 1, 2};
  // The original is moved before it is cloned, so a clone left at the origin would fail. The
  // clone's model height is again place plus offset, 1 + 2 = 3.
  static_cast<Entity*>(first)->SetPosition(at, 1);
  std::shared_ptr<PlatformEntity> clone = first->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->definition, first->definition);
  ASSERT_NE(clone->model, nullptr);
  EXPECT_NE(clone->model, first->model);
  EXPECT_FLOAT_EQ(clone->GetPosition()[0], 7.0f);
  EXPECT_FLOAT_EQ(clone->model->GetPosition()[0], 7.0f);
  EXPECT_FLOAT_EQ(clone->model->GetPosition()[1], 3.0f);
}

TEST_F(PlatformTest, TheZonesLocationEntryWinsAndAnEmptyOneFallsBack) {
  struct Case {
    std::int32_t zone;
    const char* expected;
  };
  // "pyx" names another kind, "mvl" names nothing, "dnw" is not listed; no location: the plain one.
  const Case cases[] = {{2, "rock"}, {0, "slab"}, {1, "slab"}, {-1, "slab"}};
  AddDefinition("slab", 0);
  // The second definition stands elsewhere but has the same offsets, so the model's height is 2
  // whichever one is chosen; the definition pointer tells them apart.
  AddDefinition("rock", 20);
  records_.push_back(Record("Platform", "zoned")
                         .NamedPaths("LocationDef", {{"PYX", "rock"}, {"mvl", ""}})
                         .Path("PlatformDef", "slab"));
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    // Load ran with no zone. The definition is chosen when the copy is made, so setting the zone
    // just before Make is enough, and one loaded level serves all cases.
    zone_ = c.zone;
    PlatformEntity* platform = Make("zoned");
    ASSERT_NE(platform, nullptr) << c.zone;
    EXPECT_EQ(platform->definition, harness_.Find<PlatformDef>(c.expected)) << c.zone;
    ASSERT_NE(platform->model, nullptr) << c.zone;
    EXPECT_FLOAT_EQ(platform->model->GetPosition()[1], 2.0f) << c.zone;
  }
}

TEST_F(PlatformTest, BrokenReferencesLogTheirLinesAndLeaveThatPartOut) {
  records_.push_back(Record("deco", "slabModel").Text("Model", "slab.kob"));
  records_.push_back(Record("Collision", "slabBody").Text("CollisionShape", "Box"));
  records_.push_back(Record("PlatformDef", "noModel").Path("Collision", "slabBody"));
  records_.push_back(
      Record("PlatformDef", "twoModels").Paths("Model", {"slabModel", "slabModel"}).Path("Collision", "slabBody"));
  // Both names resolve, but each to an entity of the class the other key needs, so both prototypes
  // stay null.
  records_.push_back(Record("PlatformDef", "swapped").Path("Model", "slabBody").Path("Collision", "slabModel"));
  // Naming the same model twice still counts as two objects, so this platform gets no model but
  // keeps its body.
  records_.push_back(Record("Platform", "half").Path("PlatformDef", "twoModels"));
  records_.push_back(Record("Platform", "bare"));
  records_.push_back(Record("Platform", "empty").Path("PlatformDef", ""));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log_.Contains("[PlatformDef] There is no 'Model' param in 'noModel'"));
  EXPECT_TRUE(log_.Contains("[PlatformDef] 'Model' has multiple objects in 'twoModels'. For now supported only one"));
  PlatformDef* swapped = harness_.Find<PlatformDef>("swapped");
  EXPECT_EQ(swapped->modelPrototype, nullptr) << "a reference of the wrong class is dropped quietly";
  EXPECT_EQ(swapped->collisionPrototype, nullptr);
  EXPECT_EQ(harness_.Find<PlatformDef>("noModel")->collisionPrototype, harness_.Find<CollisionEntity>("slabBody"));

  PlatformEntity* half = Make("half");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->model, nullptr);
  EXPECT_NE(half->collision, nullptr);
  EXPECT_EQ(Children(*half), 1);

  EXPECT_TRUE(log_.Contains("[PlatformEntity] There is no 'PlatformDef' param in 'bare'"));
  // Loading has already logged lines of its own; clearing them leaves only those of the two copies
  // to count. The underscore in the patterns below matches the copies' names and not the
  // prototype's.
  log_.Clear();
  for (const char* name : {"bare", "empty"}) {
    PlatformEntity* platform = Make(name);
    ASSERT_NE(platform, nullptr) << name;
    EXPECT_EQ(platform->definition, nullptr) << name;
    EXPECT_EQ(Children(*platform), 0) << name;
  }
  // Without the parameter both the creation hook and the child building say so; with an empty
  // reference only the child building does.
  EXPECT_EQ(log_.Count("[PlatformEntity] There is no 'PlatformDef' param in 'bare_"), 2u);
  EXPECT_EQ(log_.Count("[PlatformEntity] There is no 'PlatformDef' param in 'empty_"), 1u);
}

}  // namespace
