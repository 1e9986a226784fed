// The prefab instance as a game entity: loaded with its children through the level's factory,
// initialised by the prefab's passes, activating and showing the children that are game entities,
// and saving and restoring their states after its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "Entities/Base/ObstacleTemplateEntity.h"
#include "Entities/PrefabEntity.h"
#include "LevelEntities.h"
#include "stream/MemoryStream.h"
#include "testkit/LevelHarness.h"

namespace {

using level_test::Faces;

// Load writes a template library and a scene in memory and has the harness load both: a prefab
// "group" with two children, one obstacle in the scene and one obstacle prototype in a library
// folder. The tests then act on the prefab alone and look at the children to see what it passed
// on. The x positions differ between the entities, so a restored or missing transform can be told
// by its number. Load must succeed before a test looks up an entity.
class PrefabEntityTest : public testing::Test {
 protected:
  bool Load() {
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("PrefabTemplate").AddTemplate("Faces").AddTemplate("ObstacleTemplate");
    // One body is reused for all entities, so name and position must be set before each write;
    // what is not set again carries over from the entity before.
    testkit::SceneBody body;
    body.name = "obstacle_prototype";
    body.position[0] = 4;
    testkit::SceneFolder prototypes("prototypes");
    prototypes.AddEntity("ObstacleTemplate", testkit::WriteEntityBody(body));
    library.AddFolder(1, testkit::WriteSceneFile("lib", prototypes));

    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    // The order of adding is the order of ChildAt: "left" becomes child 0 and "right" child 1.
    testkit::SceneChildren children;
    body.name = "left";
    body.position[0] = 1;
    children.AddEntity("Faces", testkit::WriteEntityBody(body));
    body.name = "right";
    body.position[0] = 2;
    children.AddEntity("Faces", testkit::WriteEntityBody(body));
    body.name = "group";
    // Without this reset the prefab would take over the 2 of "right".
    body.position[0] = 0;
    scene.AddEntity("PrefabTemplate", testkit::WriteEntityBody(body), children);
    body.name = "obstacle";
    body.position[0] = 5;
    scene.AddEntity("ObstacleTemplate", testkit::WriteEntityBody(body));
    return harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", scene));
  }
  Faces* Child(PrefabEntity& prefab, std::uint32_t i) { return kiv::Cast<Faces>(prefab.ChildAt(i)); }

  // Declared before the harness, so it is constructed first and destroyed last.
  level_test::LevelEntities types_;
  testkit::LevelHarness harness_;
};

TEST_F(PrefabEntityTest, APrefabsChildrenFollowItsInitialisationActivationAndRendering) {
  ASSERT_TRUE(Load());
  PrefabEntity* prefab = harness_.Find<PrefabEntity>("group");
  ASSERT_NE(prefab, nullptr);
  ASSERT_EQ(prefab->ChildCount(), 2u);
  Faces* left = Child(*prefab, 0);
  Faces* right = Child(*prefab, 1);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Both passes reached the children.
  EXPECT_EQ(left->GetFlags() & 3, 3);
  EXPECT_EQ(right->GetFlags() & 3, 3);

  EXPECT_TRUE(prefab->Activate());
  EXPECT_EQ(left->activated, 1);
  // The checks take turns between the two children, so a call that reached only the first or only
  // the last one would fail.
  EXPECT_TRUE(harness_.Level().Updatables().Contains(right));
  prefab->SetRenderEnabled(false);
  EXPECT_EQ(left->GetFlags() & DataEntity::kFlagRender, 0);
  EXPECT_FALSE(harness_.Level().Renderables().Contains(right));
  EXPECT_TRUE(prefab->Deactivate());
  // The result tells whether anything changed: a second call finds the prefab inactive already and
  // gives false.
  EXPECT_FALSE(prefab->Deactivate());
  EXPECT_EQ(right->activated, 0);
  EXPECT_FALSE(harness_.Level().Updatables().Contains(right));
}

TEST_F(PrefabEntityTest, TheSavedStateHoldsTheChildrensStatesAfterItsOwn) {
  ASSERT_TRUE(Load());
  PrefabEntity* prefab = harness_.Find<PrefabEntity>("group");
  ASSERT_NE(prefab, nullptr);
  kiv::MemoryStream saved;
  ASSERT_TRUE(prefab->SaveState(saved));

  const float moved[3] = {9, 9, 9};
  // Child and prefab are both moved after saving, so the values checked below can only come from
  // the stream.
  Child(*prefab, 1)->SetPosition(moved, 0);
  prefab->SetPosition(moved, 0);
  saved.Seek(0);
  prefab->LoadState(saved);
  // Loading has to read exactly what saving wrote; bytes left over would shift whatever follows in
  // a longer stream.
  EXPECT_EQ(saved.Tell(), saved.GetSize());
  EXPECT_FLOAT_EQ(prefab->GetPosition()[0], 0.0f);
  EXPECT_FLOAT_EQ(Child(*prefab, 1)->GetPosition()[0], 2.0f);

  // A state that announces more children than the prefab has feeds only the ones it has.
  kiv::MemoryStream own;
  // The qualified call skips the prefab's override and writes only the entity's own part. Its size
  // is therefore the offset at which the child count stands in the full state.
  ASSERT_TRUE(static_cast<Entity*>(prefab)->Entity::SaveState(own));
  kiv::MemoryStream bigger;
  ASSERT_TRUE(prefab->SaveState(bigger));
  bigger.Seek(own.GetSize());
  const std::uint32_t announced = 5;
  // Overwrites the saved count of 2 with 5; the two child states behind it stay as they were.
  bigger.Write(&announced, sizeof announced);
  Child(*prefab, 0)->SetPosition(moved, 0);
  Child(*prefab, 1)->SetPosition(moved, 0);
  bigger.Seek(0);
  prefab->LoadState(bigger);
  // With 5 announced and 2 present, loading stops after the second child, and both are back at
  // their saved places, x = 1 and x = 2.
  EXPECT_FLOAT_EQ(Child(*prefab, 0)->GetPosition()[0], 1.0f);
  EXPECT_FLOAT_EQ(Child(*prefab, 1)->GetPosition()[0], 2.0f);
}

TEST_F(PrefabEntityTest, AnObstacleTemplateNeverActivatesAndAPrototypeKeepsNoBaseTransform) {
  ASSERT_TRUE(Load());
  GameEntity* prototype = harness_.Find<GameEntity>("obstacle_prototype");
  GameEntity* placed = harness_.Find<GameEntity>("obstacle");
  ASSERT_NE(prototype, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_STREQ(placed->GetTypeName(), "GameEntity");
  EXPECT_FLOAT_EQ(prototype->basePosition[0], 0.0f);  // folder-disabled: its transform was not taken
  EXPECT_FLOAT_EQ(placed->basePosition[0], 5.0f);
  // Asking for a start in the active state makes the check count: OnCreated has a reason to
  // activate the entity, and it still stays inactive.
  placed->startActive = 1;
  placed->OnCreated();
  EXPECT_EQ(placed->activated, 0);
}

}  // namespace
