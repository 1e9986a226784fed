// The enemy registry on its own: a chunk streaming whose grids hold hand-made chunk nodes (so the
// current node can be chosen), enemies placed by hand, and a fake main character as the
// level's runner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "mirel/EntityTemplate.h"
#include "testkit/RoleFakes.h"

namespace {

// An ordinary enemy at a position, with boxes given in world space, that records its looks.
class TestEnemy : public EnemyEntity {
 public:
  TestEnemy(const EntityTemplate& t, float x, float y = 0.0f, float z = 0.0f) : Entity(t), EnemyEntity(t) {
    const float position[3] = {x, y, z};
    SetPosition(position);
  }
  void GetWorldCollisionBoxes(std::vector<Aabb>& out) const override {
    if (boxes.empty()) return EnemyEntity::GetWorldCollisionBoxes(out);
    out.insert(out.end(), boxes.begin(), boxes.end());
  }
  void SetConverted(bool on) override { looks.push_back(on); }

  std::vector<Aabb> boxes;
  std::vector<bool> looks;
};

// A boss-like enemy: a BaseEnemyEntity that is no EnemyEntity.
class TestBoss : public BaseEnemyEntity {
 public:
  explicit TestBoss(const EntityTemplate& t) : Entity(t), BaseEnemyEntity(t) {}
};

class MgrEnemiesTest : public testing::Test {
 protected:
  // The runner told whether enemies are to be expected in its chunk.
  class ToldRunner : public testkit::NoRunner {
   public:
    explicit ToldRunner(std::optional<bool>& told) : told_(told) {}
    void SetEnemiesInChunk(bool expected) override { told_ = expected; }

   private:
    std::optional<bool>& told_;
  };

  MgrEnemiesTest() {
    for (std::uint32_t grid = 0; grid < 2; ++grid) {
      for (int i = 0; i < 2; ++i) {
        nodes_[grid].push_back(std::make_unique<ChunkGridNode>(template_));
        chunks_.GetTrack(grid).loaded.push_back(nodes_[grid].back().get());
      }
    }
  }
  ~MgrEnemiesTest() override {
    // The nodes are the test's: the chunk streaming must not unlink them.
    for (std::uint32_t grid = 0; grid < 2; ++grid) chunks_.GetTrack(grid).loaded.clear();
  }
  ChunkGridNode* Node(std::uint32_t grid, int i) { return nodes_[grid][static_cast<std::size_t>(i)].get(); }
  std::vector<BaseEnemyEntity*> Hits(std::int32_t grid, const Aabb& query) {
    std::vector<EnemyBoxHit> out;
    enemies_.FindOverlappingEnemyBoxes(grid, query, out);
    std::vector<BaseEnemyEntity*> hit;
    for (const EnemyBoxHit& h : out) hit.push_back(h.enemy);
    return hit;
  }

  std::optional<bool> told_;
  ToldRunner runner_{told_};
  testkit::BareLevel level_{runner_};
  EntityTemplate template_;
  std::vector<std::unique_ptr<ChunkGridNode>> nodes_[2];
  MgrGridNodeChunks chunks_;
  MgrEnemies enemies_;  // made after the chunk streaming, as the level makes them
};

TEST_F(MgrEnemiesTest, TheRegistryIsTheProcessWideOneWhileItLivesAndLeavesNoConnectionBehind) {
  EXPECT_EQ(MgrEnemies::Instance(), &enemies_);
  EXPECT_EQ(enemies_.flags, 0xC4);
  EXPECT_EQ(chunks_.currentChunkChanged.ConnectionCount(), 1u);
  {
    MgrEnemies second;
    EXPECT_EQ(MgrEnemies::Instance(), &second);
    EXPECT_EQ(chunks_.currentChunkChanged.ConnectionCount(), 2u);
  }
  EXPECT_EQ(MgrEnemies::Instance(), nullptr);
  EXPECT_EQ(chunks_.currentChunkChanged.ConnectionCount(), 1u);
}

TEST_F(MgrEnemiesTest, AnEnemyIsListedOnceWithItsFirstOverlappingBox) {
  chunks_.SetCurrentChunk(0);
  TestEnemy enemy(template_, 0);
  enemy.boxes = {Aabb(10, 0, 0, 11, 1, 1), Aabb(0, 0, 0, 1, 1, 1), Aabb(0.5f, 0, 0, 2, 1, 1)};
  enemies_.RegisterEnemy(0, Node(0, 0), &enemy);

  std::vector<EnemyBoxHit> out(1);  // the query appends
  enemies_.FindOverlappingEnemyBoxes(0, Aabb(0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].enemy, nullptr);
  EXPECT_EQ(out[1].enemy, &enemy);
  EXPECT_TRUE(out[1].box == Aabb(0, 0, 0, 1, 1, 1));

  // Once its contact has been handled, the enemy is no longer met.
  enemy.touched = 1;
  EXPECT_TRUE(Hits(0, Aabb(0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f)).empty());
}

TEST_F(MgrEnemiesTest, BoxesOverlapOnlyWhenTheyShareVolumeOnEveryAxis) {
  chunks_.SetCurrentChunk(0);
  TestEnemy enemy(template_, 0);
  enemy.boxes = {Aabb(0, 0, 0, 1, 1, 1)};
  enemies_.RegisterEnemy(0, Node(0, 0), &enemy);
  const struct {
    Aabb query;
    bool overlaps;
  } cases[] = {
      {Aabb(1, 0, 0, 2, 1, 1), false},   // touches at x = 1
      {Aabb(-1, 0, 0, 0, 1, 1), false},  // touches at x = 0
      {Aabb(0, 1, 0, 1, 2, 1), false},   // touches at y = 1
      {Aabb(0, 0, -1, 1, 1, 0), false},  // touches at z = 0
      {Aabb(0.99f, 0.99f, 0.99f, 2, 2, 2), true},
      {Aabb(0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f), true},  // inside
      {Aabb(-1, -1, -1, 2, 2, 2), true},                    // around
      {Aabb(0.5f, 0.5f, 1.5f, 0.6f, 0.6f, 2), false},       // apart on z alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.query.min[0] << " " << c.query.min[1] << " " << c.query.min[2] << " / "
                                    << c.query.max[0] << " " << c.query.max[1] << " " << c.query.max[2]);
    EXPECT_EQ(Hits(0, c.query).size(), c.overlaps ? 1u : 0u);
  }
}

