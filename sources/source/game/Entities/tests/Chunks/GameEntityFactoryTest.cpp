// The entity factory: the record-type table (letter case ignored, "Camera" making nothing,
// "ExtraUpgrade" a plain Entity, a plain-flagged template a plain GameEntity at its place), the
// prototype kinds with their unhandled line and the new entity's place at the origin, and the pools
// (filled, taken, bypassed, returned within the spawn budget, destroyed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entities/BackgroundEntity.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Deco.h"
#include "Entities/DirectionEntity.h"
#include "Entities/Gimmicks/GimmickDef.h"
#include "Entities/Gimmicks/GimmickEntity.h"
#include "Entities/LightEntity.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/MenuMap/MenuMapLevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "Entities/PreRenderConfig.h"
#include "Entities/PrefabEntity.h"
#include "Entities/SkyBox.h"
#include "LevelEntities.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::CostlyChild;
using level_test::Faces;
using level_test::TestContainer;

// Members are destroyed in reverse order of declaration: the harness goes first, then the entities
// in made_, and templates_ last. A template therefore outlives the entity made from it. Keep that
// order when adding members.
class GameEntityFactoryTest : public testing::Test {
 protected:
  GameEntityFactoryTest() { harness_.CreateLevel(true); }
  // The pools are static and would carry over into the next test. This body runs before any member
  // is destroyed, so the pooled entities go while the level and their prototypes still exist.
  ~GameEntityFactoryTest() override { GameEntityFactory::DestroyAllPools(); }

  // The entity the factory makes for a template of that name (and plain flag), kept for the test.
  DataEntity* Make(const char* name, bool plain = false) {
    auto t = std::make_unique<EntityTemplate>();
    t->name = kiv::String(name);
    t->flag = plain;
    // The factory takes the template by reference, so the object is held on the heap: growth of
    // templates_ moves only the pointers, not the template.
    DataEntity* made = GameEntityFactory::CreateByType(*t);
    templates_.push_back(std::move(t));
    // A null result, as "Camera" gives, is not stored; anything else is owned by the fixture, so
    // tests must not destroy what Make returns.
    if (made) made_.emplace_back(made);
    return made;
  }
  CostlyChild* Prototype() {
    auto* p = new CostlyChild(types_.ChildTemplate());
    made_.emplace_back(static_cast<Entity*>(p));
    return p;
  }

  std::vector<std::unique_ptr<EntityTemplate>> templates_;
  std::vector<std::unique_ptr<DataEntity>> made_;
  level_test::LevelEntities types_;
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
};

