// Chunk nodes loaded from "NodeGrid" records: entry and exit points, the guide line, placement end
// to end, spawning from the used cells with its error lines, and the maps of special children.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/EntityGenerator.h"
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"
#include "Entities/RespawnPoint.h"
#include "testkit/LevelRecords.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;
using level_test::RecordLevel;

Record Chunk(const char* name, std::vector<float> in, std::vector<float> out) {
  return Record("NodeGrid", name).Floats("Size", {10, 4}).Floats("AttachIn", in).Floats("AttachOut", out);
}
Record Cell(float u, float v, std::vector<std::string> paths) {
  return Record("GridCell").Floats("Location", {u, v}).Paths("NodeEntities", paths);
}

class ChunkGridNodeTest : public testing::Test {
 protected:
  // The level's runner stands at x 0 while a test says it is there.
  ChunkGridNodeTest() {
    runner_.present = false;
    harness_.UseRunner(runner_);
  }

  float runnerX_ = 0.0f;
  testkit::RunnerAtX runner_{runnerX_};
  testkit::LevelHarness harness_;
};

TEST_F(ChunkGridNodeTest, AttachPointsAndGuideLine) {
  RecordLevel level;
  level.Add(Chunk("a", {0, 0.5f}, {4, 1}).At(100, 0, 10).Float("DefaultSpeed", 30).Bool("IsWow", true));
  level.Add(Chunk("b", {1, 0}, {3, 2}));
  level.Add(Chunk("flat", {2, 1}, {2, 3}).At(50, 0, 0));  // no length along the run
  level.Add(Record("Marker", "above").At(120, 0, 20));
  ASSERT_TRUE(level.Load(harness_));
  auto* a = harness_.Find<ChunkGridNode>("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::vector<float>(a->entryPoint, a->entryPoint + 3), (std::vector<float>{0, 0, 2}));
  EXPECT_EQ(std::vector<float>(a->exitPoint, a->exitPoint + 3), (std::vector<float>{40, 0, 4}));
  EXPECT_FLOAT_EQ(a->defaultSpeed, 30.0f);
  EXPECT_EQ(a->isWow, 1);
  EXPECT_FALSE(a->IsPoolable());

  // Entry at (100, 12), exit at (140, 14); beyond the ends, the end's height.
  const float xs[] = {50, 100, 120, 130, 140, 500};
  const float zs[] = {12, 12, 13, 13.5f, 14, 14};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a->EvaluateAt(xs[i]), zs[i]) << xs[i];
  const Entity* above = harness_.Find<Entity>("above");
  EXPECT_FLOAT_EQ(a->LateralOffsetAt(*above), 7.0f);

  // A chunk without length answers its entry height instead of no number.
  auto* flat = harness_.Find<ChunkGridNode>("flat");
  for (float x : {0.0f, 70.0f, 100.0f}) EXPECT_FLOAT_EQ(flat->EvaluateAt(x), 4.0f) << x;
  EXPECT_FLOAT_EQ(flat->LateralOffsetAt(*above), 16.0f);

  // b follows a: its entry meets a's exit; then precedes a: its exit meets a's entry.
  auto* b = harness_.Find<ChunkGridNode>("b");
  b->AttachTo(*a, true);
  EXPECT_EQ(std::vector<float>(b->GetPosition(), b->GetPosition() + 3), (std::vector<float>{130, 0, 14}));
  b->AttachTo(*a, false);
  EXPECT_EQ(std::vector<float>(b->GetPosition(), b->GetPosition() + 3), (std::vector<float>{70, 0, 4}));
}

