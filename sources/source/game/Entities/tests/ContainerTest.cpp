// Compound entities and containers: the bounds that cover the children, the activity window passed
// on, spawning, resetting, activating and unlinking children in slices of a time budget (one unit
// per child, sub-containers depth first), pooled containers, and the count of pooled entities.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CompoundEntity.h"
#include "Entities/EntityContainer.h"
#include "LevelEntities.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::CostlyChild;
using level_test::TestContainer;
using Names = std::vector<std::string>;

class ContainerTest : public testing::Test {
 protected:
  ContainerTest() {
    harness_.CreateLevel(true);
    CostlyChild::journal = &journal_;
  }
  ~ContainerTest() override {
    GameEntityFactory::DestroyAllPools();
    CostlyChild::journal = nullptr;
  }

  CostlyChild* Prototype(const char* name, float x = 0.0f) {
    auto* p = new CostlyChild(types_.ChildTemplate());
    p->SetName(kiv::String(name));
    const float at[3] = {x, 0, 0};
    p->SetPosition(at, 1);
    prototypes_.emplace_back(p);
    return p;
  }
  std::unique_ptr<TestContainer> Container(const char* name = "box") {
    auto c = std::make_unique<TestContainer>(types_.ContainerTemplate());
    c->SetName(kiv::String(name));
    return c;
  }
  // The names of the children, in list order, without the "_<id>" a copy gets.
  static Names ChildNames(CompoundEntity& compound) {
    Names names;
    compound.ForEachChild([&names](GameEntity* child) {
      std::string name = child->GetName().CStr();
      names.push_back(name.substr(0, name.rfind('_')));
    });
    return names;
  }
  Names Journal(const std::string& what) {
    Names out;
    for (const std::string& line : journal_) {
      if (line.rfind(what, 0) == 0) {
        const std::string name = line.substr(what.size());
        out.push_back(name.substr(0, name.rfind('_')));
      }
    }
    return out;
  }

  // The prototypes outlive the harness's level (its pools hold copies of them).
  std::vector<std::unique_ptr<GameEntity>> prototypes_;
  level_test::LevelEntities types_;
  testkit::LevelHarness harness_;
  Names journal_;
};

TEST_F(ContainerTest, TheFirstChildReplacesTheDefaultBoxAndLaterOnesGrowIt) {
  auto compound = std::make_unique<CompoundEntity>(types_.ContainerTemplate());
  const float at[3] = {100, 0, 0};
  compound->SetPosition(at, 1);
  EXPECT_EQ(compound->bounds, Aabb::Unit());
  auto* a = new CostlyChild(types_.ChildTemplate());
  const float aAt[3] = {102, 0, 0};
  a->SetPosition(aAt, 1);
  compound->AddChild(a);
  EXPECT_EQ(compound->bounds, Aabb(1.75f, -0.25f, -0.25f, 2.25f, 0.25f, 0.25f));
  auto* b = new CostlyChild(types_.ChildTemplate());
  const float bAt[3] = {95, 0, 1};
  b->SetPosition(bAt, 1);
  compound->AddChild(b);
  EXPECT_EQ(compound->bounds, Aabb(-5.25f, -0.25f, -0.25f, 2.25f, 0.25f, 1.25f));
  EXPECT_EQ(compound->GetWorldBounds().min[0], 94.75f);

  compound->DetachChild(a);
  compound->DetachChild(b);
  compound->RecomputeBounds();  // no child: the box stays
  EXPECT_EQ(compound->bounds, Aabb(-5.25f, -0.25f, -0.25f, 2.25f, 0.25f, 1.25f));
  delete a;
  delete b;
}

TEST_F(ContainerTest, ACompoundThatStaysInTheWindowLeavesItsChildrenAloneUntilItLeaves) {
  auto compound = std::make_unique<CompoundEntity>(types_.ContainerTemplate());
  auto* child = new CostlyChild(types_.ChildTemplate());
  compound->AddChild(child);
  ASSERT_TRUE(compound->Activate());
  ASSERT_EQ(child->active, 1);
  child->SetActiveState(false, false);  // hidden by hand: an inside test does not show it again
  EXPECT_TRUE(compound->UpdateActivityByRange(-10, 10));
  EXPECT_EQ(child->active, 0);
  child->SetActiveState(true, false);
  EXPECT_FALSE(compound->UpdateActivityByRange(50, 60));
  EXPECT_EQ(child->active, 0);  // leaving hides every child
  EXPECT_TRUE(compound->UpdateActivityByRange(-10, 10));
  EXPECT_EQ(child->active, 1);  // coming back shows them
}

