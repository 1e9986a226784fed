// Animals: the throw of one animal (height and width at and away from the reference speed, the end
// progress, the end turn through the interpolation's opposite-rotation rule, the unusable throw
// definition) and the manager's pool (relaunch of a single animal, reuse of the oldest of a busy
// pool, landed animals as candidates again, the seeded choice, releases and landings with nothing to
// act on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Entities/AnimalEntity.h"
#include "Entities/MgrAnimals.h"
#include "testkit/LevelRecords.h"
#include "testkit/RoleFakes.h"
#include "Physics/PhysicsWorld.h"
#include "core/GameRandom.h"
#include "core/Quaternion.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;

// With the fixture's gravity of -10 and a runner at speed 10, these defaults rise 2 units in
// sqrt(2 * 2 / 10) = 0.632 s and cover 6 units in a whole arc of about 1.265 s.
struct Throw {
  float speedDefault = 10.0f, height = 2.0f, width = 6.0f;
  float heightGrow = 1.0f, widthGrow = 1.0f, endProgress = 1.0f, rotateDegrees = 0.0f;
};

// Loads a level from records built in code and drives its animals either one by one through Step
// or through the harness's frames. The tests change the runner's speed or the loaded throw
// definition between releases to shape the next arc.
class AnimalsTest : public ::testing::Test {
 protected:
  // The level's runner: at the fixture's speed once the level is loaded, none before.
  class SpeedRunner : public testkit::NoRunner {
   public:
    explicit SpeedRunner(const float& speed) : speed_(speed) {}
    bool Speed(float& speed) const override {
      if (!running) return false;
      speed = speed_;
      return true;
    }

    bool running = false;

   private:
    // A reference, not a copy: assigning the fixture's runnerSpeed_ changes the speed reported
    // from then on.
    const float& speed_;
  };

  static constexpr float kGravity = -10.0f;

  // A level with the throw definition and `animals` animal definitions ("animal0", ...).
  void Load(const Throw& t, int animals, bool withThrow = true) {
    if (withThrow) {
      level_.Add(Record("AnimalThrow", "throw")
                     .Float("SpeedDefault", t.speedDefault)
                     .Float("HeightAtSpeedDefault", t.height)
                     .Float("WidthAtSpeedDefault", t.width)
                     .Float("HeightGrowFactor", t.heightGrow)
                     .Float("WidthGrowFactor", t.widthGrow)
                     .Float("EndProgressFactor", t.endProgress)
                     .Float("RotateDegreeAtEnd", t.rotateDegrees));
    }
    // The turn (0, 0, 0.6, 0.8) is a unit quaternion about z, as 0.36 + 0.64 = 1, and it differs
    // from the identity, so a start rotation that was not taken over shows up.
    for (int i = 0; i < animals; ++i)
      level_.Add(Record("AnimalDef", "animal" + std::to_string(i)).Turned(0, 0, 0.6f, 0.8f));
    // The runner is installed before the load but reports no speed until running is set at the end
    // of this method.
    harness_.UseRunner(runner_);
    ASSERT_TRUE(level_.Load(harness_));
    const float gravity[3] = {0, 0, kGravity};
    // The physics world is reached through the level, so gravity is set after the load. The
    // expected arc times are computed from this value.
    harness_.Level().GetPhysics().GetWorld()->SetGravity(gravity);
    runner_.running = true;
  }
  MgrAnimals& Manager() { return *MgrAnimals::Instance(); }
  // at() throws on an index outside the pool instead of reading past its end.
  AnimalEntity& Animal(std::uint32_t i) { return *Manager().GetAnimals().at(i); }
  void Release(float x, float y = 0.0f, float z = 1.0f) {
    const float at[3] = {x, y, z};
    Manager().ReleaseAnimal(at);
  }
  // One update of the animal with the given scaled frame seconds.
  static void Step(AnimalEntity& animal, float seconds) {
    // Update takes no time argument, so the shared frame state has to hold the step length before
    // the call.
    LevelFrameState::Instance().frameTimeS = seconds;
    animal.Update();
  }
  // Updates until the flight ends (at most a few seconds of frames).
  static void Land(AnimalEntity& animal) {
    // The cap of 1000 steps of 0.01 s, 10 s in all, keeps a flight that never ends from hanging
    // the test; a default flight needs about 127 steps.
    for (int i = 0; i < 1000 && animal.flying; ++i) Step(animal, 0.01f);
  }
  static std::deque<std::uint32_t> InFlight(std::initializer_list<std::uint32_t> indices) { return indices; }