TEST_F(ChunkGridNodeTest, CellsSpawnTheirEntitiesAndLogTheRest) {
  RecordLevel level;
  level.Add(Record("RespawnPoint", "respawn"));
  level.Add(Record("ProxyGenerator", "proxy"));
  level.Add(Chunk("chunk", {0, 0}, {4, 0})
                .Entities("NodesUsed", {Cell(1, 0, {"respawn", "", "proxy", "missing"}), Cell(3, 0.5f, {"respawn"})}));
  level.Add(Chunk("bare", {0, 0}, {1, 0}));
  testkit::LogCapture log;
  ASSERT_TRUE(level.Load(harness_));
  auto* chunk = harness_.Find<ChunkGridNode>("chunk");
  ASSERT_NE(chunk, nullptr);
  std::vector<float> spawned;
  chunk->ForEachChild([&](GameEntity* child) {
    EXPECT_TRUE(kiv::IsKindOf<RespawnPoint>(child));
    spawned.push_back(child->GetPosition()[0]);
    spawned.push_back(child->GetPosition()[2]);
  });
  std::sort(spawned.begin(), spawned.end());
  EXPECT_EQ(spawned, (std::vector<float>{0, 2, 10, 30}));
  EXPECT_TRUE(
      log.Contains("[ChunkGridNode] Reference to entity is empty. Grid node - 'chunk' at position [10.00; 0.00]"));
  EXPECT_TRUE(log.Contains(
      "[ChunkGridNode] Can't find entity by path - 'proxy'. Grid node - 'chunk' at position [10.00; 0.00]"));
  EXPECT_TRUE(log.Contains("[ChunkGridNode] Can't find entity by path - 'missing'."));
  // A chunk without "NodesUsed" spawns nothing.
  int bare = 0;
  harness_.Find<ChunkGridNode>("bare")->ForEachChild([&](GameEntity*) { ++bare; });
  EXPECT_EQ(bare, 0);

  PooledCounts counts;
  chunk->CountPooledEntities(counts);
  EXPECT_EQ(counts[harness_.Find<GameEntity>("respawn")], 2);
}

TEST_F(ChunkGridNodeTest, RespawnPointsCheckpolesAndGeneratorsByRunPosition) {
  RecordLevel level;
  level.Add(Record("RespawnPoint", "respawn"));
  level.Add(Record("EntityGenerator", "generator"));
  level.Add(Chunk("chunk", {0, 0}, {4, 0}).Entities("NodesUsed", {Cell(1, 0, {"respawn", "respawn", "generator"})}));
  ASSERT_TRUE(level.Load(harness_));
  auto* chunk = harness_.Find<ChunkGridNode>("chunk");
  ASSERT_NE(chunk, nullptr);
  std::vector<GameEntity*> points;
  chunk->ForEachChild([&](GameEntity* child) {
    if (kiv::IsKindOf<RespawnPoint>(child)) points.push_back(child);
  });
  ASSERT_EQ(points.size(), 2u);
  // Two respawn points at one run position: one entry, the later one.
  ASSERT_EQ(chunk->respawnPoints.size(), 1u);
  EXPECT_EQ(chunk->respawnPoints.begin()->first, 10.0f);
  EXPECT_EQ(static_cast<GameEntity*>(chunk->respawnPoints.begin()->second), points.back());
  ASSERT_EQ(chunk->generators.size(), 1u);

  // Two checkpoint posts at one position are both held.
  const EntityTemplate& any = harness_.Find<GameEntity>("respawn")->GetTemplate();
  auto* first = new GimmickEntityCheckpole(any);
  auto* second = new GimmickEntityCheckpole(any);
  const float at[3] = {25, 0, 0};
  first->SetPosition(at);
  second->SetPosition(at);
  chunk->AddChild(first);
  chunk->AddChild(second);
  chunk->RegisterChildren();
  EXPECT_EQ(chunk->checkpoles.count(25.0f), 2u);

  // A move re-keys the points by their new world x; the lists gain nothing.
  const float to[3] = {100, 0, 0};
  chunk->SetPosition(to);
  ASSERT_EQ(chunk->respawnPoints.size(), 1u);
  EXPECT_EQ(chunk->respawnPoints.begin()->first, points.back()->GetPosition()[0]);
  EXPECT_NE(chunk->respawnPoints.begin()->first, 10.0f);
  EXPECT_EQ(chunk->generators.size(), 1u);
  EXPECT_EQ(chunk->checkpoles.size(), 2u);

  // The next checkpoint post ahead of the runner: none while the chunk is not activated.
  runner_.present = true;
  EXPECT_EQ(chunk->ActivateNextCheckpole(), chunk->activated != 0);
  runner_.present = false;

  // A removed post leaves the map.
  chunk->RemoveChild(second, true);
  EXPECT_EQ(chunk->checkpoles.size(), 1u);
  second->Destroy();
}

}  // namespace