TEST_F(GameEntityFactoryTest, RecordTypesChooseTheClassWhateverTheirLetterCase) {
  const struct {
    const char* type;
    kiv::TypeId id;
    const char* typeName;
  } cases[] = {
      {"PrefabTemplate", PrefabEntity::StaticTypeId(), "PrefabEntity"},
      {"prefabtemplate", PrefabEntity::StaticTypeId(), "PrefabEntity"},
      {"OBSTACLETEMPLATE", GameEntity::StaticTypeId(), "GameEntity"},
      {"LevelDef", GameEntity::StaticTypeId(), "GameEntity"},
      {"DECO", Deco::StaticTypeId(), "Deco"},
      {"light", LightEntity::StaticTypeId(), "LightEntity"},
      {"globalParams", GameEntity::StaticTypeId(), "GameEntity"},
      {"GLOBALSOUNDPARAMS", GameEntity::StaticTypeId(), "GameEntity"},
      {"background", BackgroundEntity::StaticTypeId(), "BackgroundEntity"},
      {"PreRenderConfig", PreRenderConfig::StaticTypeId(), "PreRenderConfig"},
      {"miniGameConfig", MiniGameConfigEntity::StaticTypeId(), "MiniGameConfigEntity"},
      {"MenuMapConfig", MenuMapConfig::StaticTypeId(), "MenuMapConfig"},
      {"menumaplevel", MenuMapLevel::StaticTypeId(), "MenuMapLevel"},
      {"MenuMapLevelDef", MenuMapLevelDef::StaticTypeId(), "MenuMapLevelDef"},
      {"MENUMAPLEVELSTAR", MenuMapLevelStar::StaticTypeId(), "MenuMapLevelStar"},
      {"MenuMapLevelStarDef", MenuMapLevelStarDef::StaticTypeId(), "MenuMapLevelStarDef"},
      {"extraupgrade", Entity::StaticTypeId(), "Entity"},
      {"ExtraUpgrade", Entity::StaticTypeId(), "Entity"},
      {"Lasers", Entity::StaticTypeId(), "Entity"},
      {"PathPoint", Entity::StaticTypeId(), "Entity"},
      {"directionEntity", DirectionEntity::StaticTypeId(), "DirectionEntity"},
      {"gimmickDef", GimmickDef::StaticTypeId(), "GimmickDef"},
      {"GIMMICKENTITY", GimmickEntity::StaticTypeId(), "GimmickEntity"},
      {"skybox", SkyBox::StaticTypeId(), "SkyBox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    DataEntity* made = Make(c.type);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(c.id));
    // The name pins the exact class, where the kind test alone could also pass for a class derived
    // from it.
    EXPECT_STREQ(made->GetTypeName(), c.typeName);
  }
  EXPECT_FALSE(Make("ExtraUpgrade")->IsKindOf(ScriptEntity::StaticTypeId()));
  for (const char* camera : {"Camera", "camera", "CAMERA"}) EXPECT_EQ(Make(camera), nullptr) << camera;
  // The whole name has to match: one more letter than "Camera" and an entity is made again.
  EXPECT_NE(Make("Cameras"), nullptr);
}

TEST_F(GameEntityFactoryTest, APlainFlaggedTemplateIsAPlainGameEntityAtItsPlaceInTheOrder) {
  // Types before the plain flag's place keep their class; later ones and unknown ones do not.
  EXPECT_STREQ(Make("deco", true)->GetTypeName(), "Deco");
  // This row gives a GameEntity with or without the flag, so it says nothing about the order;
  // "deco" and "Background" do.
  EXPECT_STREQ(Make("leveldef", true)->GetTypeName(), "GameEntity");
  // Without the flag the same name gives a BackgroundEntity, so the flag is tested ahead of that
  // row.
  DataEntity* background = Make("Background", true);
  EXPECT_STREQ(background->GetTypeName(), "GameEntity");
  EXPECT_FALSE(background->IsKindOf(BackgroundEntity::StaticTypeId()));
  // An unlisted name ends as a GameEntity only because of the flag.
  DataEntity* unknown = Make("Something", true);
  EXPECT_TRUE(unknown->IsKindOf(GameEntity::StaticTypeId()));
  EXPECT_EQ(Make("Camera", true), nullptr);  // "Camera" comes first
  EXPECT_STREQ(Make("ExtraUpgrade", true)->GetTypeName(), "Entity");
}

TEST_F(GameEntityFactoryTest, PrototypeKindsMakeCopiesAtTheOriginAndUnknownKindsNothing) {
  CostlyChild* prototype = Prototype();
  const float at[3] = {5, 6, 7};
  // A place away from zero on every axis, so that a copied position could not pass for the origin
  // below.
  prototype->SetPosition(at, 1);
  GameEntity* copy = GameEntityFactory::CreateFromTemplate(prototype);
  ASSERT_NE(copy, nullptr);
  made_.emplace_back(static_cast<Entity*>(copy));
  EXPECT_TRUE(copy->IsKindOf(CostlyChild::StaticTypeId()));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->GetPosition()[i], 0.0f);
  EXPECT_FLOAT_EQ(copy->basePosition[0], 5.0f);  // the prototype's place is its base

  auto unknown = std::make_unique<Faces>(types_.FacesTemplate());
  // With a null maker installed the kind counts as unhandled: creation gives null and logs one
  // line with the type's name.
  GameEntityFactory::InstallPrototypeKind("Faces", nullptr);
  EXPECT_EQ(GameEntityFactory::CreateFromTemplate(unknown.get()), nullptr);
  EXPECT_EQ(log_.Count("[GameEntityFactory] Unhandled game entity type - 'Faces'"), 1u);
  EXPECT_EQ(GameEntityFactory::CreateFromTemplate(nullptr), nullptr);
}

TEST_F(GameEntityFactoryTest, APoolOfThreeServesThreeTakesAndWarnsOnTheFourth) {
  CostlyChild* prototype = Prototype();
  GameEntityFactory::FillPool(prototype, 3);
  // Pools are keyed by the prototype's address, so two prototypes of one class have separate
  // pools.
  ASSERT_EQ(GameEntityFactory::Pools().at(prototype).size(), 3u);
  std::vector<GameEntity*> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(GameEntityFactory::CreateEntity(prototype));
  EXPECT_EQ(log_.Count("Pool size is lower than needed"), 0u);
  // The pool is now empty, yet the take still succeeds: a new entity is made and one warning
  // logged.
  taken.push_back(GameEntityFactory::CreateEntity(prototype));
  EXPECT_EQ(log_.Count("[GameEntityFactory] CreateEntity 'CostlyChild': Pool size is lower than needed"), 1u);
  for (GameEntity* e : taken) {
    ASSERT_NE(e, nullptr);
    // The fourth entity has the handler too, which is how it joins the pool on release although it
    // was never in it.
    EXPECT_TRUE(e->releaseHandler);
    EXPECT_EQ(e->activated, 0);
  }
  // An emptied pool keeps its entry in the map; at() would throw if it had been removed.
  EXPECT_TRUE(GameEntityFactory::Pools().at(prototype).empty());
  // Released, reset and back: the pool grew to the most in use at once.
  for (GameEntity* e : taken) e->Unlink();
  // Unlink only queues an entity; the frames do the reset and the return. Three filled plus one
  // made on demand gives four.
  harness_.Frames(2);
  EXPECT_EQ(GameEntityFactory::Pools().at(prototype).size(), 4u);
}

