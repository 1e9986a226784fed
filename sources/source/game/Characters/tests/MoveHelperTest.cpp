/*
 * Checks the helpers that carry a character from one point to another in a given time. Positions
 * are read from a helper whose elapsed time is set directly, while steps take their time from the
 * harness's frame state. A step writes a forced move into the character and, at the end, the
 * helper's velocity. The character itself never moves here, as no physics step runs between the
 * calls.
 */
#include <gtest/gtest.h>

#include "testkit/CharacterLevel.h"
#include "Characters/Character.h"
#include "Characters/MoveHelper.h"

namespace characters_test {
namespace {

// These ends are 10 forward and 5 up; over 500 ms that makes the speeds 20 and 10 used below.
constexpr float kFrom[3] = {0, 0, 0};
constexpr float kTo[3] = {10, 0, 5};

void ExpectAt(const MoveHelper& helper, const Character& runner, float x, float y, float z, const char* what) {
  float p[3];
  helper.GetPosition(runner, p);
  EXPECT_NEAR(p[0], x, 1e-5f) << what;
  EXPECT_NEAR(p[1], y, 1e-5f) << what;
  EXPECT_NEAR(p[2], z, 1e-5f) << what;
}

class MoveHelperTest : public CharacterLevel {
 protected:
  void FrameMs(float ms) {
    // Steps count whole milliseconds out of these microseconds: 0.9 ms is 900 and yields none.
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(ms * 1000.0f);
    harness_.FrameState().frameTimeS = ms * 0.001f;
  }
};

TEST_F(MoveHelperTest, LineAndParabolaPositionsVelocityAndAxisSpeeds) {
  ASSERT_TRUE(Load());
  const Character& runner = Runner();
  LineMoveHelper line(kFrom, kTo, 500);
  EXPECT_FLOAT_EQ(line.velocity[0], 20.0f);
  EXPECT_FLOAT_EQ(line.velocity[1], 0.0f);
  EXPECT_FLOAT_EQ(line.velocity[2], 10.0f);
  EXPECT_FLOAT_EQ(line.GetAxisSpeed(true), 20.0f);
  EXPECT_FLOAT_EQ(line.GetAxisSpeed(false), 10.0f);
  ParabolaMoveHelper arc(kFrom, kTo, 500);
  arc.arcOffset[2] = 2.0f;
  struct Case {
    std::uint32_t elapsed;
    float line[3], arc[3];
  };
  // The arc adds its offset in full half-way, 2.5 + 2 = 4.5, and nothing at the ends. At 900 ms
  // both helpers stay at the target.
  for (const Case& c : {Case{0, {0, 0, 0}, {0, 0, 0}}, Case{250, {5, 0, 2.5f}, {5, 0, 4.5f}},
                        Case{500, {10, 0, 5}, {10, 0, 5}}, Case{900, {10, 0, 5}, {10, 0, 5}}}) {
    line.elapsed = arc.elapsed = c.elapsed;
    ExpectAt(line, runner, c.line[0], c.line[1], c.line[2], "line");
    ExpectAt(arc, runner, c.arc[0], c.arc[1], c.arc[2], "parabola");
  }
}

TEST_F(MoveHelperTest, StepsMoveByWholeMillisecondsAndHandTheVelocityOverAtTheEnd) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  const float* here = runner.Entity::GetPosition();
  // GetPosition gives a pointer into the character, so the start is copied before anything can
  // change it.
  const float from[3] = {here[0], here[1], here[2]};
  const float to[3] = {from[0] + 10, from[1], from[2] + 5};
  LineMoveHelper line(from, to, 500);
  runner.velocity[0] = runner.velocity[2] = 0.0f;

  FrameMs(0.9f);  // under a millisecond: nothing
  line.Step(runner);
  EXPECT_EQ(line.elapsed, 0u);

  FrameMs(250.0f);
  line.Step(runner);
  EXPECT_EQ(line.elapsed, 250u);
  EXPECT_EQ(runner.forcedMovePending, 1);
  EXPECT_NEAR(runner.forcedMove[0], 5.0f, 1e-5f);
  EXPECT_NEAR(runner.forcedMove[2], 2.5f, 1e-5f);
  EXPECT_EQ(runner.velocity[0], 0.0f) << "not yet at the end";

  FrameMs(300.0f);  // overshoots: the target, and the velocity in the same step
  line.Step(runner);
  EXPECT_EQ(line.elapsed, 550u);
  // The forced move is the way from where the character stands to the helper's position. Nobody
  // has moved it since the first step, so this is the full 10 and not the remaining 5.
  EXPECT_NEAR(runner.forcedMove[0], 10.0f, 1e-5f);
  EXPECT_FLOAT_EQ(runner.velocity[0], 20.0f);
  EXPECT_FLOAT_EQ(runner.velocity[2], 10.0f);

  // Cleared, with an odd speed set below, so that any write by a finished helper would show.
  runner.forcedMovePending = 0;
  runner.velocity[0] = 3.0f;
  line.Step(runner);  // finished: no further step
  EXPECT_EQ(line.elapsed, 550u);
  EXPECT_EQ(runner.forcedMovePending, 0);
  EXPECT_EQ(runner.velocity[0], 3.0f);
}

TEST_F(MoveHelperTest, AHelperWithoutDurationHasNoSpeedAndDoesNotStep) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  LineMoveHelper line(kFrom, kTo, 0);
  // A duration of zero must not be divided by. The speed stays 0 and the position is the target at
  // once.
  for (float v : line.velocity) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(line.GetAxisSpeed(true), 0.0f);
  EXPECT_EQ(line.GetAxisSpeed(false), 0.0f);
  ExpectAt(line, runner, 10, 0, 5, "the target");
  runner.velocity[0] = 7.0f;
  FrameMs(16.0f);
  line.Step(runner);
  EXPECT_EQ(line.elapsed, 0u);
  EXPECT_EQ(runner.forcedMovePending, 0);
  EXPECT_EQ(runner.velocity[0], 7.0f);
}

TEST_F(MoveHelperTest, TheGroundFollowingHelperTakesItsHeightFromTheChunkNotTheEnds) {
  ASSERT_TRUE(Load());
  // No chunk (past the last one): the ground counts as 0, so only the offset is left.
  InterpolatedPathZMoveHelper helper(kFrom, kTo, 500, 1.5f);
  // Half-way gives x 5, but z is 0 + 1.5 and not the 2.5 between the ends.
  helper.elapsed = 250;
  ExpectAt(helper, Runner(), 5, 0, 1.5f, "half-way");
}

}  // namespace
}  // namespace characters_test