TEST_F(ContainerTest, APartlySpawnedContainerKeepsItsBoundsUntilEveryRecordIsSpawned) {
  auto container = Container();
  for (float x : {3.0f, 6.0f, 9.0f}) container->Add(Prototype("ring", 0), x);
  container->BeginSpawn(/*defer=*/true);
  std::int64_t budget = 1;  // one child, then the budget is spent
  CostlyChild::cost = 10;
  EXPECT_FALSE(container->SpawnTimeSliced(budget));
  EXPECT_EQ(container->children.Count(), 1u);
  EXPECT_EQ(container->bounds, Aabb(8.75f, -0.25f, -0.25f, 9.25f, 0.25f, 0.25f));  // as AddChild left it
  container->RecomputeBounds();
  EXPECT_EQ(container->bounds, Aabb(8.75f, -0.25f, -0.25f, 9.25f, 0.25f, 0.25f));
  budget = 1000;
  EXPECT_TRUE(container->SpawnTimeSliced(budget));
  EXPECT_EQ(container->bounds, Aabb(2.75f, -0.25f, -0.25f, 9.25f, 0.25f, 0.25f));
  EXPECT_EQ(container->deferSpawning, 0);
}

// Ten children at 300 us each within a budget of 1000 us: four a call (the fourth overruns).
TEST_F(ContainerTest, TimeSlicedWorkDoesFourUnitsOf300MicrosecondsWithABudgetOf1000) {
  auto container = Container();
  for (int i = 0; i < 10; ++i) container->Add(Prototype(("c" + std::to_string(i)).c_str()), static_cast<float>(i));
  container->BeginSpawn(/*defer=*/true);
  CostlyChild::cost = 300;
  const auto budget = [] { return std::int64_t{1000}; };

  std::vector<std::size_t> spawned;
  std::int64_t left = 0;
  for (int call = 0; call < 3; ++call) {
    left = budget();
    container->SpawnTimeSliced(left);
    spawned.push_back(container->children.Count());
  }
  EXPECT_EQ(spawned, (std::vector<std::size_t>{4, 8, 10}));
  EXPECT_EQ(left, 400);  // the last call did two

  journal_.clear();
  std::vector<std::size_t> reset;
  for (int call = 0; call < 3; ++call) {
    left = budget();
    const bool done = container->ResetChildrenTimeSliced(left, 1);
    reset.push_back(Journal("reset ").size());
    EXPECT_EQ(done, call == 2);
  }
  EXPECT_EQ(reset, (std::vector<std::size_t>{4, 8, 10}));

  journal_.clear();
  container->activationPending = 1;
  std::vector<std::size_t> activated;
  for (int call = 0; call < 3; ++call) {
    left = budget();
    container->ActivateChildrenTimeSliced(left);
    activated.push_back(Journal("activate ").size());
  }
  EXPECT_EQ(activated, (std::vector<std::size_t>{4, 8, 10}));
  EXPECT_EQ(container->activationPending, 0);
}

TEST_F(ContainerTest, SubContainersAreWorkedDepthFirstAndCarryTheKeepActiveSwitch) {
  TestContainer* subPrototype = new TestContainer(types_.ContainerTemplate());
  subPrototype->SetName(kiv::String("sub"));
  prototypes_.emplace_back(subPrototype);
  subPrototype->Add(Prototype("s2"), 0);
  subPrototype->Add(Prototype("s1"), 1);
  auto container = Container();
  // Records spawn from the last: the children come out as a, sub, b.
  container->Add(Prototype("b"), 2);
  container->Add(subPrototype, 1);
  container->Add(Prototype("a"), 0);
  container->BeginSpawn(/*defer=*/false);
  ASSERT_EQ(ChildNames(*container), (Names{"a", "sub", "b"}));
  ASSERT_EQ(container->subContainers.size(), 1u);
  TestContainer* sub = static_cast<TestContainer*>(container->subContainers[0]);
  EXPECT_EQ(ChildNames(*sub), (Names{"s1", "s2"}));
  EXPECT_EQ(sub->owner, container.get());
  // The owner heard of every child spawned below it.
  EXPECT_EQ(container->spawned.size(), 5u);

  container->keepChildrenActive = 0;
  journal_.clear();
  std::int64_t budget = 1000000;
  EXPECT_TRUE(container->ActivateChildrenTimeSliced(budget));
  EXPECT_EQ(Journal("activate "), (Names{"a", "s1", "s2", "b"}));
  // Activated, then hidden for the activity window to show.
  for (GameEntity* child : container->spawned) {
    if (kiv::IsKindOf<TestContainer>(child)) continue;
    EXPECT_EQ(child->activated, 1);
    EXPECT_EQ(child->active, 0);
  }
  EXPECT_EQ(sub->keepChildrenActive, 0);
  container->UpdateActivityByRange(-10, 10);
  for (GameEntity* child : container->spawned) EXPECT_EQ(child->active, 1);
}

