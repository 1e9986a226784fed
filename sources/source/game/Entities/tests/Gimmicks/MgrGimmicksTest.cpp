// The gimmicks manager times the checkpoint posts: "CheckpoleSpawnTime" starts its timer, the post
// comes once the time has run out, and while no loaded chunk has a post ahead of the runner it asks
// again every frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

class MgrGimmicksTest : public testing::Test {
 protected:
  bool Load() {
    level_.Add(Record("RespawnPoint", "respawn"));
    level_.Add(Record("NodeGrid", "A").Floats("Size", {10, 1}).Floats("AttachIn", {0, 0}).Floats("AttachOut", {3, 0}));
    LevelDefinition definition;
    definition.sequence = std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("A")});
    missions_.SetCurrentLevelDefinition(definition);
    harness_.UseGameMode();
    harness_.UseRunner(runner_);
    if (!level_.Load(harness_)) return false;
    harness_.Level().StartRun();
    return true;
  }
  // A checkpoint post at x in the current chunk.
  GimmickEntityCheckpole* AddPost(float x) {
    ChunkGridNode* chunk = MgrGridNodeChunks::Instance()->GetCurrentChunk();
    auto* post = new GimmickEntityCheckpole(harness_.Find<GameEntity>("respawn")->GetTemplate());
    post->OnCreated();  // disabled until asked for
    const float at[3] = {x, 0, 0};
    post->SetPosition(at);
    chunk->AddChild(post);
    chunk->RegisterChildren();
    return post;
  }
  // Seconds of play in frames of one second.
  void Play(int seconds) { harness_.Frames(seconds, 1000000); }

  MissionManager missions_;
  MgrStatistics statistics_{true};  // a run counts
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
  float runnerX_ = 0.0f;
  testkit::RunnerAtX runner_{runnerX_};
};

TEST_F(MgrGimmicksTest, APostComesWhenTheTimeIsUpAndIsAskedForEveryFrameUntilAChunkHasOne) {
  ASSERT_TRUE(Load());
  MgrGimmicks* gimmicks = MgrGimmicks::Instance();
  ASSERT_NE(gimmicks, nullptr);
  EXPECT_LT(gimmicks->checkpoleTimer, 0.0f);
  ASSERT_NE(MgrGridNodeChunks::Instance()->GetCurrentChunk(), nullptr);
  GimmickEntityCheckpole* post = AddPost(20.0f);

  gimmicks->SetCheckpoleSpawnTime(20.0f);
  Play(19);
  EXPECT_EQ(post->enabled, 0);
  EXPECT_EQ(gimmicks->checkpolePending, 0);
  Play(2);
  EXPECT_EQ(post->enabled, 1);
  EXPECT_EQ(gimmicks->checkpolePending, 0);

  // The only post left behind the runner's reach (it must stand 15 ahead): asked every frame.
  post->enabled = 0;
  runnerX_ = 10.0f;
  gimmicks->SetCheckpoleSpawnTime(1.0f);
  Play(2);
  EXPECT_EQ(gimmicks->checkpolePending, 1);
  Play(3);
  EXPECT_EQ(gimmicks->checkpolePending, 1);
  EXPECT_EQ(post->enabled, 0);
  GimmickEntityCheckpole* later = AddPost(26.0f);
  Play(1);
  EXPECT_EQ(later->enabled, 1);
  EXPECT_EQ(gimmicks->checkpolePending, 0);
  // A new time drops a pending post.
  gimmicks->checkpolePending = 1;
  gimmicks->SetCheckpoleSpawnTime(5.0f);
  EXPECT_EQ(gimmicks->checkpolePending, 0);
  EXPECT_FLOAT_EQ(gimmicks->checkpoleTimer, 5.0f);
}

}  // namespace