  // Declared ahead of runner_, which binds a reference to it on construction.
  float runnerSpeed_ = 10.0f;
  SpeedRunner runner_{runnerSpeed_};
  level_test::RecordLevel level_;
  testkit::LevelHarness harness_;
};

TEST_F(AnimalsTest, TheRecordsMakeOneAnimalPerDefinitionAtLevelStart) {
  Load(Throw{}, 3);
  MgrAnimals& manager = Manager();
  ASSERT_NE(manager.GetThrowDef(), nullptr);
  EXPECT_FLOAT_EQ(manager.GetThrowDef()->widthAtSpeedDefault, 6.0f);
  ASSERT_EQ(manager.GetDefinitions().size(), 3u);
  ASSERT_EQ(manager.GetAnimals().size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Animal(i).definition, manager.GetDefinitions()[i]);
    EXPECT_EQ(Animal(i).throwDef, manager.GetThrowDef());
    EXPECT_EQ(Animal(i).activated, 0) << "idle until released";
    EXPECT_EQ(Animal(i).rangeControlled, 0);
    EXPECT_FLOAT_EQ(Animal(i).startRotation[2], 0.6f) << "the definition's rotation";
    EXPECT_FLOAT_EQ(Animal(i).startRotation[3], 0.8f);
  }
  EXPECT_TRUE(manager.GetInFlight().empty());
  // The classes as the type identity tells them.
  AnimalEntityDef* definition = manager.GetDefinitions()[0];
  EXPECT_STREQ(definition->GetTypeName(), "AnimalEntityDef");
  EXPECT_STREQ(Animal(0).GetTypeName(), "AnimalEntity");
  for (GameEntity* entity : {static_cast<GameEntity*>(definition), static_cast<GameEntity*>(&Animal(0))}) {
    EXPECT_TRUE(entity->IsKindOf(Deco::StaticTypeId()));
    EXPECT_TRUE(entity->IsKindOf(ShadowCastable::StaticTypeId()));
    EXPECT_TRUE(entity->IsKindOf(BaseUpdatable::StaticTypeId()));
    EXPECT_FALSE(entity->IsKindOf(AnimalThrowDef::StaticTypeId()));
  }
  EXPECT_FALSE(definition->IsKindOf(AnimalEntity::StaticTypeId()));
  AnimalThrowDef* throwDefinition = manager.GetThrowDef();
  EXPECT_STREQ(throwDefinition->GetTypeName(), "AnimalThrowDef");
  EXPECT_EQ(kiv::Cast<Entity>(static_cast<Entity*>(throwDefinition)), static_cast<Entity*>(throwDefinition));
  EXPECT_FALSE(throwDefinition->IsKindOf(GameEntity::StaticTypeId())) << "a plain scene entity";
}