TEST_F(MgrEnemiesTest, QueriesLookAtTheCurrentNodeThenAtTheGridsEnemiesWithoutANode) {
  TestEnemy here(template_, 0), elsewhere(template_, 0), boss(template_, 0), otherGrid(template_, 0);
  enemies_.RegisterEnemy(0, nullptr, &boss);
  enemies_.RegisterEnemy(0, Node(0, 1), &elsewhere);
  enemies_.RegisterEnemy(0, Node(0, 0), &here);
  enemies_.RegisterEnemy(1, Node(1, 0), &otherGrid);
  const Aabb everywhere(-5, -5, -5, 5, 5, 5);
  const float origin[3] = {0, 0, 0};

  chunks_.SetCurrentChunk(0);
  EXPECT_EQ(Hits(0, everywhere), (std::vector<BaseEnemyEntity*>{&here, &boss}));
  EXPECT_EQ(enemies_.FindEnemiesNear(0, origin, 1.0f), (std::vector<BaseEnemyEntity*>{&here, &boss}));
  chunks_.SetCurrentChunk(1);
  EXPECT_EQ(Hits(0, everywhere), (std::vector<BaseEnemyEntity*>{&elsewhere, &boss}));
  // The current node is the current grid's: grid 1's node is not grid 0's current node.
  EXPECT_TRUE(Hits(1, everywhere).empty());
  // Past the grid's last node there is no current node: the enemies without a node are met once.
  chunks_.SetCurrentChunk(2);
  EXPECT_EQ(Hits(0, everywhere), (std::vector<BaseEnemyEntity*>{&boss}));
  EXPECT_EQ(enemies_.FindEnemiesNear(0, origin, 1.0f), (std::vector<BaseEnemyEntity*>{&boss}));
  // A grid without an entry finds nothing.
  EXPECT_TRUE(Hits(7, everywhere).empty());
  EXPECT_TRUE(enemies_.FindEnemiesNear(7, origin, 100.0f).empty());
}

TEST_F(MgrEnemiesTest, EnemiesNearArePickedStrictlyInsideTheRadiusTouchedOrNot) {
  chunks_.SetCurrentChunk(0);
  TestEnemy atRadius(template_, 3, 4, 0), inside(template_, 0, 0, 4.999f), far(template_, -6, 0, 0);
  inside.touched = 1;
  for (TestEnemy* enemy : {&atRadius, &inside, &far}) enemies_.RegisterEnemy(0, Node(0, 0), enemy);
  const float origin[3] = {0, 0, 0};
  EXPECT_EQ(enemies_.FindEnemiesNear(0, origin, 5.0f), (std::vector<BaseEnemyEntity*>{&inside}));
  EXPECT_EQ(enemies_.FindEnemiesNear(0, origin, 5.001f), (std::vector<BaseEnemyEntity*>{&atRadius, &inside}));
}

