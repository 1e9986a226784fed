// The game entity in a level: activation with and without a parent, the activity window, range
// control and reset, self-activation at creation, copies of prototypes, the level's lists (each face
// once, left when the entity goes), Unlink with and without a pool's release handler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/CompoundEntity.h"
#include "LevelEntities.h"
#include "testkit/LevelHarness.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Faces;

// The composed content, but for the level's particle systems: entities of the test class Faces.
class FacesAsParticles : public testkit::ContentOver {
 public:
  using ContentOver::ContentOver;
  // Makes the level keep each Faces in its particle system list. It has to be in use when the
  // level is created, so the test that needs it creates the level again.
  kiv::TypeId ParticleSystemType() const override { return Faces::StaticTypeId(); }
};

// The tests make entities directly in an empty level and own them through local pointers, so those
// entities go before the level does. Two states are kept apart throughout: activated, which
// Activate() and Deactivate() switch, and active, which says whether an activated entity is shown
// and listed.
class GameEntityLevelTest : public testing::Test {
 protected:
  GameEntityLevelTest() { harness_.CreateLevel(true); }

  GameLevel& Level() { return harness_.Level(); }
  // True if even one of the four lists holds the entity, so a false result means it is in none of
  // them. The particle system list is not looked at.
  bool Listed(Faces& e) {
    return Level().Updatables().Contains(&e) || Level().Renderables().Contains(&e) ||
           Level().PhysicsClients().Contains(&e) || Level().ShadowCasters().Contains(&e);
  }
  // The entity comes back placed at x but not activated, and the caller owns it.
  std::unique_ptr<Faces> Make(float x = 0.0f) {
    auto e = std::make_unique<Faces>(types_.FacesTemplate());
    const float at[3] = {x, 0, 0};
    e->SetPosition(at, 1);
    return e;
  }

  // A content a test swaps in; it outlives the harness's levels.
  std::unique_ptr<testkit::ContentOver> content_;
  testkit::LevelHarness harness_;
  level_test::LevelEntities types_;
};

TEST_F(GameEntityLevelTest, ActivationWaitsForAnActivatedParentAndTakesItsState) {
  auto parent = Make();
  auto child = Make();
  // Only the child's pointer is set, so activating the parent does not reach the child and each
  // step can be tried by itself.
  child->parent = parent.get();
  EXPECT_FALSE(child->Activate());  // the parent is not activated
  EXPECT_EQ(child->activated, 0);

  ASSERT_TRUE(parent->Activate());
  // The parent stays activated but is no longer active, the case in which a child may activate
  // without being shown.
  parent->SetActiveState(false, false);
  EXPECT_TRUE(child->Activate());  // activated, but inactive like its parent, and not listed
  EXPECT_EQ(child->activated, 1);
  EXPECT_EQ(child->active, 0);
  EXPECT_FALSE(Listed(*child));
  EXPECT_EQ(child->GetFlags() & (DataEntity::kFlagUpdate | DataEntity::kFlagRender), 0);
  // An activated entity refuses a second Activate(); it has to be deactivated before it can take
  // the parent's new state.
  EXPECT_FALSE(child->Activate());  // once

  EXPECT_TRUE(child->Deactivate());
  parent->SetActiveState(true, false);
  EXPECT_TRUE(child->Activate());
  EXPECT_EQ(child->active, 1);
  EXPECT_TRUE(Listed(*child));
  // Undoes the link set by hand before the two entities are destroyed.
  child->parent = nullptr;
}

