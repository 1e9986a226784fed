// Enemy definitions read from their records on a loaded level: the box corners with their first two
// components exchanged (a record without them gives a box of zero size), the invincible flag, the
// model template, the single collision reference (several are refused with a line), the route read
// only when the definition moves, and the conversion materials by name.
#include <gtest/gtest.h>

#include <string>

#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "Entities/Enemies/EnemyDef.h"
#include "Entities/MaterialEntity.h"
#include "Entities/PathEntity.h"
#include "EnemiesLevel.h"

namespace enemies_test {
namespace {

// Tests queue records with Add, load them as one level with Load and then look the built
// definitions up by name, so a record has to be added before Load to take part. No live enemies
// are made; what is checked are the fields filled while the level loads. References are compared
// by pointer with what the harness finds under the same name, so a path must have been resolved to
// the loaded entity itself. The captured log shows whether a reference was refused with a message.
class EnemyDefTest : public EnemiesLevel {};

// A failure is reported at the line in this helper, so the label is what tells which corner and
// which record were being compared.
void ExpectCorner(const float corner[3], float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(corner[0], x) << what;
  EXPECT_FLOAT_EQ(corner[1], y) << what;
  EXPECT_FLOAT_EQ(corner[2], z) << what;
}

TEST_F(EnemyDefTest, TheBoxCornersExchangeTheirFirstTwoComponentsAndAreZeroWithoutVolume) {
  // Written out instead of using the fixture's Definition, whose corners have equal first and
  // second components and would look the same after the exchange. Here (1, 2, 3) must arrive as
  // (2, 1, 3).
  Add(Record("EnemyDef", "boxed")
          .Path("Model", "enemyModel")
          .Floats("VolumeMin", {1, 2, 3})
          .Floats("VolumeMax", {4, 5, 6})
          .Bool("Invincible", true));
  Add(Record("EnemyDef", "bare").Path("Model", "enemyModel"));
  ASSERT_TRUE(Load());
  EnemyDef* boxed = Def("boxed");
  EnemyDef* bare = Def("bare");
  ASSERT_NE(boxed, nullptr);
  ASSERT_NE(bare, nullptr);
  ExpectCorner(boxed->volumeMin, 2, 1, 3, "VolumeMin (1, 2, 3)");
  ExpectCorner(boxed->volumeMax, 5, 4, 6, "VolumeMax (4, 5, 6)");
  ExpectCorner(bare->volumeMin, 0, 0, 0, "no VolumeMin");
  ExpectCorner(bare->volumeMax, 0, 0, 0, "no VolumeMax");
  EXPECT_EQ(boxed->invincible, 1);
  EXPECT_EQ(bare->invincible, 0);
  EXPECT_EQ(boxed->modelTemplate, harness_.Find<Deco>("enemyModel"));
  EXPECT_TRUE(boxed->IsKindOf(BaseEnemyDef::StaticTypeId()));
  EXPECT_TRUE(boxed->IsKindOf(GameEntity::StaticTypeId()));
  EXPECT_STREQ(boxed->GetTypeName(), "EnemyDef");
  // Enemy models are posed as they advance.
  ASSERT_NE(boxed->modelTemplate->GetModel(), nullptr);
  EXPECT_EQ(boxed->modelTemplate->GetModel()->updateMode, 0);
}

TEST_F(EnemyDefTest, OneCollisionReferenceIsKeptAndSeveralAreRefusedWithALine) {
  Add(Record("Collision", "hull").Text("CollisionShape", "Box"));
  Add(Record("Collision", "hull2").Text("CollisionShape", "Box"));
  Add(Record("EnemyDef", "single").Path("Collision", "hull"));
  Add(Record("EnemyDef", "double").Paths("Collision", {"hull", "hull2"}));
  Add(Record("EnemyDef", "wrong").Path("Collision", "enemyModel"));
  ASSERT_TRUE(Load());
  EXPECT_EQ(Def("single")->collision, harness_.Find<CollisionEntity>("hull"));
  // Of two references neither is taken, not even the first, although both name valid collision
  // entities.
  EXPECT_EQ(Def("double")->collision, nullptr);
  EXPECT_TRUE(log_.Contains(
      "[BaseEnemyDef] 'Collision' param has multiple components in 'double'. For now supported only one"));
  EXPECT_FALSE(log_.Contains("in 'single'"));
  EXPECT_EQ(Def("wrong")->collision, nullptr) << "a decoration is no collision entity";
}

TEST_F(EnemyDefTest, TheRouteIsReadOnlyWhenTheDefinitionMoves) {
  Add(Route("route", 0, 10));
  Add(Record("EnemyDef", "mover")
          .Bool("HasMovement", true)
          .Float("MovementRatio", 0.5f)
          .Path("MovementPathRef", "route"));
  // Differs from "mover" only in HasMovement, so the null route and the ratio of 1 instead of 0.5
  // can come from that flag alone.
  Add(Record("EnemyDef", "still")
          .Bool("HasMovement", false)
          .Float("MovementRatio", 0.5f)
          .Path("MovementPathRef", "route"));
  // Covers two cases at once: the path leads to an existing entity that is no route, and
  // MovementRatio is left out.
  Add(Record("EnemyDef", "notapath").Bool("HasMovement", true).Path("MovementPathRef", "enemyModel"));
  ASSERT_TRUE(Load());
  EXPECT_EQ(Def("mover")->movementPath, harness_.Find<PathEntity>("route"));
  EXPECT_FLOAT_EQ(Def("mover")->movementRatio, 0.5f);
  EXPECT_EQ(Def("still")->movementPath, nullptr);
  EXPECT_FLOAT_EQ(Def("still")->movementRatio, 1.0f);
  EXPECT_EQ(Def("notapath")->movementPath, nullptr);
  EXPECT_FLOAT_EQ(Def("notapath")->movementRatio, 1.0f) << "a missing ratio keeps its default";
}

TEST_F(EnemyDefTest, TheConversionMaterialsAreKeptByNameInOrder) {
  Add(Record("material", "gold").Text("Shader", "none.xml"));
  Add(Record("material", "silver").Text("Shader", "none.xml"));
  Add(Record("EnemyDef", "convertible").NamedPaths("MaterialsConvert", {{"body", "gold"}, {"eyes", "silver"}}));
  ASSERT_TRUE(Load());
  const auto& list = Def("convertible")->convertedMaterials;
  // Stops the test on a wrong size, because both entries are indexed below.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, kiv::String("body"));
  EXPECT_EQ(list[0].second, harness_.Find<MaterialEntity>("gold"));
  EXPECT_EQ(list[1].first, kiv::String("eyes"));
  EXPECT_EQ(list[1].second, harness_.Find<MaterialEntity>("silver"));
}

}  // namespace
}  // namespace enemies_test
