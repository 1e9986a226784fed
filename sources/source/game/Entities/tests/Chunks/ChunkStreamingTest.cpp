// Chunk streaming on a loaded level: a scripted runner gives the tracked x, the harness's budget
// clock stands still unless a test moves it, and the mission manager holds the level definition.
// Chunks are "NodeGrid" records of cells 10 long; respawn points stand in for pooled entities.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "testkit/LevelRecords.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "LevelSequences/LevelSequenceFunctionsGame.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "core/GameRandom.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

using ChunkList = std::vector<std::pair<std::string, float>>;
using level_test::Record;
using level_test::RecordLevel;

// A chunk of the given number of cells along the run, entered at its start and left at its end.
Record Chunk(const std::string& name, float cells) {
  return Record("NodeGrid", name).Floats("Size", {10, 1}).Floats("AttachIn", {0, 0}).Floats("AttachOut", {cells, 0});
}
Record Cell(float u, std::vector<std::string> paths) {
  return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
}

// The composed records, but with every mission completed (the game's generator seeded with `seed`
// when that is asked) and level data that has no sequence, recording the names asked for.
class CompletedMissions : public testkit::RecordsOver {
 public:
  CompletedMissions(RunRecords& records, const kiv::GameRandom& seed) : RecordsOver(records), seed_(seed) {}
  bool AllMissionsCompleted() const override {
    kiv::GameRandom::Instance() = seed_;
    return true;
  }
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const override {
    asked.emplace_back(name.CStr());
    return nullptr;
  }
  mutable std::vector<std::string> asked;

 private:
  kiv::GameRandom seed_;
};

class ChunkStreamingTest : public testing::Test {
 protected:
  ChunkStreamingTest() {
    harness_.UseGameMode();
    LevelSequenceFunctions::SetCurrent(&functions_);
    LevelSequenceFunctionsGame::Receivers receivers;
    receivers.startLoop = [] { MgrGridNodeChunks::Instance()->StartLoop(); };
    receivers.loop = [] { MgrGridNodeChunks::Instance()->Loop(); };
    receivers.checkpoleSpawnTime = [this](float) {
      functionsSeen_.push_back(MgrGridNodeChunks::Instance()->CurrentTrack().loaded.size());
    };
    functions_.SetReceivers(receivers);
  }
  ~ChunkStreamingTest() override { LevelSequenceFunctions::SetCurrent(nullptr); }

  bool Load(std::vector<kiv::String> sequence, std::int32_t type = LevelDefinition::kFinite, std::int32_t loops = 0) {
    LevelDefinition definition;
    definition.levelType = type;
    definition.loopsCount = loops;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
    harness_.UseRunner(runner_);
    if (!level_.Load(harness_)) return false;
    // The managers are updated while the run runs.
    harness_.Level().StartRun();
    return true;
  }
  MgrGridNodeChunks& Chunks() { return *MgrGridNodeChunks::Instance(); }
  MgrGridNodeChunks::Track& Track() { return Chunks().CurrentTrack(); }
  // The loaded chunks by template name, front first, with their world x.
  std::vector<std::pair<std::string, float>> Loaded() {
    std::vector<std::pair<std::string, float>> out;
    for (ChunkGridNode* chunk : Track().loaded) {
      const kiv::String& name = chunk->GetName();
      out.emplace_back(std::string(name.CStr()).substr(0, 1), chunk->GetPosition()[0]);
    }
    return out;
  }
  void RunTo(float x, int frames = 1) {
    runnerX_ = x;
    harness_.Frames(frames);
  }

  testkit::LogCapture log_;
  LevelSequenceFunctionsGame functions_;
  MissionManager missions_;
  MgrStatistics statistics_{true};  // a run counts
  // Records a test swaps in; they outlive the harness's levels.
  std::unique_ptr<RunRecords> records_;
  testkit::LevelHarness harness_;
  RecordLevel level_;
  float runnerX_ = 0.0f;
  testkit::RunnerAtX runner_{runnerX_};
  std::int64_t clock_ = 0;
  std::vector<std::size_t> functionsSeen_;
};

TEST_F(ChunkStreamingTest, ChunksAreBuiltAheadOneAFrameTornDownBehindAndTheListWraps) {
  for (const char* name : {"A", "B", "C"}) level_.Add(Chunk(name, 3));
  ASSERT_TRUE(Load({"A", "B", "C"}));
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}}));
  EXPECT_TRUE(Track().loaded.front()->activated);
  RunTo(0);
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}, {"B", 30}}));
  RunTo(0);
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}, {"B", 30}, {"C", 60}}));
  RunTo(10, 3);
  EXPECT_EQ(Track().loaded.size(), 3u);
  // Past 10 the last exit (90) is within 80: the list starts again with A.
  RunTo(10.5f);
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}, {"B", 30}, {"C", 60}, {"A", 90}}));
  EXPECT_TRUE(Track().loaded.back()->activated);  // spawned within the frame, then activated
  RunTo(40);
  EXPECT_EQ(Track().loaded.front()->GetPosition()[0], 0.0f);
  RunTo(40.5f);
  EXPECT_EQ(Track().loaded.front()->GetPosition()[0], 30.0f);
  EXPECT_EQ(Chunks().GetCurrentChunk(), Track().loaded.front());
}