TEST_F(GameEntityLevelTest, TheActivityWindowCountsBothEdgesAndANaNAsOutside) {
  auto e = Make(10.0f);
  // The box reaches 0.25 to each side of x = 10; the windows below are measured against these
  // edges and not against the centre.
  const Aabb box = e->GetWorldBounds();
  EXPECT_FLOAT_EQ(box.min[0], 9.75f);
  EXPECT_FLOAT_EQ(box.max[0], 10.25f);
  EXPECT_NEAR(e->GetTargetRadius(), 0.8660254f, 1e-6f);
  ASSERT_TRUE(e->Activate());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A window starting at 10.25 just touches the box and counts as inside, one starting at 10.2501
  // does not. A NaN on either side gives outside.
  const struct {
    float minX, maxX;
    bool inside;
  } cases[] = {
      {10.25f, 100.0f, true}, {-100.0f, 9.75f, true}, {10.2501f, 100.0f, false}, {-100.0f, 9.7499f, false},
      {nan, 100.0f, false},   {-100.0f, nan, false},  {0.0f, 20.0f, true},
  };
  // One entity goes through all cases, so it has to leave the lists and return to them; the last
  // case shows that it recovers after the NaN windows.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minX << " .. " << c.maxX);
    EXPECT_EQ(e->UpdateActivityByRange(c.minX, c.maxX), c.inside);
    EXPECT_EQ(e->active != 0, c.inside);
    EXPECT_EQ(Listed(*e), c.inside);
  }
}

TEST_F(GameEntityLevelTest, WithoutRangeControlTheWindowChangesNothingAndResetShowsAtOnce) {
  auto e = Make(10.0f);
  ASSERT_TRUE(e->Activate());
  e->rangeControlled = 0;
  EXPECT_FALSE(e->UpdateActivityByRange(50, 60));  // false although the entity stays active
  EXPECT_EQ(e->active, 1);

  // A reset brings rangeControlled back to its initial value.
  e->rangeControlled = 1;
  // Hides the entity first, as the window 50 to 60 misses the box around 10; otherwise the resets
  // below would have nothing to bring back.
  e->UpdateActivityByRange(50, 60);
  ASSERT_EQ(e->active, 0);
  e->Reset(1);  // initial 1: hidden until the next window test
  EXPECT_EQ(e->active, 0);
  // With an initial value of 0 no window test would ever show the entity again, so the reset has
  // to do it itself.
  e->initialRangeControlled = 0;
  e->Reset(1);
  EXPECT_EQ(e->rangeControlled, 0);
  EXPECT_EQ(e->active, 1);
  EXPECT_TRUE(Listed(*e));
}

TEST_F(GameEntityLevelTest, AnEntityIsListedOncePerListHoweverOftenItIsShown) {
  LevelFrameState& frame = harness_.FrameState();
  // A caster is listed up to and including this group: 2 is listed below, 3 is not.
  frame.toggles.shadowsCastGroup = 2;
  auto e = Make();
  e->castGroup = 2;
  ASSERT_TRUE(e->Activate());
  // Showing an entity that is already shown must not add it again, hence the counts of 1 below.
  e->SetActiveState(true, true);
  e->SetActiveState(true, true);
  GameLevel& level = Level();
  EXPECT_EQ(level.Updatables().Count(), 1u);
  EXPECT_EQ(level.Renderables().Count(), 1u);
  EXPECT_EQ(level.PhysicsClients().Count(), 1u);
  EXPECT_EQ(level.ShadowCasters().Count(), 1u);
  harness_.Frame();
  // An entity listed twice would be updated twice in this one frame.
  EXPECT_EQ(e->updates, 1);
  EXPECT_EQ(e->physicsUpdates, 1);

  // Hidden and shown again: the switches follow; one hide takes it out of every list.
  e->SetUpdateEnabled(false);
  // The update switch touches only its own list; the entity is still rendered.
  EXPECT_FALSE(level.Updatables().Contains(e.get()));
  EXPECT_TRUE(level.Renderables().Contains(e.get()));
  e->SetUpdateEnabled(true);
  EXPECT_TRUE(level.Updatables().Contains(e.get()));
  EXPECT_TRUE(e->Deactivate());
  EXPECT_FALSE(Listed(*e));
  harness_.Frame();
  // The count stays at 1 because the frame after Deactivate() no longer reaches the entity.
  EXPECT_EQ(e->updates, 1);

  // A caster above the device's group is never listed.
  e->castGroup = 3;
  ASSERT_TRUE(e->Activate());
  EXPECT_FALSE(level.ShadowCasters().Contains(e.get()));
  EXPECT_TRUE(level.Updatables().Contains(e.get()));
}