TEST_F(MgrEnemiesTest, ConvertingAGridReachesEveryOrdinaryEnemyAndLateComersAndOffRestores) {
  TestEnemy a(template_, 0), b(template_, 1), other(template_, 2), late(template_, 3), left(template_, 4);
  TestBoss boss(template_);
  enemies_.RegisterEnemy(0, Node(0, 0), &a);
  enemies_.RegisterEnemy(0, Node(0, 1), &b);
  enemies_.RegisterEnemy(0, nullptr, &boss);
  enemies_.RegisterEnemy(0, nullptr, nullptr);  // an empty slot is carried, never called
  enemies_.RegisterEnemy(0, Node(0, 1), &left);
  enemies_.RegisterEnemy(1, Node(1, 0), &other);
  EXPECT_FALSE(enemies_.IsGroupConverted(0));
  EXPECT_TRUE(a.looks.empty()) << "registering into a grid that is not converted leaves the look";

  enemies_.SetGroupConverted(0, true);
  EXPECT_TRUE(enemies_.IsGroupConverted(0));
  EXPECT_EQ(a.looks, std::vector<bool>{true});
  EXPECT_EQ(b.looks, std::vector<bool>{true});
  EXPECT_TRUE(other.looks.empty());

  // Unregistering leaves the look alone; a later registration takes the converted look at once.
  enemies_.UnregisterEnemy(0, Node(0, 1), &left);
  enemies_.RegisterEnemy(0, Node(0, 0), &late);
  EXPECT_EQ(late.looks, std::vector<bool>{true});
  EXPECT_EQ(left.looks, std::vector<bool>{true});

  enemies_.SetGroupConverted(0, false);
  for (TestEnemy* enemy : {&a, &b, &late}) EXPECT_EQ(enemy->looks, (std::vector<bool>{true, false}));
  EXPECT_EQ(left.looks, std::vector<bool>{true}) << "no longer registered";
  EXPECT_TRUE(other.looks.empty());

  // Converting a grid nobody registered into records it for the first comer.
  enemies_.SetGroupConverted(5, true);
  TestEnemy first(template_, 0);
  enemies_.RegisterEnemy(5, nullptr, &first);
  EXPECT_EQ(first.looks, std::vector<bool>{true});
}

TEST_F(MgrEnemiesTest, ChunkEnemiesAreTheNodesOwnListAndUnregisteringRemovesEveryOccurrence) {
  TestEnemy enemy(template_, 0);
  TestBoss boss(template_);
  EXPECT_FALSE(enemies_.HasChunkEnemies(0, Node(0, 0)));
  enemies_.RegisterEnemy(0, nullptr, &boss);
  EXPECT_FALSE(enemies_.HasChunkEnemies(0, Node(0, 0))) << "the list without a node is not consulted";
  EXPECT_TRUE(enemies_.HasChunkEnemies(0, nullptr));
  enemies_.RegisterEnemy(0, Node(0, 0), &enemy);
  enemies_.RegisterEnemy(0, Node(0, 0), &enemy);
  EXPECT_TRUE(enemies_.HasChunkEnemies(0, Node(0, 0)));
  EXPECT_FALSE(enemies_.HasChunkEnemies(1, Node(0, 0)));
  enemies_.UnregisterEnemy(0, Node(0, 1), &enemy);  // not there: nothing changes
  EXPECT_TRUE(enemies_.HasChunkEnemies(0, Node(0, 0)));
  enemies_.UnregisterEnemy(0, Node(0, 0), &enemy);
  EXPECT_FALSE(enemies_.HasChunkEnemies(0, Node(0, 0)));
  chunks_.SetCurrentChunk(0);
  EXPECT_TRUE(Hits(0, Aabb(-5, -5, -5, 5, 5, 5)) == std::vector<BaseEnemyEntity*>{&boss});
}

TEST_F(MgrEnemiesTest, TheMainCharacterIsToldWhetherEnemiesAreExpectedWhenTheCurrentNodeChanges) {
  TestEnemy enemy(template_, 0);
  TestBoss boss(template_);
  // No entry for the current grid: nothing is expected.
  chunks_.SetCurrentChunk(0);
  EXPECT_EQ(told_, std::optional<bool>(false));

  enemies_.RegisterEnemy(0, Node(0, 1), &enemy);
  told_.reset();
  chunks_.SetCurrentChunk(0);
  EXPECT_EQ(told_, std::optional<bool>(false));
  chunks_.SetCurrentChunk(1);
  EXPECT_EQ(told_, std::optional<bool>(true));
  EXPECT_EQ(told_, std::optional<bool>(true));

  // A boss without a node: expected whatever the node holds, until the boss list empties.
  enemies_.RegisterEnemy(0, nullptr, &boss);
  chunks_.SetCurrentChunk(0);
  EXPECT_EQ(told_, std::optional<bool>(true));
  enemies_.UnregisterEnemy(0, nullptr, &boss);
  chunks_.SetCurrentChunk(1);
  EXPECT_EQ(told_, std::optional<bool>(false)) << "an empty list without a node still decides";

  // Switching the grid tells too; grid 1 has no entry.
  told_.reset();
  chunks_.SelectTrack(1);
  EXPECT_EQ(told_, std::optional<bool>(false));
  enemies_.RegisterEnemy(1, nullptr, &boss);
  chunks_.SelectTrack(0);
  chunks_.SelectTrack(1);
  EXPECT_EQ(told_, std::optional<bool>(true));
  enemies_.UnregisterEnemy(1, nullptr, &boss);

  // The flag is only recomputed at the notification.
  told_.reset();
  enemies_.RegisterEnemy(1, nullptr, &boss);
  EXPECT_FALSE(told_.has_value());
}

}  // namespace
