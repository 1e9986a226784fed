// A run through streamed chunks: a scripted collector with a durable magnet passes a chunk holding
// a five-ring path container. Every ring is pulled in and collected, the run's ring statistic and
// score grow through the profile's statistics, each ring's sound starts through the sound layer on
// a fresh audio engine (capture output), and once the chunk is torn down its container goes back to
// its pool with its rings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/LevelRecords.h"
#include "testkit/CollectiblesFakes.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "testkit/SoundLayer.h"

namespace collectibles_test {
namespace {

using level_test::Record;
using level_test::RecordLevel;

// A collector that follows the scripted runner, two units to its side.
class SideCollector : public FakeCollector {
 public:
  explicit SideCollector(const float& runnerX) : runnerX_(runnerX) {}
  void GetPosition(float lookAhead, float out[3]) override {
    position = {runnerX_, 2.0f, 0.0f};
    FakeCollector::GetPosition(lookAhead, out);
  }

 private:
  const float& runnerX_;
};

// The sound layer comes first and goes last: the level's rings hold emitters.
class CollectiblesRunTest : public testkit::SoundLayer, public testing::Test {
 protected:
  CollectiblesRunTest() : testkit::SoundLayer({{"ring_get", 1.0, 880}}) {
    harness_->UseGameMode();
    harness_->UseRunner(runner_);
    magnetTemplate_.name = kiv::String("Magnet");
  }
  ~CollectiblesRunTest() override { harness_.reset(); }

  // A chunk of cells 10 long, active from 20 behind to 60 ahead of the runner.
  static Record Chunk(const std::string& name, float cells) {
    return Record("NodeGrid", name)
        .Floats("Size", {10, 1})
        .Floats("AttachIn", {0, 0})
        .Floats("AttachOut", {cells, 0})
        .Float("MinActivityBoundX", -20)
        .Float("MaxActivityBoundX", 60);
  }
  static Record Cell(float u, std::vector<std::string> paths) {
    return Record("GridCell").Floats("Location", {u, 0}).Paths("NodeEntities", paths);
  }
  void RunTo(float x) {
    runnerX_ = x;
    harness_->Frame();
  }

  testkit::LogCapture log_;
  MissionManager missions_;
  MgrStatistics statistics_{true};  // a run counts
  std::unique_ptr<testkit::LevelHarness> harness_ = std::make_unique<testkit::LevelHarness>();
  EntityTemplate magnetTemplate_;
  float runnerX_ = 0.0f;
  testkit::RunnerAtX runner_{runnerX_};
};

TEST_F(CollectiblesRunTest, AMagnetCollectorCollectsEveryRingOfAStreamedPathContainer) {
  ASSERT_TRUE(soundsReady);
  RecordLevel level;
  level.Add(Record("deco", "ringModel"));
  level.Add(Record("CollectibleTemplate", "ring")
                .Path("ObjectDeco", "ringModel")
                .Float("CollectionDistance", 1.0f)
                .Text("CollectionSound", "ring_get")
                .Int("Score", 10)
                .Text("Type", "Ring")
                .Bool("IsCanConvert", true)
                .Int("MagnetMask", 1));
  level.Add(Record("CollectiblePathContainerDef", "five")
                .Paths("Components", {"ring"})
                .Int("Count", 5)
                .Float("ShiftStart", 0)
                .Float("ShiftEnd", 0)
                .Entities("Points", {Record("PathPoint").At(0, 0, 0), Record("PathPoint").At(8, 0, 0)}));
  level.Add(Record("CollectiblePathContainer", "fiveRings").Path("Template", "five"));
  level.Add(Chunk("R", 3).Entities("NodesUsed", {Cell(1, {"fiveRings"})}));
  level.Add(Chunk("E", 3));
  LevelDefinition definition;
  definition.sequence = std::make_shared<const ChunkSequence>(
      ChunkSequence{kiv::String("R"), kiv::String("E"), kiv::String("E"), kiv::String("E"), kiv::String("E")});
  missions_.SetCurrentLevelDefinition(definition);
  ASSERT_TRUE(level.Load(*harness_)) << "level";
  harness_->Level().StartRun();

  SideCollector collector(runnerX_);
  MgrCollectibles::Instance()->AddCollector(&collector);
  MagnetDef magnet(magnetTemplate_);
  magnet.radius = 4.0f;
  magnet.collectTime = 0.4f;
  magnet.startTime = 0.1f;
  magnet.durable = 1;
  MagnetManager::Instance()->AddCollector(&collector, &magnet);

  // The rings stand at 10, 12, 14, 16 and 18, two units beside the collector's path: only the
  // magnet brings them within their collection distance.
  auto* prototype = harness_->Find<CollectibleContainer>("fiveRings");
  ASSERT_NE(prototype, nullptr);
  std::vector<CollectibleEntity*> rings;
  for (int frame = 0; frame < 400 && runnerX_ < 30.0f; ++frame) {
    RunTo(runnerX_ + 0.1f);
    if (rings.empty()) {
      for (ChunkGridNode* chunk : MgrGridNodeChunks::Instance()->CurrentTrack().loaded) {
        for (GameEntity* child : chunk->collectibles) rings.push_back(kiv::Cast<CollectibleEntity>(child));
      }
    }
  }
  ASSERT_EQ(rings.size(), 5u);
  for (CollectibleEntity* ring : rings) EXPECT_EQ(ring->state, CollectibleEntity::kCollectedDone);
  EXPECT_EQ(statistics_.GetStat(3), 5.0f);
  EXPECT_EQ(statistics_.GetStat(0), 50.0f);
  // Five emitters of the ring's sound were started on the engine.
  EXPECT_EQ(soundEngine.Internal().GetEmitterCount(), 5u);

  // Past the chunk's exit the chunk is torn down and its container goes back to its pool, its
  // rings with it.
  MagnetManager::Instance()->RemoveMagnet(&magnet, true);
  for (int frame = 0; frame < 200 && runnerX_ < 60.0f; ++frame) RunTo(runnerX_ + 0.5f);
  for (int frame = 0; frame < 10; ++frame) RunTo(runnerX_);
  const auto& pools = GameEntityFactory::Pools();
  ASSERT_EQ(pools.count(prototype), 1u);
  ASSERT_EQ(pools.at(prototype).size(), 1u);
  auto* pooled = kiv::Cast<CollectibleContainer>(pools.at(prototype).front());
  ASSERT_NE(pooled, nullptr);
  std::vector<CollectibleEntity*> kept;
  pooled->ForEachChild([&kept](GameEntity* child) { kept.push_back(kiv::Cast<CollectibleEntity>(child)); });
  EXPECT_EQ(kept.size(), 5u);
  for (CollectibleEntity* ring : kept) {
    EXPECT_FALSE(ring->activated);
    EXPECT_EQ(ring->state, CollectibleEntity::kWaiting);  // reset for its next use
  }
  EXPECT_TRUE(MgrCollectibles::Instance()->Registered().empty());
  EXPECT_TRUE(MagnetManager::Instance()->Magnetizables().empty());
  MgrCollectibles::Instance()->RemoveCollector(&collector);
}

}  // namespace
}  // namespace collectibles_test