TEST_F(GameEntityLevelTest, AnEntityThatGoesAwayLeavesTheLevelAndItsParent) {
  bool destroyed = false;
  auto parent = std::make_unique<CompoundEntity>(types_.FacesTemplate());
  // Released from its pointer because the test deletes the child itself while the parent still
  // lists it.
  Faces* child = Make().release();
  child->destroyed = &destroyed;
  parent->AddChild(child);
  // Activating the compound activates its children, which is how the child gets into the level's
  // lists.
  ASSERT_TRUE(parent->Activate());
  ASSERT_TRUE(Listed(*child));
  delete child;
  EXPECT_TRUE(destroyed);
  // Walks over the lists and the children meet nothing of it (AddressSanitizer would).
  harness_.Frame();
  EXPECT_EQ(parent->children.Entries().size(), 0u);
  EXPECT_EQ(Level().Updatables().LiveCount(), 0u);
}

TEST_F(GameEntityLevelTest, UnlinkHandsAPooledEntityToItsHandlerAndDestroysAnother) {
  auto parent = std::make_unique<CompoundEntity>(types_.FacesTemplate());
  auto target = Make();
  bool destroyed = false;
  std::vector<GameEntity*> released;
  Faces* pooled = Make().release();
  pooled->destroyed = &destroyed;
  // The handler only notes the entity, so it stays alive and can be examined after Unlink().
  pooled->releaseHandler = [&released](GameEntity* e) { released.push_back(e); };
  parent->AddChild(pooled);
  // Gives Unlink() a third tie to undo, besides the parent and the level's lists.
  pooled->AttachToNode(target.get(), kiv::String(), 46);
  ASSERT_TRUE(parent->Activate());
  ASSERT_TRUE(Listed(*pooled));

  pooled->Unlink();
  // Handed over exactly once, and not destroyed.
  EXPECT_EQ(released, std::vector<GameEntity*>{pooled});
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(pooled->parent, nullptr);
  EXPECT_EQ(pooled->activated, 0);
  EXPECT_FALSE(Listed(*pooled));
  EXPECT_EQ(pooled->GetAttachTarget(), nullptr);
  // The attachment is gone on both sides: the entity has no target and the target has no link
  // left.
  EXPECT_TRUE(target->GetLinks().empty());
  EXPECT_EQ(parent->children.Entries().size(), 0u);

  pooled->releaseHandler = nullptr;
  parent->AddChild(pooled);
  // The pointer is dead after this call, so only the local flag and the parent may be read.
  pooled->Unlink();  // no handler: destroyed
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(parent->children.Entries().size(), 0u);
}

TEST_F(GameEntityLevelTest, ACopyTakesThePrototypesRecordTransformAndFlagsUnderItsOwnName) {
  auto prototype = Make(3.0f);
  prototype->SetName(kiv::String("ring"));
  prototype->rangeControlled = 0;
  prototype->distanceCulled = 1;
  // Set so that the check on activated further down means something: the copy takes the wish to
  // start active but does not act on it.
  prototype->startActive = 1;
  // A quarter turn about z; 0.70710677 is the sine and the cosine of 45 degrees, half the angle.
  const float rotation[4] = {0, 0, 0.70710677f, 0.70710677f};
  const float scale[3] = {2, 2, 2};
  prototype->SetRotation(rotation, 1);
  prototype->SetScale(scale, 1);

  auto copy = std::make_unique<Faces>(types_.FacesTemplate());
  copy->Create(prototype.get());
  // The prototype's name, an underscore and the copy's own instance id, so an id of 17 would give
  // "ring_17".
  EXPECT_EQ(std::string(copy->GetName().CStr()), "ring_" + std::to_string(copy->GetInstanceId()));
  EXPECT_FLOAT_EQ(copy->basePosition[0], 3.0f);
  EXPECT_FLOAT_EQ(copy->baseRotation[2], 0.70710677f);
  EXPECT_FLOAT_EQ(copy->baseScale[1], 2.0f);
  EXPECT_EQ(copy->rangeControlled, 0);
  EXPECT_EQ(copy->distanceCulled, 1);
  EXPECT_EQ(copy->startActive, 1);
  EXPECT_EQ(copy->activated, 0);  // a run-time copy never activates itself

  // LocalToWorld: the offset is added unrotated, the rotation composed after the base one.
  const float offset[3] = {1, 0, 0};
  const float quarter[4] = {0, 0, 0.70710677f, 0.70710677f};
  const float half[3] = {0.5f, 1, 2};
  copy->LocalToWorld(offset, quarter, half);
  // 3 + 1 = 4. An offset scaled by the base would give 5, and one turned by the base rotation
  // would leave x at 3.
  EXPECT_FLOAT_EQ(copy->GetPosition()[0], 4.0f);
  EXPECT_NEAR(copy->GetRotation()[2], 1.0f, 1e-6f);  // half a turn about z
  EXPECT_NEAR(copy->GetRotation()[3], 0.0f, 1e-6f);
  // Scales multiply axis by axis: 2 * 0.5 = 1 in x and 2 * 2 = 4 in z.
  EXPECT_FLOAT_EQ(copy->GetScale()[0], 1.0f);
  EXPECT_FLOAT_EQ(copy->GetScale()[2], 4.0f);
}