TEST_F(ChunkStreamingTest, ALoopRecyclesItsChunksUntilItsLastPassAndTheListGoesOn) {
  level_.Add(Chunk("A", 2)).Add(Chunk("B", 3)).Add(Chunk("C", 4)).Add(Chunk("D", 5));
  ASSERT_TRUE(Load({"A", "StartLoop{0}", "B", "C", "Loop{0}", "D"}, LevelDefinition::kLooped, 3));
  EXPECT_FLOAT_EQ(Track().levelLength, 20 + 3 * (30 + 40) + 50);
  harness_.Frames(4);
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}, {"B", 20}, {"C", 50}}));
  EXPECT_EQ(Track().loopFirstChunk, Track().loaded[1]);
  EXPECT_EQ(Track().loopLastChunk, Track().loaded[2]);
  EXPECT_EQ(Track().remainingLoops, 3);
  // The Looped level's collectible total is posted once.
  EXPECT_EQ(statistics_.GetStat(4), 0.0f);

  std::vector<ChunkGridNode*> recycled;
  kiv::ScopedConnection connection = Chunks().chunkRecycled.Connect([&](ChunkGridNode* c) { recycled.push_back(c); });
  ChunkGridNode* b = Track().loaded[1];
  ChunkGridNode* c = Track().loaded[2];
  // No new chunk inside the loop: B and C go round behind each other.
  // No new chunk inside the loop: B and C go round behind each other.
  std::set<ChunkGridNode*> seen;
  for (float x = 0; x <= 190; x += 5) {
    RunTo(x);
    for (ChunkGridNode* chunk : Track().loaded) seen.insert(chunk);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(Track().remainingLoops, 1);
  RunTo(195);
  EXPECT_EQ(Track().remainingLoops, 0);
  for (ChunkGridNode* chunk : recycled) EXPECT_TRUE(chunk == b || chunk == c);
  EXPECT_EQ(recycled.size(), 4u);
  // The third entry into C ended the loop; D follows the last C.
  EXPECT_EQ(Track().loopFlag, 0);
  EXPECT_EQ(Track().loopPassNumber, 4);
  bool sawD = false;
  for (ChunkGridNode* chunk : Track().loaded) sawD = sawD || std::string(chunk->GetName().CStr())[0] == 'D';
  EXPECT_TRUE(sawD);
}

TEST_F(ChunkStreamingTest, ALoopedLevelPostsItsCollectibleRingsOnceAndWarmUpChunksAddRingsNotLength) {
  level_.Add(Chunk("W", 2).Bool("IsWarmUp", true).Int("RingsCollectible", 5).Int("RingsScore", 5));
  level_.Add(Chunk("R", 3).Int("RingsCollectible", 7).Int("RingsScore", 8));
  ASSERT_TRUE(Load({"W", "W", "R", "W"}, LevelDefinition::kLooped));
  // Leading warm-ups add no length; one after an ordinary chunk does.
  EXPECT_FLOAT_EQ(Track().levelLength, 30 + 20);
  EXPECT_EQ(Track().ringsCollectibleTotal, 22);
  EXPECT_EQ(Track().ringsScoreTotal, 23);
  statistics_.AddStat(4, 100);
  harness_.Frames(3);
  EXPECT_EQ(statistics_.GetStat(4), 22.0f);
  statistics_.AddStat(4, 1);
  harness_.Frames(3);
  EXPECT_EQ(statistics_.GetStat(4), 23.0f);
}

TEST_F(ChunkStreamingTest, PoolsArePlannedForTheChunksWithin90UnitsAndFilledWithinTheirBudget) {
  level_.Add(Record("RespawnPoint", "ring"));
  level_.Add(Chunk("R", 3).Entities("NodesUsed", {Cell(1, {"ring"})}));
  level_.Add(Chunk("E", 5));
  level_.Add(Record("RespawnPoint", "post"));
  level_.Add(Chunk("P", 3).Entities("NodesUsed", {Cell(1, {"post"})}));
  // Two ring chunks side by side need two rings; posts 100 units apart (no loop) need one.
  ASSERT_TRUE(Load({"R", "R", "P", "E", "E", "P"}));
  auto* ring = harness_.Find<GameEntity>("ring");
  auto* post = harness_.Find<GameEntity>("post");
  std::vector<std::pair<GameEntity*, std::int32_t>> plan = Chunks().PoolPreloadList();
  std::map<GameEntity*, std::int32_t> need(plan.begin(), plan.end());
  EXPECT_EQ(need[ring], 2);
  EXPECT_EQ(need[post], 1);

  // Each fill costs 1 ms on the budget clock: a 1 ms budget stops after the first.
  harness_.FrameState().SetBudgetClock([this] { return clock_ += 1000; });
  std::size_t position = 0;
  EXPECT_FALSE(Chunks().PreloadPools(position, 1));
  EXPECT_EQ(position, 1u);
  EXPECT_TRUE(Chunks().PreloadPools(position, 0));
  EXPECT_TRUE(Chunks().PoolPreloadList().empty());
  EXPECT_EQ(GameEntityFactory::Pools().at(ring).size(), 2u);
  EXPECT_EQ(GameEntityFactory::Pools().at(post).size(), 1u);
}