TEST_F(AnimalsTest, TheArcFollowsTheRunnerSpeedThroughTheGrowFactors) {
  struct Case {
    const char* what;
    float speed, heightGrow, widthGrow;
    float height, width;
  };
  Load(Throw{}, 1);
  AnimalThrowDef& definition = *Manager().GetThrowDef();
  AnimalEntity& animal = Animal(0);
  // The expected sizes fit reference * (1 + (speed / 10 - 1) * factor). Twice the speed with a
  // width factor of 0.5 gives 6 * (1 + 1 * 0.5) = 9, and half the speed with a height factor of 1
  // gives 2 * (1 - 0.5) = 1.
  for (const Case& c :
       {Case{"at the reference speed", 10, 1, 1, 2, 6}, Case{"grow factors 0 ignore speed", 25, 0, 0, 2, 6},
        Case{"twice the speed, full and half growth", 20, 1, 0.5f, 4, 9}, Case{"half the speed", 5, 1, 1, 1, 3}}) {
    SCOPED_TRACE(c.what);
    definition.heightGrowFactor = c.heightGrow;
    definition.widthGrowFactor = c.widthGrow;
    runnerSpeed_ = c.speed;
    Release(5, 2, 3);
    ASSERT_EQ(animal.flying, 1);
    EXPECT_EQ(animal.arcHeight, c.height);
    EXPECT_EQ(animal.endX - animal.startX, c.width);
    // The time to fall from height h under gravity g is sqrt(2h / g); the minus sign makes the
    // downward gravity positive. Rising takes as long as falling, hence twice this for the whole
    // arc.
    const float apex = std::sqrt(2.0f * c.height / -kGravity);
    EXPECT_EQ(animal.fullArcTime, 2.0f * apex);
    // At the apex: exactly the height, half the width.
    Step(animal, apex);
    // The pointer is taken once and read again after the next step, so it has to refer to the
    // animal's live position.
    const float* at = animal.Entity::GetPosition();
    EXPECT_EQ(at[2], 3.0f + c.height);
    EXPECT_FLOAT_EQ(at[0], 5.0f + c.width / 2);
    EXPECT_EQ(at[1], 2.0f) << "sideways it stays";
    // At the end of the arc: back at the start height, the full width covered.
    Step(animal, apex);
    // Reaching the end exactly still counts as flying; it takes the further millisecond below to
    // land. The landing also leaves the animal idle for the next case.
    EXPECT_EQ(animal.flying, 1);
    EXPECT_FLOAT_EQ(at[0], 5.0f + c.width);
    EXPECT_NEAR(at[2], 3.0f, 1e-5f);
    Step(animal, 0.001f);
    EXPECT_EQ(animal.flying, 0);
    EXPECT_EQ(animal.activated, 0);
    EXPECT_TRUE(Manager().GetInFlight().empty());
  }
}

TEST_F(AnimalsTest, HalfTheEndProgressVanishesAtTheApexWithTheFullWidthCovered) {
  Throw t;
  t.endProgress = 0.5f;
  Load(t, 1);
  Release(0, 0, 1);
  AnimalEntity& animal = Animal(0);
  const float apex = animal.fullArcTime / 2;
  Step(animal, apex);
  EXPECT_EQ(animal.flying, 1);
  // The width is spread over the shortened flight, so all 6 units are covered after half the arc
  // time. The height still follows the full arc and stands at its top, 1 + 2 = 3.
  EXPECT_EQ(animal.Entity::GetPosition()[0], 6.0f);
  EXPECT_EQ(animal.Entity::GetPosition()[2], 3.0f);
  Step(animal, 0.001f);
  EXPECT_EQ(animal.flying, 0);
  EXPECT_EQ(animal.activated, 0);
  EXPECT_EQ(animal.Entity::GetPosition()[2], 3.0f) << "it vanishes where it was";
}

TEST_F(AnimalsTest, AFullTurnEndsOppositeAndSwitchesHalfway) {
  Throw t;
  // A quaternion holds half the angle: 360 degrees gives cos(180) = -1 and sin(180) = 0, so the
  // end is the start with every sign flipped. That is the same orientation, but the dot product is
  // -1.
  t.rotateDegrees = 360.0f;
  Load(t, 1);
  Release(0);
  AnimalEntity& animal = Animal(0);
  const float* start = animal.startRotation;
  const float* end = animal.endRotation;
  float dot = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(end[i], -start[i], 1e-6f) << i;
    dot += start[i] * end[i];
  }
  EXPECT_LE(dot, -0.9999f) << "the opposite-rotation rule applies";
  // p = 0.49: still the start rotation, exactly; p = 0.5: the end rotation, exactly.
  animal.elapsed = 0.49f * animal.fullArcTime;
  // A step of zero seconds recomputes the pose from the elapsed time written by hand without
  // moving it on.
  Step(animal, 0.0f);
  const float* rotation = animal.Entity::GetRotation();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rotation[i], start[i]) << i;
  animal.elapsed = 0.5f * animal.fullArcTime;
  Step(animal, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rotation[i], end[i]) << i;
}

