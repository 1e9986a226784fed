// Magnets: which objects a magnet takes (masks, attractability, reach with the buddies' radius
// bonus), the one sweep of a non-durable magnet against a durable one, the pull that brings an
// object to its collector (and the snap of a magnet without collect time), the collector's magnet
// time, removing magnets at once or once they are empty, and dropping an object from every magnet.
// The magnet record's reading, with its missing times taken from the value before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "testkit/CollectiblesFakes.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/LevelRecords.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace collectibles_test {
namespace {

constexpr std::uint32_t kFrameMs = 16;

class MagnetsTest : public testing::Test {
 protected:
  MagnetsTest() {
    magnetTemplate_.name = kiv::String("Magnet");
    LevelFrameState& frame = LevelFrameState::Instance();
    frame.frameTimeMs = kFrameMs;
    frame.frameTimeS = kFrameMs * 0.001f;
  }
  ~MagnetsTest() override { LevelFrameState::Reset(); }

  MagnetDef& Magnet(float radius, bool durable = false, std::uint32_t mask = 0, float collectTime = 1.0f,
                    float startTime = 0.3f) {
    magnets_.push_back(std::make_unique<MagnetDef>(magnetTemplate_));
    MagnetDef& magnet = *magnets_.back();
    magnet.radius = radius;
    magnet.durable = durable ? 1 : 0;
    magnet.magnetMask = mask;
    magnet.collectTime = collectTime;
    magnet.startTime = startTime;
    return magnet;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) manager_.Update(kFrameMs);
  }
  // Whether any magnet of any collector pulls the object.
  bool Pulled(const Magnetizable* object) const {
    for (const MagnetManager::CollectorEntry& entry : manager_.Collectors()) {
      for (const MagnetManager::MagnetEntry& magnet : entry.magnets) {
        if (std::find(magnet.pulled.begin(), magnet.pulled.end(), object) != magnet.pulled.end()) return true;
      }
    }
    return false;
  }

  testkit::LevelHarness harness_;  // the scene project the magnet records belong to
  EntityTemplate magnetTemplate_;
  std::vector<std::unique_ptr<MagnetDef>> magnets_;
  MagnetManager manager_;
};

TEST_F(MagnetsTest, AMaskOfZeroTakesEveryObjectAndAnyOtherMaskOnlyThatVeryMask) {
  struct Case {
    std::uint32_t magnetMask;
    std::uint32_t objectMask;
    bool attractable;
    bool taken;
  };
  const Case cases[] = {
      {0, 1, true, true},  {0, 6, true, true},  {2, 2, true, true},   {2, 3, true, false},
      {2, 6, true, false}, {1, 3, true, false}, {0, 1, false, false}, {2, 2, false, false},
  };
  for (const Case& c : cases) {
    MagnetManager manager;
    FakeCollector collector;
    FakePullable object(3, 0, 0, c.objectMask);
    object.attractable = c.attractable;
    manager.RegisterMagnetizable(&object);
    manager.AddCollector(&collector, &Magnet(10, true, c.magnetMask));
    manager.Update(kFrameMs);
    EXPECT_EQ(object.attracted == 1, c.taken)
        << "magnet mask " << c.magnetMask << ", object mask " << c.objectMask << ", attractable " << c.attractable;
    EXPECT_EQ(object.moves > 0, c.taken);
  }
}

TEST_F(MagnetsTest, ANonDurableMagnetSweepsOnceAndGoesWhenItsLastObjectArrives) {
  FakeCollector collector;
  FakePullable near(4, 0, 0), far(30, 0, 0);
  manager_.RegisterMagnetizable(&near);
  manager_.RegisterMagnetizable(&far);
  MagnetDef& magnet = Magnet(10);
  manager_.AddCollector(&collector, &magnet);
  EXPECT_NE(magnet.magnetId, 0);
  EXPECT_EQ(collector.starts, 1);
  Frames(1);
  EXPECT_TRUE(Pulled(&near));
  EXPECT_FALSE(Pulled(&far));

  // The far object comes within reach after the sweep: it is never taken.
  far.position = {5, 0, 0};
  for (int i = 0; i < 200 && !manager_.Collectors().empty(); ++i) Frames(1);
  EXPECT_EQ(far.attracted, 0);
  EXPECT_EQ(far.moves, 0);
  // The near one arrived; the magnet and then the collector entry are gone, ending the magnet time.
  EXPECT_NEAR(near.position[0], 0.0f, 0.01f);
  EXPECT_EQ(near.beingPulled, 0);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(collector.ends, 1);
  EXPECT_NE(magnet.magnetId, 0);  // a magnet that finished by itself keeps its id
}