TEST_F(ContainerTest, ActivatingAContainerLeavesItsChildrenToTheFollowingFrames) {
  auto container = Container();
  for (int i = 0; i < 6; ++i) container->Add(Prototype("c"), 0);
  container->BeginSpawn(false);
  CostlyChild::cost = 300;
  harness_.FrameState().containerActivationBudgetUs = 1000;
  ASSERT_TRUE(container->Activate());
  EXPECT_EQ(container->active, 1);
  EXPECT_TRUE(Journal("activate ").empty());
  EXPECT_TRUE(harness_.Level().Updatables().Contains(container.get()));
  harness_.Frame();
  EXPECT_EQ(Journal("activate ").size(), 4u);
  harness_.Frame();
  EXPECT_EQ(Journal("activate ").size(), 6u);
  // No work left: it leaves the update list.
  EXPECT_FALSE(harness_.Level().Updatables().Contains(container.get()));
  EXPECT_EQ(container->updateRegistered, 0);

  // Deactivated midway, an activation starts afresh.
  container->Deactivate();
  journal_.clear();
  container->Activate();
  harness_.Frame();
  container->Deactivate();
  container->Activate();
  harness_.Frames(2);
  EXPECT_EQ(Journal("activate ").size(), 4u + 6u);
  for (GameEntity* child : container->spawned) EXPECT_EQ(child->active, 1);
}

TEST_F(ContainerTest, APooledContainerSpawnsFreshChildrenAndIsDoneAtOnce) {
  testkit::LogCapture log;
  CostlyChild* ring = Prototype("ring");
  TestContainer* prototype = new TestContainer(types_.ContainerTemplate());
  prototypes_.emplace_back(prototype);
  prototype->poolable = true;
  prototype->Add(ring, 0);
  prototype->Add(ring, 1);

  // A copy made at run time spawns its children when it is created, from no pool.
  GameEntity* copy = GameEntityFactory::CreateFromTemplate(prototype);
  ASSERT_NE(copy, nullptr);
  auto* container = static_cast<TestContainer*>(copy);
  EXPECT_EQ(container->children.Count(), 2u);
  EXPECT_TRUE(GameEntityFactory::Pools().empty());
  EXPECT_EQ(log.Count("Pool size is lower than needed"), 0u);
  EXPECT_EQ(GameEntityFactory::PoolBypass(), 0);
  std::int64_t budget = 1;
  container->spawnRecords.push_back(container->records[0]);
  EXPECT_TRUE(container->SpawnTimeSliced(budget));           // done at once
  EXPECT_TRUE(container->UnlinkChildrenTimeSliced(budget));  // its children stay with it
  EXPECT_EQ(container->children.Count(), 2u);
  copy->Destroy();

  // A container that is not poolable takes its children from their pool.
  prototype->poolable = false;
  auto plain = Container();
  plain->records = prototype->records;
  plain->BeginSpawn(false);
  EXPECT_EQ(log.Count("Pool size is lower than needed"), 2u);
  EXPECT_EQ(GameEntityFactory::Pools().count(ring), 1u);
}

TEST_F(ContainerTest, UnlinkingTakesTheLastChildFirstAndHandsPooledChildrenToTheirPools) {
  CostlyChild* a = Prototype("a");
  CostlyChild* b = Prototype("b");
  GameEntityFactory::FillPool(a, 2);
  GameEntityFactory::FillPool(b, 1);
  auto container = Container();
  container->Add(a, 0);
  container->Add(b, 1);
  container->Add(a, 2);
  container->BeginSpawn(false);
  ASSERT_EQ(ChildNames(*container), (Names{"a", "b", "a"}));
  ASSERT_TRUE(container->Activate());
  harness_.Frames(2);

  CostlyChild::cost = 300;
  std::int64_t budget = 500;
  EXPECT_FALSE(container->UnlinkChildrenTimeSliced(budget));
  EXPECT_EQ(ChildNames(*container), (Names{"a"}));
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 2u);
  budget = 500;
  EXPECT_TRUE(container->UnlinkChildrenTimeSliced(budget));
  EXPECT_EQ(container->children.Count(), 0u);
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 3u);

  // Released children are reset and back in their pools within the spawn budget.
  harness_.FrameState().containerSpawnBudgetUs = 100000;
  journal_.clear();
  harness_.Frames(2);
  EXPECT_EQ(GameEntityFactory::ReleasedCount(), 0u);
  EXPECT_EQ(Journal("reset ").size(), 3u);
  EXPECT_EQ(GameEntityFactory::Pools().at(a).size(), 2u);
  EXPECT_EQ(GameEntityFactory::Pools().at(b).size(), 1u);
  for (GameEntity* child : GameEntityFactory::Pools().at(a)) EXPECT_EQ(child->activated, 0);
}

TEST_F(ContainerTest, PooledCountsAddPoolableEntitiesAndWhatContainersSpawn) {
  CostlyChild* ring = Prototype("ring");
  CostlyChild* coin = Prototype("coin");
  TestContainer* line = new TestContainer(types_.ContainerTemplate());
  prototypes_.emplace_back(line);
  line->Add(ring, 0);
  line->Add(ring, 1);
  line->Add(coin, 2);
  PooledCounts counts;
  CountPooledEntity(line, counts);  // not poolable: what it spawns
  CountPooledEntity(ring, counts);
  CountPooledEntity(nullptr, counts);
  EXPECT_EQ(counts, (PooledCounts{{ring, 3}, {coin, 1}}));
  line->poolable = true;
  CountPooledEntity(line, counts);  // poolable: itself
  EXPECT_EQ(counts[line], 1);
}

}  // namespace