TEST_F(AnimalsTest, AQuarterTurnIsInterpolatedOnTheWay) {
  Throw t;
  t.rotateDegrees = 90.0f;
  Load(t, 1);
  Release(0);
  AnimalEntity& animal = Animal(0);
  animal.elapsed = 0.5f * animal.fullArcTime;
  Step(animal, 0.0f);
  // Half of a quarter turn about z after the start rotation (0, 0, 0.6, 0.8).
  const float halfAngle = 3.1415927f / 8;  // of a 45-degree turn
  // A quaternion takes half the turn's angle, so the 45 degrees reached at mid-flight enter as
  // 22.5 degrees, or pi / 8.
  const float turn[4] = {0, 0, std::sin(halfAngle), std::cos(halfAngle)};
  float expected[4];
  // Start rotation and turn share the z axis, so the order of the factors does not affect this
  // product.
  kiv::Quaternion::Multiply(animal.startRotation, turn, expected);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(animal.Entity::GetRotation()[i], expected[i], 1e-5f) << i;
}

TEST_F(AnimalsTest, OneAnimalIsRelaunchedFromItsNewPlaceWhileItFlies) {
  Load(Throw{}, 1);
  Release(5);
  AnimalEntity& animal = Animal(0);
  EXPECT_EQ(animal.activated, 1);
  EXPECT_EQ(animal.active, 1);
  EXPECT_EQ(Manager().GetInFlight(), InFlight({0}));
  Step(animal, 0.1f);
  // The pool's only animal is in the air, so this release has to take it again. Its index must
  // then stand in the queue once, not twice.
  Release(9, 0, 2);
  EXPECT_EQ(Manager().GetInFlight(), InFlight({0}));
  EXPECT_EQ(animal.startX, 9.0f);
  EXPECT_EQ(animal.startZ, 2.0f);
  EXPECT_EQ(animal.elapsed, 0.0f) << "a new flight";
  EXPECT_EQ(animal.activated, 1);
}

TEST_F(AnimalsTest, AFourthReleaseOfThreeReusesTheFirstAndMovesItToTheBack) {
  Load(Throw{}, 3);
  Release(1);
  Release(2);
  Release(3);
  // A copy, because the fourth release reorders the manager's queue and the checks after it need
  // the old order.
  const std::deque<std::uint32_t> order = Manager().GetInFlight();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_NE(order[0], order[1]);
  EXPECT_NE(order[0], order[2]);
  EXPECT_NE(order[1], order[2]);
  // The choice among idle animals is random, so the test fixes no indices. It checks only that the
  // queue runs from oldest to newest, with start positions 1, 2 and 3.
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Animal(order[i]).startX, static_cast<float>(i + 1));
  Release(4);
  EXPECT_EQ(Manager().GetInFlight(), InFlight({order[1], order[2], order[0]}));
  EXPECT_EQ(Animal(order[0]).startX, 4.0f);
  EXPECT_EQ(Animal(order[1]).startX, 2.0f);
}