TEST_F(GameEntityFactoryTest, TheBypassAndUnpoolablePrototypesGiveFreshEntities) {
  CostlyChild* prototype = Prototype();
  GameEntityFactory::FillPool(prototype, 1);
  // Every raise needs its lower, or later takes would go on ignoring the pools.
  GameEntityFactory::RaisePoolBypass();
  GameEntity* fresh = GameEntityFactory::CreateEntity(prototype);
  GameEntityFactory::LowerPoolBypass();
  ASSERT_NE(fresh, nullptr);
  // Without a release handler the entity has no way back to a pool, so the test destroys it
  // itself.
  EXPECT_FALSE(fresh->releaseHandler);
  EXPECT_EQ(GameEntityFactory::Pools().at(prototype).size(), 1u);
  fresh->Destroy();

  TestContainer* container = new TestContainer(types_.ContainerTemplate());  // not poolable
  made_.emplace_back(static_cast<Entity*>(container));
  GameEntity* copy = GameEntityFactory::CreateEntity(container);
  ASSERT_NE(copy, nullptr);
  // count() is used since no entry may exist for this prototype, not even an empty one.
  EXPECT_EQ(GameEntityFactory::Pools().count(container), 0u);
  EXPECT_EQ(log_.Count("Pool size"), 0u);
  copy->Destroy();
}

TEST_F(GameEntityFactoryTest, AReleasedContainerReturnsOnlyOnceItsChildrenAreResetOverFrames) {
  CostlyChild* child = Prototype();
  auto* prototype = new TestContainer(types_.ContainerTemplate());
  made_.emplace_back(static_cast<Entity*>(prototype));
  // Set before FillPool, as a container made from this template is not poolable by default.
  prototype->poolable = true;
  for (int i = 0; i < 6; ++i) prototype->Add(child, static_cast<float>(i));
  GameEntityFactory::FillPool(prototype, 1);
  GameEntity* container = GameEntityFactory::CreateEntity(prototype);
  ASSERT_NE(container, nullptr);
  container->Unlink();
  ASSERT_EQ(GameEntityFactory::ReleasedCount(), 1u);

  harness_.FrameState().containerSpawnBudgetUs = 1000;
  harness_.Frame();  // a frame sets the budget that the next frame's returns use
  // Each child reset now uses 300 of the 1000. A reset starts while any budget is left, so it runs
  // 1000, 700, 400, 100, -200: the fourth overruns and the fifth waits.
  CostlyChild::cost = 300;
  harness_.Frame();  // four of the six children are reset
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 1u);
  // A partly reset container stays out of the pool, so no take can receive it with stale children.
  EXPECT_TRUE(GameEntityFactory::Pools().at(prototype).empty());
  // A fresh budget covers the last two children, 600 of 1000, and the container goes back.
  harness_.Frame();
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 0u);
  EXPECT_EQ(GameEntityFactory::Pools().at(prototype).size(), 1u);
}

TEST_F(GameEntityFactoryTest, NoBudgetLeftReturnsNothing) {
  CostlyChild* prototype = Prototype();
  GameEntityFactory::FillPool(prototype, 1);
  GameEntity* e = GameEntityFactory::CreateEntity(prototype);
  e->Unlink();
  // A negative budget is an ordinary case, since the last reset of a frame may overrun; it must
  // act like zero and leave the queue as it was.
  for (std::int64_t budget : {std::int64_t{0}, std::int64_t{-5}}) {
    harness_.Level().SpawnBudget() = budget;
    GameEntityFactory::ReturnReleased();
    EXPECT_EQ(GameEntityFactory::ReleasedCount(), 1u);
  }
  // Any amount above zero lets a return begin; it is not compared with the cost of the work first.
  harness_.Level().SpawnBudget() = 1;
  GameEntityFactory::ReturnReleased();
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 0u);
}

TEST_F(GameEntityFactoryTest, DestroyingThePoolsLeavesNothingBehindAndLateReleasesAreDestroyed) {
  CostlyChild* prototype = Prototype();
  GameEntityFactory::FillPool(prototype, 3);
  GameEntity* released = GameEntityFactory::CreateEntity(prototype);
  GameEntity* inUse = GameEntityFactory::CreateEntity(prototype);
  // The three entities are now in three states: one pooled, one queued for return, one in use.
  // Destroying the pools has to clear the first two and leave the third alone.
  released->Unlink();
  GameEntityFactory::DestroyAllPools();
  EXPECT_TRUE(GameEntityFactory::Pools().empty());
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 0u);
  // The one still in use comes back after its pool is gone: it is destroyed, not pooled.
  inUse->Unlink();
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 1u);
  // The queue is still worked off without a pool, and the late entity must not create a new entry
  // for its prototype.
  harness_.Frames(2);
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 0u);
  EXPECT_TRUE(GameEntityFactory::Pools().empty());
}

}  // namespace
