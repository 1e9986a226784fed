// A touch on the map sensor as a ray of the current level's camera: the sensor's middle looks along
// the camera's axis, its two side edges to either side of it, whatever the sensor's size; no level
// or an empty sensor gives no ray.
#include <gtest/gtest.h>

#include <cmath>

#include "GameLevel/GameLevel.h"
#include "MenuLevel/MapTouch.h"
#include "testkit/LevelHarness.h"
#include "testkit/ScreenHarness.h"

namespace {

TEST(MapTouch, TheSensorsMiddleLooksAlongTheCameraAndItsEdgesToEitherSide) {
  testkit::ScreenHarness screens;  // the display's 1024 x 768 target
  float nearPoint[3], farPoint[3];
  EXPECT_FALSE(MapTouch::ToWorldRay(Vec2{50, 25}, Vec2{100, 50}, nearPoint, farPoint)) << "no level";
  testkit::LevelHarness harness;
  harness.CreateLevel(false);
  ASSERT_NE(GameLevel::Current(), nullptr);
  const float at[3] = {3, 4, 5};
  const float turned[4] = {0, 0, 0, 1};
  GameLevel::Current()->GetMainCamera().SetTransform(at, turned);
  EXPECT_FALSE(MapTouch::ToWorldRay(Vec2{1, 1}, Vec2{0, 50}, nearPoint, farPoint)) << "an empty sensor";
  for (const Vec2 size : {Vec2{100, 50}, Vec2{40, 30}}) {
    ASSERT_TRUE(MapTouch::ToWorldRay(Vec2{size.x / 2, size.y / 2}, size, nearPoint, farPoint));
    // Along the axis: both points straight ahead of the camera (its forward is -y).
    EXPECT_NEAR(nearPoint[0], 3, 1e-3);
    EXPECT_NEAR(farPoint[0], 3, 1e-2);
    EXPECT_NEAR(nearPoint[2], 5, 1e-3);
    EXPECT_NEAR(farPoint[2], 5, 1e-2);
    EXPECT_LT(farPoint[1], nearPoint[1]);
    float leftNear[3], leftFar[3], rightNear[3], rightFar[3];
    ASSERT_TRUE(MapTouch::ToWorldRay(Vec2{0, size.y / 2}, size, leftNear, leftFar));
    ASSERT_TRUE(MapTouch::ToWorldRay(Vec2{size.x, size.y / 2}, size, rightNear, rightFar));
    EXPECT_NEAR((leftFar[0] - 3) + (rightFar[0] - 3), 0, 1e-2) << "symmetric about the axis";
    EXPECT_GT(std::fabs(leftFar[0] - 3), 1.0f);
  }
  harness.DestroyLevel();
}

}  // namespace