TEST_F(AnimalsTest, TheSeededChoiceMatchesTheGeneratorAndALandedAnimalIsACandidateAgain) {
  // The load comes before the seeding, so random draws made while loading could not shift the
  // expected sequence.
  Load(Throw{}, 4);
  // The game's generator as seeded here, stepped by hand: xorshift over four signed 64-bit words.
  kiv::GameRandom::SeedInstance(987654);
  // The first word is the seed passed above; the other three are fixed start values.
  std::int64_t s[4] = {987654, 842502087LL, 3579807591LL, 273326509LL};
  auto next = [&s] {
    std::int64_t n;
    do {
      // The left shift is done on an unsigned word so that lost high bits are well defined, while
      // the right shifts below work on signed words and carry the sign down.
      const std::uint64_t s0 = static_cast<std::uint64_t>(s[0]);
      const std::int64_t t = static_cast<std::int64_t>(s0 ^ (s0 << 11));
      n = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
      s[0] = s[1], s[1] = s[2], s[2] = s[3], s[3] = n;
    } while ((n & 0x7FFFFFFF) == 0x7FFFFFFF);
    // The low 31 bits are returned. The loop has already drawn again for 0x7FFFFFFF, so results
    // run from 0 to 0x7FFFFFFE.
    return n & 0x7FFFFFFF;
  };
  std::vector<std::uint32_t> busy;
  auto expectNext = [&](const char* what) {
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < 4; ++i)
      if (std::find(busy.begin(), busy.end(), i) == busy.end()) candidates.push_back(i);
    // The choice is the draw modulo the number of idle animals, listed by rising index. With 1 and
    // 3 in flight, the candidates are 0 and 2, and an odd draw picks 2. Each release must use
    // exactly one draw, or the two generators drift apart.
    const std::uint32_t expected =
        candidates[static_cast<std::size_t>(next() % static_cast<std::int64_t>(candidates.size()))];
    Release(static_cast<float>(busy.size()));
    ASSERT_FALSE(Manager().GetInFlight().empty()) << what;
    EXPECT_EQ(Manager().GetInFlight().back(), expected) << what;
    busy.push_back(expected);
  };
  expectNext("first of four");
  expectNext("second of three candidates");
  expectNext("third of two");
  // The oldest lands; it is a candidate again, with the one never released.
  const std::uint32_t first = busy.front();
  // Land steps this animal alone, so the other two stay in flight and keep their order in the
  // queue.
  Land(Animal(first));
  EXPECT_EQ(Animal(first).activated, 0);
  busy.erase(busy.begin());
  EXPECT_EQ(Manager().GetInFlight(), std::deque<std::uint32_t>(busy.begin(), busy.end()));
  expectNext("among the landed one and the unused one");
  const std::uint32_t again = busy.back();
  EXPECT_EQ(Animal(again).activated, 1);
}

TEST_F(AnimalsTest, AReleaseWithoutAnimalsAndALandingWithNothingInFlightAreIgnored) {
  testkit::LogCapture log;
  Load(Throw{}, 0);
  Release(1);
  EXPECT_TRUE(Manager().GetInFlight().empty());
  EXPECT_TRUE(log.Contains("[MgrAnimals] No animal to release"));
  // Called directly, as no animal exists that could report a landing; the queue must not be popped
  // while empty.
  Manager().OnAnimalLanded();
  EXPECT_TRUE(Manager().GetInFlight().empty());
  EXPECT_TRUE(log.Contains("[MgrAnimals] A landing with no animal in flight is ignored"));
}

TEST_F(AnimalsTest, AThrowDefinitionWithSpeedDefaultZeroThrowsNothing) {
  testkit::LogCapture log;
  Throw t;
  t.speedDefault = 0.0f;
  Load(t, 2);
  Release(1);
  EXPECT_TRUE(Manager().GetInFlight().empty());
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Animal(i).activated, 0);
    EXPECT_EQ(Animal(i).flying, 0);
  }
  // Both animals are idle and either could be chosen, yet the release gives one message, not one
  // for each animal.
  EXPECT_EQ(log.Count("no usable 'AnimalThrow' definition"), 1u);
  // Thrown directly, the animal refuses as well instead of dividing by zero.
  EXPECT_FALSE(Animal(0).Throw());
  EXPECT_EQ(Animal(0).flying, 0);
  // Only the start of the name is matched, since the entity's name goes on after "animal0".
  EXPECT_TRUE(log.Contains("[AnimalEntity] 'animal0_"));
}

