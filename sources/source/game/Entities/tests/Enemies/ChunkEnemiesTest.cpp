// Chunks file the enemies they spawn with the enemy registry: under the chunk streaming's current
// track and the chunk, each enemy once; an enemy leaving the chunk is taken off the list it was put
// on, also after the current track has changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EnemiesLevel.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/MgrEnemies.h"

namespace enemies_test {
namespace {

class ChunkEnemiesTest : public EnemiesLevel {
 protected:
  ~ChunkEnemiesTest() override {
    // The chunk is the level's; the chunk streaming must not unlink it.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->GetTrack(0).loaded.clear();
  }
};

TEST_F(ChunkEnemiesTest, AChunkRegistersEachOfItsEnemiesOnceAndUnregistersThemFromTheirTrack) {
  Add(Definition("grunt"));
  Add(Enemy("enemy", "grunt"));
  Add(Record("NodeGrid", "chunk")
          .Floats("Size", {10, 1})
          .Floats("AttachIn", {0, 0})
          .Floats("AttachOut", {2, 0})
          .Entities("NodesUsed", {Record("GridCell").Floats("Location", {0, 0}).Paths("NodeEntities", {"enemy"}),
                                  Record("GridCell").Floats("Location", {1, 0}).Paths("NodeEntities", {"enemy"})}));
  ASSERT_TRUE(Load());
  auto* chunk = harness_.Find<ChunkGridNode>("chunk");
  ASSERT_NE(chunk, nullptr);
  std::vector<BaseEnemyEntity*> spawned;
  chunk->ForEachChild([&](GameEntity* child) {
    if (auto* enemy = kiv::Cast<BaseEnemyEntity>(child)) spawned.push_back(enemy);
  });
  ASSERT_EQ(spawned.size(), 2u);
  MgrEnemies& registry = *MgrEnemies::Instance();
  MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();
  EXPECT_TRUE(registry.HasChunkEnemies(0, chunk));
  EXPECT_FALSE(registry.HasChunkEnemies(1, chunk));
  chunks.GetTrack(0).loaded.push_back(chunk);
  chunks.GetTrack(0).currentIndex = 0;
  const float centre[3] = {10, 0, 0};
  auto near = [&] { return registry.FindEnemiesNear(0, centre, 100.0f); };
  std::vector<BaseEnemyEntity*> found = near();
  std::sort(found.begin(), found.end());
  std::sort(spawned.begin(), spawned.end());
  EXPECT_EQ(found, spawned) << "each enemy once";

  // Leaving the chunk takes it off the list, whatever the current track is by then.
  chunks.SelectTrack(1);
  spawned[0]->Unlink();
  chunks.SelectTrack(0);
  EXPECT_EQ(near(), std::vector<BaseEnemyEntity*>{spawned[1]});
  spawned[1]->Unlink();
  EXPECT_FALSE(registry.HasChunkEnemies(0, chunk));
}

}  // namespace
}  // namespace enemies_test
