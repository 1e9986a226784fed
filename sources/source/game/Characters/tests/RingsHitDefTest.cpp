// The burst of lost rings: a hit with rings starts it at the runner through the manager; the fan's
// speeds and angles by count and "MaxRings"; one bounce on the ground and never another test; the
// end after "ActiveTime" (at once with 0); the ring models made from "Model" and the lines for a
// missing or multiple one; a level without the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/RingsHitDef.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"

namespace {

using characters_test::CharacterLevel;
using level_test::Record;

class RingsHitDefTest : public CharacterLevel {
 protected:
  RingsHitDefTest() {
    File("ring.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
  }

  // The effect; without models the record has no "Model" at all.
  static Record Effect(std::int32_t maxRings, float activeTime, std::vector<std::string> models = {"ringModel"}) {
    Record record("HitRings", "hitRings");
    if (!models.empty()) record.Paths("Model", models);
    return record.Float("ActiveTime", activeTime).Float("Gravity", 9.8f).Int("MaxRings", maxRings);
  }
  // The level with the effect (unless none), the ring model's record and the floor.
  bool LoadWith(std::optional<Record> effect) {
    level_.Add(Record("deco", "ringModel").Text("Model", "ring.kob"));
    if (effect) level_.Add(*effect);
    // A slab of "coll_unspecified" (the group the rings' rays test) with its top at z = 0.
    level_.Add(Record("Collision", "floor")
                   .Text("CollisionShape", "Box")
                   .Text("CollisionMaterial", "coll_unspecified")
                   .At(0, 0, -0.5f)
                   .Scaled(100, 10, 1));
    if (!Load()) return false;
    CollisionEntity* floor = harness_.Find<CollisionEntity>("floor");
    if (!floor || !floor->GetBody()) return false;
    floor->Activate();
    if (!Runner().abilities) Runner().abilities = std::make_shared<AbilitiesMgr>(Runner());
    return true;
  }
  RingsHitDef& Effect() { return *harness_.Find<RingsHitDef>("hitRings"); }
  // A hit that costs the runner its rings, without a stumble.
  void HitWithRings(float rings) {
    stats_.Clear();
    stats_.AddStat(0, rings);
    Runner().abilities->TakeHit(false);
  }
  static void Step(RingsHitDef& effect, float seconds) {
    LevelFrameState::Instance().unscaledFrameTimeS = seconds;
    effect.Update();
  }
  static float Speed(const RingsHitDef::Ring& ring) { return std::hypot(ring.velocity[0], ring.velocity[2]); }
};

TEST_F(RingsHitDefTest, AHitStartsTheBurstAtTheRunnerWithItsModelsMade) {
  ASSERT_TRUE(LoadWith(Effect(10, 2.0f)));
  RingsHitDef& effect = Effect();
  EXPECT_EQ(Manager().ringsHitDef, &effect);
  EXPECT_EQ(effect.maxRings, 10u);
  EXPECT_FLOAT_EQ(effect.activeTime, 2.0f);
  ASSERT_EQ(effect.GetRingModels().size(), 10u);
  for (Deco* model : effect.GetRingModels()) ASSERT_NE(model->GetModel(), nullptr);
  EXPECT_EQ(effect.activated, 0);
  EXPECT_EQ(effect.playing, 0);

  HitWithRings(7);
  EXPECT_EQ(stats_.GetStat(0), 0.0f);
  EXPECT_EQ(effect.activated, 1);
  EXPECT_EQ(effect.playing, 1);
  EXPECT_EQ(effect.elapsed, 0.0f);
  ASSERT_EQ(effect.rings.size(), 7u);
  const float* at = Runner().Entity::GetPosition();
  for (const RingsHitDef::Ring& ring : effect.rings) {
    EXPECT_EQ(ring.position[0], at[0]);
    EXPECT_EQ(ring.position[1], at[1]);
    EXPECT_EQ(ring.position[2], at[2] + 0.5f);
    EXPECT_EQ(ring.bounced, 0);
  }
  // The level's update list moves the rings and their models.
  harness_.Frames(3);
  EXPECT_GT(effect.rings[0].position[2], at[2] + 0.5f);
  EXPECT_EQ(effect.GetRingModels()[0]->Entity::GetPosition()[2], effect.rings[0].position[2]);
  // A second hit restarts it from the new count.
  Runner().abilities = std::make_shared<AbilitiesMgr>(Runner());  // past the hit's invincibility
  HitWithRings(2);
  EXPECT_EQ(effect.rings.size(), 2u);
  EXPECT_EQ(effect.elapsed, 0.0f);
}

TEST_F(RingsHitDefTest, TheFanBySpeedAndAngle) {
  ASSERT_TRUE(LoadWith(Effect(10, 2.0f)));
  RingsHitDef& effect = Effect();
  const float start = 1.767146f, step = 0.3926991f;
  struct Expected {
    float angle, speed;
    bool negated;
  };
  struct Case {
    const char* what;
    std::uint32_t count;
    std::vector<Expected> rings;
  };
  const Case cases[] = {
      {"25 rings at 10: 0-5 at speed 10, the fan restarts at half speed",
       25,
       {{start, 10, false},
        {start, 10, true},
        {start + step, 10, false},
        {start + step, 10, true},
        {start + 2 * step, 10, false},
        {start + 2 * step, 10, true},
        {start, 5, false},
        {start, 5, true},
        {start + step, 5, false},
        {start + step, 5, true}}},
      {"3 rings", 3, {{start, 10, false}, {start, 10, true}, {2.159845f, 10, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float p[3] = {1, 2, 3};
    effect.Start(p, c.count);
    ASSERT_EQ(effect.rings.size(), c.rings.size());
    for (std::size_t i = 0; i < c.rings.size(); ++i) {
      const Expected& e = c.rings[i];
      const RingsHitDef::Ring& ring = effect.rings[i];
      const float x = std::cos(e.angle) * e.speed;
      EXPECT_NEAR(ring.velocity[0], e.negated ? -x : x, 1e-5f) << i;
      EXPECT_EQ(ring.velocity[1], 0.0f) << i;
      EXPECT_NEAR(ring.velocity[2], std::sin(e.angle) * e.speed, 1e-5f) << i;
      EXPECT_NEAR(Speed(ring), e.speed, 1e-5f) << i;
    }
  }
  // Ring 2 of three leaves backwards (x < 0), 22.5 degrees further down than the first pair.
  EXPECT_LT(effect.rings[2].velocity[0], 0.0f);
  EXPECT_LT(effect.rings[0].velocity[0], 0.0f);
  EXPECT_GT(effect.rings[1].velocity[0], 0.0f);
}

TEST_F(RingsHitDefTest, ARingBouncesOnceStraightUpAndNeverTestsTheGroundAgain) {
  ASSERT_TRUE(LoadWith(Effect(1, 10.0f)));
  RingsHitDef& effect = Effect();
  const float p[3] = {0, 0, 1};
  effect.Start(p, 1);
  effect.elapsed = 0.0f;
  RingsHitDef::Ring& ring = effect.rings[0];
  float before = 0.0f;
  for (int i = 0; i < 1000 && !ring.bounced; ++i) {
    before = ring.velocity[2] - 9.8f * 0.01f;  // this step's velocity before the bounce
    Step(effect, 0.01f);
  }
  ASSERT_EQ(ring.bounced, 1);
  EXPECT_EQ(ring.velocity[0], 0.0f);
  EXPECT_EQ(ring.velocity[1], 0.0f);
  EXPECT_NEAR(ring.velocity[2], -before, 1e-4f);
  EXPECT_GT(ring.velocity[2], 0.0f);
  EXPECT_GE(ring.position[2], -0.2f);
  const float x = ring.position[0];
  // Up and down again, then through the ground: no second bounce.
  for (int i = 0; i < 500; ++i) Step(effect, 0.01f);
  EXPECT_LT(ring.position[2], -1.0f);
  EXPECT_LT(ring.velocity[2], 0.0f);
  EXPECT_EQ(ring.position[0], x) << "straight up and down";
}

TEST_F(RingsHitDefTest, TheBurstEndsAfterItsActiveTimeAndAtOnceWithZero) {
  struct Case {
    const char* what;
    float activeTime;
    int framesPlaying;
  };
  for (const Case& c : {Case{"0 s: the first update ends it", 0.0f, 0}, Case{"0.1 s: six frames of 1/60", 0.1f, 6}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadWith(Effect(4, c.activeTime)));
    RingsHitDef& effect = Effect();
    Manager().ScatterRings(4);
    ASSERT_EQ(effect.playing, 1);
    for (int i = 0; i < c.framesPlaying; ++i) {
      Step(effect, 1.0f / 60);
      EXPECT_EQ(effect.playing, 1) << i;
    }
    Step(effect, 1.0f / 60);
    EXPECT_EQ(effect.playing, 0);
    EXPECT_EQ(effect.activated, 0);
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(RingsHitDefTest, AMissingOrMultipleModelMakesNoRingModelsWithALine) {
  struct Case {
    const char* what;
    std::vector<std::string> models;
    const char* line;
  };
  for (const Case& c :
       {Case{"none", {}, "[RingsHitDef] There is no 'Model' param in 'hitRings'"},
        Case{"two",
             {"ringModel", "ringModel"},
             "[RingsHitDef] 'Model' has multiple objects in 'hitRings'. For now supported only one"},
        Case{"not a decoration", {"floor"}, "[RingsHitDef] 'Model' of 'hitRings' names no decoration"}}) {
    SCOPED_TRACE(c.what);
    testkit::LogCapture log;
    ASSERT_TRUE(LoadWith(Effect(5, 1.0f, c.models)));
    RingsHitDef& effect = Effect();
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_TRUE(effect.GetRingModels().empty());
    EXPECT_EQ(Manager().ringsHitDef, &effect) << "still the level's effect";
    // The burst still runs, with nothing to show.
    Manager().ScatterRings(3);
    EXPECT_EQ(effect.rings.size(), 3u);
    Step(effect, 0.1f);
    EXPECT_EQ(effect.playing, 1);
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(RingsHitDefTest, RingModelsStopAtTheirCapWithALine) {
  testkit::LogCapture log;
  RingsHitDef::ringModelCap = 4;
  const bool loaded = LoadWith(Effect(6, 1.0f));
  RingsHitDef::ringModelCap = 256;
  ASSERT_TRUE(loaded);
  RingsHitDef& effect = Effect();
  EXPECT_EQ(effect.GetRingModels().size(), 4u);
  EXPECT_TRUE(log.Contains("[RingsHitDef] 'hitRings' asks for 6 rings; 4 are made"));
  // All six rings fly; the four models follow the first four.
  Manager().ScatterRings(6);
  Step(effect, 0.1f);
  ASSERT_EQ(effect.rings.size(), 6u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(effect.GetRingModels()[i]->Entity::GetPosition()[0], effect.rings[i].position[0]) << i;
}

TEST_F(RingsHitDefTest, ALevelWithoutTheEffectLogsAndScattersNothing) {
  testkit::LogCapture log;
  ASSERT_TRUE(LoadWith(std::nullopt));
  EXPECT_EQ(Manager().ringsHitDef, nullptr);
  HitWithRings(5);
  EXPECT_EQ(stats_.GetStat(0), 0.0f) << "the rings are lost all the same";
  EXPECT_TRUE(log.Contains("[MgrCharacterMain] The level has no 'HitRings' effect; 5 lost rings are not shown"));
}

}  // namespace