TEST_F(AnimalsTest, AnArcWithoutHeightOrEndIsRefusedAndTheReleaseUndone) {
  struct Case {
    const char* what;
    float runnerSpeed, heightGrow, endProgress;
  };
  // With the default height of 2, a speed of 0 gives 2 * (1 + (0 - 1) * 1) = 0, and a speed of 30
  // with factor -1 gives 2 * (1 + (3 - 1) * -1) = -2. In the third case the arc itself is fine and
  // only the end progress is negative.
  const Case cases[] = {
      {"a standing runner: no height", 0.0f, 1.0f, 1.0f},
      {"a height that comes out negative", 30.0f, -1.0f, 1.0f},
      {"an end progress that is never reached", 10.0f, 1.0f, -0.5f},
  };
  Load(Throw{}, 2);
  AnimalThrowDef& definition = *Manager().GetThrowDef();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so the count of one below covers this release alone.
    testkit::LogCapture log;
    runnerSpeed_ = c.runnerSpeed;
    definition.heightGrowFactor = c.heightGrow;
    definition.endProgressFactor = c.endProgress;
    Release(4);
    EXPECT_TRUE(Manager().GetInFlight().empty());
    for (std::uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(Animal(i).flying, 0);
      EXPECT_EQ(Animal(i).activated, 0) << "back to idle";
    }
    EXPECT_EQ(log.Count("; not thrown"), 1u);
    // Running the level afterwards shows that the refused throw left no infinite or NaN position
    // behind for later updates to pick up.
    harness_.Frames(5);
    for (std::uint32_t i = 0; i < 2; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(Animal(i).Entity::GetPosition()[k]));
  }
}

TEST_F(AnimalsTest, ARefusedRethrowLeavesTheFlyingAnimalOnItsFlight) {
  Load(Throw{}, 1);
  Release(5, 0, 1);
  AnimalEntity& animal = Animal(0);
  Step(animal, 0.1f);
  float during[3];
  // The values are copied because the position has to be compared after the refused release.
  std::copy_n(animal.Entity::GetPosition(), 3, during);
  runnerSpeed_ = 0.0f;  // the next arc has no height
  Release(20, 3, 2);
  EXPECT_EQ(Manager().GetInFlight(), InFlight({0}));
  EXPECT_EQ(animal.flying, 1);
  EXPECT_EQ(animal.startX, 5.0f) << "the first flight goes on";
  for (int k = 0; k < 3; ++k) EXPECT_EQ(animal.Entity::GetPosition()[k], during[k]);
  // The runner's speed is still 0 here, so the landing also shows that a flight keeps the arc it
  // was given at its release.
  Land(animal);
  EXPECT_EQ(animal.activated, 0);
  EXPECT_TRUE(Manager().GetInFlight().empty());
}

TEST_F(AnimalsTest, ALevelWithoutThrowDefinitionThrowsNothing) {
  testkit::LogCapture log;
  // With withThrow false the Throw argument is not read, and the level holds the animal definition
  // alone.
  Load(Throw{}, 1, false);
  EXPECT_EQ(Manager().GetThrowDef(), nullptr);
  Release(1);
  EXPECT_TRUE(Manager().GetInFlight().empty());
  EXPECT_EQ(Animal(0).flying, 0);
  EXPECT_EQ(log.Count("no usable 'AnimalThrow' definition"), 1u);
}

TEST_F(AnimalsTest, TheLevelUpdateCarriesAFlightToItsLanding) {
  Load(Throw{}, 2);
  Release(3);
  // Either of the two animals may have been chosen, so the index is taken from the queue.
  const std::uint32_t index = Manager().GetInFlight().front();
  AnimalEntity& animal = Animal(index);
  harness_.Frames(10);
  EXPECT_GT(animal.Entity::GetPosition()[0], 3.0f) << "the level's update list moves it";
  // The 130 frames together have to outlast the default flight of about 1.265 s. No Step is called
  // here: the level itself must update the animal and bring it to its landing.
  harness_.Frames(120);
  EXPECT_EQ(animal.flying, 0);
  EXPECT_EQ(animal.activated, 0);
  EXPECT_TRUE(Manager().GetInFlight().empty());
}

}  // namespace
