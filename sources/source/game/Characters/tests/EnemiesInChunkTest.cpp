// The main character learns from the level's enemy registry whether enemies are to be expected in
// the chunk node the runner enters.
#include <gtest/gtest.h>

#include "testkit/CharacterLevel.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "mirel/EntityTemplate.h"

namespace characters_test {
namespace {

class EnemiesInChunkTest : public CharacterLevel {};

TEST_F(EnemiesInChunkTest, ABossWithoutANodeSetsTheFlagAndAGridWithoutAnEntryClearsIt) {
  ASSERT_TRUE(Load());
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  MgrEnemies* enemies = MgrEnemies::Instance();
  ASSERT_NE(chunks, nullptr);
  ASSERT_NE(enemies, nullptr);
  // Two nodes of the run's grid, owned by the chunk streaming from here on.
  EntityTemplate entityTemplate;
  MgrGridNodeChunks::Track& track = chunks->GetTrack(0);
  ASSERT_TRUE(track.loaded.empty()) << "a level without a chunk list builds nothing";
  ChunkGridNode* empty = new ChunkGridNode(entityTemplate);
  ChunkGridNode* guarded = new ChunkGridNode(entityTemplate);
  track.loaded = {empty, guarded};
  BaseEnemyEntity enemy(entityTemplate), boss(entityTemplate);

  enemies->RegisterEnemy(0, guarded, &enemy);
  chunks->SetCurrentChunk(1);
  EXPECT_EQ(Runner().enemiesInChunk, 1);
  chunks->SetCurrentChunk(0);
  EXPECT_EQ(Runner().enemiesInChunk, 0);

  enemies->RegisterEnemy(0, nullptr, &boss);
  chunks->SetCurrentChunk(0);
  EXPECT_EQ(Runner().enemiesInChunk, 1) << "the boss is expected wherever the runner is";

  // The fly bonus grid has no entry at all.
  chunks->SelectTrack(1);
  EXPECT_EQ(Runner().enemiesInChunk, 0);

  enemies->UnregisterEnemy(0, nullptr, &boss);
  enemies->UnregisterEnemy(0, guarded, &enemy);
}

}  // namespace
}  // namespace characters_test