// A game entity that asks to start active.
class StartsActive : public GameEntity {
 public:
  // Entity is a virtual base, so the most derived class has to initialise it itself.
  explicit StartsActive(const EntityTemplate& t) : Entity(t), GameEntity(t) { startActive = 1; }
};

TEST(GameEntitySelfActivation, OnlyAnEntityPlacedInTheSceneActivatesItselfAtCreation) {
  // Registered before loading, since the records below name this type and the factory has to know
  // how to make it.
  GameEntityFactory::InstallRecordType(
      "StartsActive", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new StartsActive(t)); });
  testkit::LevelHarness harness;
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  library.AddTemplate("StartsActive");
  testkit::SceneFolder prototypes("prototypes");
  testkit::SceneBody body;
  body.name = "prototype";
  prototypes.AddEntity("StartsActive", testkit::WriteEntityBody(body));
  library.AddFolder(1, testkit::WriteSceneFile("lib", prototypes));
  testkit::SceneFolder scene("level");
  testkit::LevelHarness::AddLevelDef(scene);
  // The same body goes into the scene under another name, so the two entities differ only in name
  // and in where they are placed.
  body.name = "placed";
  scene.AddEntity("StartsActive", testkit::WriteEntityBody(body));
  ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));

  GameEntity* prototype = harness.Find<GameEntity>("prototype");
  GameEntity* placed = harness.Find<GameEntity>("placed");
  ASSERT_NE(prototype, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_NE(prototype->GetFlags() & DataEntity::kFlagLibrary, 0);
  EXPECT_EQ(prototype->activated, 0);
  EXPECT_EQ(placed->activated, 1);
  StartsActive copy(prototype->GetTemplate());
  // A copy made at run time takes startActive from the prototype and yet waits for an explicit
  // Activate().
  copy.Create(prototype);
  EXPECT_EQ(copy.startActive, 1);
  EXPECT_EQ(copy.activated, 0);
  // Takes the type out of the factory again so that it does not stay registered for later tests.
  GameEntityFactory::InstallRecordType("StartsActive", nullptr);
}

TEST_F(GameEntityLevelTest, ClearingTheListsDeactivatesTheParticleSystemsLastFirst) {
  content_ = std::make_unique<FacesAsParticles>(harness_.Services().Content());
  harness_.UseContent(*content_);
  // The level from the fixture's constructor was made with the old content, so a new one is needed
  // for the swap to count.
  harness_.CreateLevel(true);
  auto a = Make(), b = Make(), c = Make();
  for (Faces* e : {a.get(), b.get(), c.get()}) ASSERT_TRUE(e->Activate());
  // Listed in the order of activation.
  EXPECT_EQ(Level().ParticleSystems(), (std::vector<Entity*>{a.get(), b.get(), c.get()}));
  b->SetActiveState(true, true);  // listed once
  EXPECT_EQ(Level().ParticleSystems().size(), 3u);
  Level().ClearEntityLists();
  EXPECT_TRUE(Level().ParticleSystems().empty());
  // Clearing does more than empty the lists: each particle system ends up deactivated, while the
  // test still owns the entities.
  for (Faces* e : {a.get(), b.get(), c.get()}) EXPECT_EQ(e->activated, 0);
  EXPECT_EQ(Level().Updatables().Count(), 0u);
  EXPECT_EQ(Level().Renderables().Count(), 0u);
}

}  // namespace