// Once every mission is completed, the planning adds a random bonus list "L_9nnnn" whose number comes
// from the draw's low 31 bits, as every draw of the generator does, not from the whole state word.
TEST_F(ChunkStreamingTest, TheRandomBonusListIsNamedFromTheDrawsLow31Bits) {
  level_.Add(Chunk("A", 3));
  const kiv::GameRandom seeded(1, 2, 3, 0x7123456789ABCDEFLL);
  kiv::GameRandom mirror = seeded;
  const std::int64_t word = mirror.Next();
  const auto number = [](std::int64_t r) { return static_cast<long long>(((r >> 2) % 9999) + 1); };
  ASSERT_NE(number(word), number(word & 0x7FFFFFFF)) << "a seed whose high bits change the name";
  char expected[16];
  std::snprintf(expected, sizeof expected, "L_9%04lld", number(word & 0x7FFFFFFF));
  auto completed = std::make_unique<CompletedMissions>(harness_.Services().Records(), seeded);
  const std::vector<std::string>& asked = completed->asked;
  harness_.UseRecords(*completed);
  records_ = std::move(completed);
  ASSERT_TRUE(Load({"A"}));
  EXPECT_EQ(asked, std::vector<std::string>{expected});
}

TEST_F(ChunkStreamingTest, LeadingFunctionItemsRunBeforeTheFirstChunk) {
  level_.Add(Chunk("A", 3));
  ASSERT_TRUE(Load({"CheckpoleSpawnTime{5}", "CheckpoleSpawnTime{6}", "A"}));
  // Both ran before A was built (later passes over the list run them again).
  ASSERT_GE(functionsSeen_.size(), 2u);
  EXPECT_EQ(functionsSeen_[0], 0u);
  EXPECT_EQ(functionsSeen_[1], 0u);
}

// The boss pushes its own list and pops it again: the list below walks again from its start.
TEST_F(ChunkStreamingTest, PopSequenceDropsTheLastListAndRestartsTheOneBelow) {
  level_.Add(Chunk("A", 3)).Add(Chunk("B", 3)).Add(Chunk("C", 3));
  ASSERT_TRUE(Load({"A", "B"}));
  harness_.Frames(1);
  ASSERT_EQ(Track().slots.size(), 1u);
  EXPECT_EQ(Track().slots.back().cursor, 0);  // A and B built: the list wrapped
  harness_.Frames(1);
  EXPECT_EQ(Track().slots.back().cursor, 1);
  Chunks().PushSequence({"C"});
  ASSERT_TRUE(Chunks().CreateNextChunk(false));
  EXPECT_EQ(std::string(Track().loaded.back()->GetName().CStr()).substr(0, 1), "C");
  Chunks().PopSequence();
  ASSERT_EQ(Track().slots.size(), 1u);
  EXPECT_EQ(Track().slots.back().cursor, 0);
  Chunks().PopSequence();
  EXPECT_TRUE(Track().slots.empty());
  Chunks().PopSequence();  // nothing left: nothing happens
  EXPECT_TRUE(Track().slots.empty());
}

// Lists that cannot be built neither hang nor crash: each stops with its line.
TEST_F(ChunkStreamingTest, ListsThatCannotBeBuiltStopWithALine) {
  level_.Add(Chunk("A", 3));
  ASSERT_TRUE(Load({"Nowhere", "A"}));
  EXPECT_TRUE(log_.Contains("[MgrGridNodeChunks] Can't find chunk template - 'Nowhere'"));
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}}));
  harness_.Frames(3);
  EXPECT_EQ(Loaded(), (ChunkList{{"A", 0}, {"A", 30}, {"A", 60}}));
}

TEST_F(ChunkStreamingTest, AListOfFunctionItemsAloneStopsAfterOnePass) {
  level_.Add(Chunk("A", 3));
  ASSERT_TRUE(Load({"CheckpoleSpawnTime{1}", "CheckpoleSpawnTime{2}"}));
  EXPECT_TRUE(log_.Contains("names no chunk that can be built"));
  EXPECT_TRUE(Track().loaded.empty());
  harness_.Frames(3);
  EXPECT_TRUE(Track().loaded.empty());
}

TEST_F(ChunkStreamingTest, ALevelWithoutLevelDataIsRefused) {
  level_.Add(Chunk("A", 3));
  missions_.ClearCurrentLevelDefinition();
  harness_.UseRunner(runner_);  // at x 0
  ASSERT_TRUE(level_.Load(harness_));
  EXPECT_TRUE(log_.Contains("has no level data or no chunk sequence"));
  harness_.Frames(2);
  EXPECT_TRUE(Track().loaded.empty());
}

}  // namespace