TEST_F(MagnetsTest, TheReachIncludesItsOwnLengthAndNothingBeyond) {
  struct Case {
    float radius;
    float position[3];
    int attracted;
  };
  const float justBeyond = std::nextafter(10.0f, 20.0f);
  const Case cases[] = {
      {10.0f, {10.0f, 0, 0}, 1},     {10.0f, {justBeyond, 0, 0}, 0}, {10.0f, {0, -6.0f, 8.0f}, 1},
      {10.0f, {0, -6.0f, 8.01f}, 0}, {10.0f, {30.0f, 0, 0}, 0},      {0.0f, {0, 0, 0}, 1},
      {0.0f, {0, 0.001f, 0}, 0},     {0.25f, {0, 0, 0.25f}, 1},      {0.25f, {0, 0, 0.2501f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " at " << c.position[0] << ", " << c.position[1] << ", "
                                    << c.position[2]);
    FakeCollector collector;
    FakePullable object(c.position[0], c.position[1], c.position[2]);
    MagnetManager manager;
    manager.RegisterMagnetizable(&object);
    manager.AddCollector(&collector, &Magnet(c.radius));
    manager.Update(kFrameMs);
    EXPECT_EQ(object.attracted, c.attracted);
  }
}

TEST_F(MagnetsTest, ADurableMagnetTakesObjectsThatComeWithinReachLater) {
  FakeCollector collector;
  FakePullable object(30, 0, 0);
  manager_.RegisterMagnetizable(&object);
  manager_.AddCollector(&collector, &Magnet(10, true));
  Frames(3);
  EXPECT_EQ(object.attracted, 0);
  object.position = {9.5f, 0, 0};
  Frames(1);
  EXPECT_EQ(object.attracted, 1);
  EXPECT_EQ(object.beingPulled, 1);
  EXPECT_LT(object.position[0], 9.5f);
  EXPECT_EQ(manager_.Collectors().size(), 1u);  // a durable magnet stays until it is stopped
}

TEST_F(MagnetsTest, TwoMagnetsOfOneCollectorMoveTheSameObjectTwiceAFrameLargestRadiusFirst) {
  FakeCollector collector;
  FakePullable object(2, 0, 0);
  manager_.RegisterMagnetizable(&object);
  MagnetDef& small = Magnet(3, true);
  MagnetDef& large = Magnet(10, true);
  MagnetDef& middle = Magnet(5, true);
  manager_.AddCollector(&collector, &small);
  manager_.AddCollector(&collector, &large);
  manager_.AddCollector(&collector, &middle);
  ASSERT_EQ(manager_.Collectors().size(), 1u);
  std::vector<float> radii;
  for (const MagnetManager::MagnetEntry& entry : manager_.Collectors()[0].magnets)
    radii.push_back(entry.magnet->radius);
  EXPECT_EQ(radii, (std::vector<float>{10, 5, 3}));
  EXPECT_EQ(collector.starts, 1);  // one magnet time for all three

  Frames(1);
  EXPECT_EQ(object.moves, 3);
  // The timer advances once per magnet in force.
  EXPECT_EQ(collector.magnetTimer, static_cast<std::int32_t>(3 * kFrameMs));
}

TEST_F(MagnetsTest, TheBuddiesRadiusBonusWidensTheReachAndUsesACharge) {
  // The level's buddies have the ability: half the radius more, its charges counted.
  class RadiusBuddies : public testkit::QuietBuddies {
   public:
    bool MagnetRadiusAbility(float& bonus, std::function<void()>& useCharge) override {
      bonus = 0.5f;
      useCharge = [this] { ++charges; };
      return true;
    }
    int charges = 0;
  } buddies;
  int& charges = buddies.charges;
  testkit::NoRunner runner;
  testkit::BareLevel level(runner, buddies);
  FakeCollector collector;
  FakePullable inside(14.9f, 0, 0), outside(15.1f, 0, 0);
  manager_.RegisterMagnetizable(&inside);
  manager_.RegisterMagnetizable(&outside);
  MagnetDef& magnet = Magnet(10, true);
  manager_.AddCollector(&collector, &magnet);
  EXPECT_FLOAT_EQ(manager_.RadiusBonus(), 0.5f);
  Frames(1);
  EXPECT_EQ(inside.attracted, 1);
  EXPECT_EQ(outside.attracted, 0);

  // Stopping the magnet at once leaves its object where it is and ends the collector's time.
  const std::array<float, 3> where = inside.position;
  manager_.RemoveMagnet(&magnet, true);
  EXPECT_EQ(magnet.magnetId, 0);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(collector.ends, 1);
  EXPECT_EQ(charges, 1);
  Frames(1);
  EXPECT_EQ(inside.position, where);
}

TEST_F(MagnetsTest, WithoutCollectTimeTheObjectSnapsToItsCollector) {
  FakeCollector collector(1, 2, 3);
  collector.velocity = {10, 0, 0};
  FakePullable object(5, 2, 3);
  manager_.RegisterMagnetizable(&object);
  manager_.AddCollector(&collector, &Magnet(10, false, 0, 0.0f, 0.3f));
  Frames(1);
  // The smoothing time falls to its floor: in one frame the object lands (within a thousandth) on
  // where the collector will be 0.0001 s later.
  EXPECT_NEAR(object.position[0], 1.0f + 10 * 0.0001f, 1e-3f);
  EXPECT_FLOAT_EQ(object.position[1], 2.0f);
  EXPECT_FLOAT_EQ(object.position[2], 3.0f);
  EXPECT_EQ(object.moves, 1);
  EXPECT_TRUE(manager_.Collectors().empty());  // arrived, so the one-sweep magnet is done
}

TEST_F(MagnetsTest, APullShrinksTheDistanceEveryFrameUntilTheObjectArrives) {
  FakeCollector collector;
  FakePullable object(8, 3, 0);
  manager_.RegisterMagnetizable(&object);
  manager_.AddCollector(&collector, &Magnet(10, false, 0, 0.5f, 0.2f));
  float last = std::hypot(object.position[0], object.position[1]);
  int frames = 0;
  while (Pulled(&object) || frames == 0) {
    Frames(1);
    ++frames;
    const float now = std::hypot(object.position[0], object.position[1]);
    EXPECT_LT(now, last) << "frame " << frames;
    last = now;
    ASSERT_LT(frames, 100);
  }
  EXPECT_LE(last, 0.02f);
  EXPECT_GT(frames, 1);
  EXPECT_EQ(object.beingPulled, 0);
}

TEST_F(MagnetsTest, AnObjectThatLeavesIsDroppedFromEveryMagnetAndItsPullStateCleared) {
  FakeCollector first, second(1, 0, 0);
  FakePullable object(3, 0, 0, 2);
  manager_.RegisterMagnetizable(&object);
  manager_.RegisterMagnetizable(&object);  // no duplicates
  EXPECT_EQ(manager_.Magnetizables().size(), 1u);
  manager_.AddCollector(&first, &Magnet(10, true));
  manager_.AddCollector(&second, &Magnet(10, true, 2));
  Frames(1);
  ASSERT_TRUE(Pulled(&object));
  ASSERT_EQ(object.beingPulled, 1);

  manager_.UnregisterMagnetizable(&object);
  EXPECT_FALSE(Pulled(&object));
  EXPECT_TRUE(manager_.Magnetizables().empty());
  EXPECT_EQ(object.beingPulled, 0);
  EXPECT_EQ(object.magnetMask, 1u);
  EXPECT_EQ(object.pullTime, 0.0f);
  EXPECT_EQ(object.velocity[0], 0.0f);
  const std::array<float, 3> where = object.position;
  Frames(2);
  EXPECT_EQ(object.position, where);
}

TEST_F(MagnetsTest, AnObjectThatCanNoLongerBeAttractedLeavesThePullWhereItIs) {
  FakeCollector collector;
  FakePullable object(6, 0, 0);
  manager_.RegisterMagnetizable(&object);
  manager_.AddCollector(&collector, &Magnet(10, true));
  Frames(1);
  ASSERT_TRUE(Pulled(&object));
  object.attractable = false;  // collected, converted or hidden
  const int moves = object.moves;
  Frames(1);
  EXPECT_FALSE(Pulled(&object));
  EXPECT_EQ(object.moves, moves);
  EXPECT_EQ(object.beingPulled, 0);
}

TEST_F(MagnetsTest, StoppingAMagnetLetsItFinishItsPullWhileStoppingAtOnceRemovesEveryEntryOfItsId) {
  FakeCollector collector;
  FakePullable object(6, 0, 0);
  manager_.RegisterMagnetizable(&object);
  MagnetDef& magnet = Magnet(10, true, 0, 2.0f, 1.0f);
  manager_.AddCollector(&collector, &magnet);
  Frames(1);
  const std::int32_t id = magnet.magnetId;
  manager_.RemoveMagnet(&magnet, false);
  EXPECT_EQ(magnet.magnetId, id);
  ASSERT_EQ(manager_.Collectors().size(), 1u);
  EXPECT_EQ(manager_.Collectors()[0].magnets[0].done, 1);
  FakePullable late(3, 0, 0);
  manager_.RegisterMagnetizable(&late);
  for (int i = 0; i < 400 && !manager_.Collectors().empty(); ++i) Frames(1);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(late.attracted, 0);  // a stopped magnet takes nothing more
  EXPECT_EQ(collector.ends, 1);

  // Attached again: the caller first removes the old id at once, then a new id is given.
  manager_.AddCollector(&collector, &magnet);
  EXPECT_GT(magnet.magnetId, id);
  manager_.RemoveMagnet(&magnet, true);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(magnet.magnetId, 0);
  EXPECT_EQ(collector.ends, 2);
}

TEST_F(MagnetsTest, HandingAMagnetOverMovesItFromItsCollectorAndEndingItLeavesAnUnheldMagnetAlone) {
  FakeCollector first, second;
  MagnetDef& magnet = Magnet(10, true);
  // Not in force: ending it changes nothing, handing it over attaches it.
  MagnetManager::SetCollectorMagnet(&magnet, true);
  EXPECT_EQ(magnet.magnetId, 0);
  MagnetManager::AttachCollector(&magnet, &first);
  const std::int32_t id = magnet.magnetId;
  EXPECT_NE(id, 0);
  // In force: handed to another collector, it leaves the first one at once with a new id.
  MagnetManager::AttachCollector(&magnet, &second);
  ASSERT_EQ(manager_.Collectors().size(), 1u);
  EXPECT_EQ(manager_.Collectors()[0].collector, &second);
  EXPECT_GT(magnet.magnetId, id);
  EXPECT_EQ(first.ends, 1);
  // Ending it when the ride ends: it stops taking and goes later, keeping its id.
  const std::int32_t held = magnet.magnetId;
  MagnetManager::SetCollectorMagnet(&magnet, false);
  EXPECT_EQ(magnet.magnetId, held);
  EXPECT_EQ(manager_.Collectors()[0].magnets[0].done, 1);
  MagnetManager::SetCollectorMagnet(&magnet, true);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(magnet.magnetId, 0);
  // Without a collector nothing is attached.
  MagnetManager::AttachCollector(&magnet, nullptr);
  EXPECT_TRUE(manager_.Collectors().empty());
  EXPECT_EQ(magnet.magnetId, 0);
}

TEST_F(MagnetsTest, TheMagnetRecordKeepsTheValueBeforeAMissingTime) {
  struct Case {
    bool collectTime;
    bool startTime;
    float expectedCollect;
    float expectedStart;
  };
  const Case cases[] = {
      {true, true, 2.0f, 0.5f},
      {false, true, 7.0f, 0.5f},  // no "CollectTime": the radius
      {true, false, 2.0f, 2.0f},  // no "StartTime": the collect time
      {false, false, 7.0f, 7.0f},
  };
  for (const Case& c : cases) {
    testkit::LevelHarness harness;
    testkit::LogCapture log;
    level_test::Record record("Magnet", "pull");
    record.Float("Radius", 7.0f).Bool("IsDurable", true).Int("MagnetMask", 2);
    if (c.collectTime) record.Float("CollectTime", 2.0f);
    if (c.startTime) record.Float("StartTime", 0.5f);
    // A second record gives every key, so the template declares them all.
    level_test::RecordLevel level;
    level.Add(record);
    level.Add(level_test::Record("Magnet", "full").Float("Radius", 1).Float("CollectTime", 1).Float("StartTime", 1));
    ASSERT_TRUE(level.Load(harness));
    MagnetDef* magnet = harness.Find<MagnetDef>("pull");
    ASSERT_NE(magnet, nullptr);
    EXPECT_FLOAT_EQ(magnet->radius, 7.0f);
    EXPECT_FLOAT_EQ(magnet->collectTime, c.expectedCollect);
    EXPECT_FLOAT_EQ(magnet->startTime, c.expectedStart);
    EXPECT_EQ(magnet->durable, 1);
    EXPECT_EQ(magnet->magnetMask, 2u);
    EXPECT_EQ(magnet->magnetId, 0);
    EXPECT_EQ(log.Contains("[MagnetDef] 'pull' has no"), !(c.collectTime && c.startTime));
  }
}

}  // namespace
}  // namespace collectibles_test
