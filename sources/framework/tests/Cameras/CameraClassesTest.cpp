// The simple camera kinds: cinematic, direct, static (look-at and auto-zoom), fixed and the
// collision-testing fixed camera.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFakes.h"
#include "Cameras/CameraMath.h"
#include "Cameras/CinematicCamera.h"
#include "Cameras/DirectCamera.h"
#include "Cameras/FixedCamera.h"
#include "Cameras/StaticCamera.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"

namespace {

constexpr float kZero[3] = {0, 0, 0};

// A tolerance of 0 demands equal values. actual must hold at least as many floats as expected
// lists.
void ExpectVec(const float* actual, std::initializer_list<float> expected, float tolerance) {
  int i = 0;
  for (float e : expected) {
    EXPECT_NEAR(actual[i], e, tolerance) << "component " << i;
    ++i;
  }
}

// The camera's view direction, up and right axes.
void Axes(const float q[4], float view[3], float up[3], float right[3]) {
  // An unrotated camera looks along -Y with Z up and X to the right; the expected vectors in these
  // tests rest on that.
  static constexpr float kView[3] = {0, -1, 0}, kUp[3] = {0, 0, 1}, kRight[3] = {1, 0, 0};
  kiv::Quaternion::Rotate(q, kView, view);
  kiv::Quaternion::Rotate(q, kUp, up);
  kiv::Quaternion::Rotate(q, kRight, right);
}

TEST(CinematicCamera, WithoutANodeShowsItsPlacementWithTheDefaultView) {
  CinematicCamera camera(nullptr);
  float q[4], p[3];
  camera.GetRotation(q);
  camera.GetPosition(p);
  // This rotation is the default view. The next test uses it again as the first factor of its
  // expected product.
  ExpectVec(q, {0, 0.70710677f, 0.70710677f, 0}, 0);
  ExpectVec(p, {0, 0, 0}, 0);
  EXPECT_EQ(camera.GetFov(), 0.7853982f);
  EXPECT_TRUE(camera.IsKindOf(BaseCamera::StaticTypeId()));
  EXPECT_STREQ(camera.GetTypeName(), "CinematicCamera");
}

TEST(CinematicCamera, PlacementMovesAndTurnsTheNodeCamera) {
  float nodeQ[4], placementQ[4];
  CameraMath::AboutZ(0.5f, nodeQ);
  CameraMath::AboutZ(1.5707964f, placementQ);
  const float nodeP[3] = {1, 2, 3};
  kiv::scene::Camera node(nodeP, nodeQ);
  node.SetFieldOfView(1.1f);
  CinematicCamera camera(&node);
  const float placementP[3] = {10, 0, 0};
  // The placement acts as a parent of the node: the node's position is turned by it and then
  // shifted, (2, -1, 3) + (10, 0, 0) = (12, -1, 3).
  camera.SetPlacement(placementP, placementQ);
  float p[3], q[4], expectedQ[4];
  camera.GetPosition(p);
  // The placement's quarter turn takes the node's (1, 2, 3) to (2, -1, 3).
  ExpectVec(p, {12, -1, 3}, 1e-5f);
  camera.GetRotation(q);
  const float c[4] = {0, 0.70710677f, 0.70710677f, 0};
  // The order matters: default view first, then the node's rotation, then the placement's.
  kiv::Quaternion::Multiply(c, nodeQ, expectedQ);
  kiv::Quaternion::Multiply(expectedQ, placementQ, expectedQ);
  ExpectVec(q, {expectedQ[0], expectedQ[1], expectedQ[2], expectedQ[3]}, 1e-6f);
  EXPECT_EQ(camera.GetFov(), 1.1f);
}

TEST(DirectCamera, RoundTripsThroughAStreamInExactly32Bytes) {
  const float p[3] = {1.5f, -2.25f, 1e6f};
  const float q[4] = {0.1f, -0.2f, 0.3f, 0.9273618f};
  DirectCamera saved(p, q, 0.61f);
  kiv::MemoryStream stream;
  saved.Save(stream);
  // Three position floats, four rotation floats and the field of view, 8 × 4 bytes.
  ASSERT_EQ(stream.GetSize(), 32u);
  // Little-endian floats in order: the first byte is the low byte of position x.
  std::uint32_t bits;
  std::memcpy(&bits, &p[0], 4);
  EXPECT_EQ(stream.Data()[0], bits & 0xFF);
  // Floats from 0.5 up to 1 have 0x3F as their high byte, so this also shows that the field of
  // view comes last.
  EXPECT_EQ(stream.Data()[31], 0x3Fu);  // high byte of 0.61f

  stream.Seek(0);
  DirectCamera loaded;
  loaded.Load(stream);
  // Load must consume exactly its own record, so that data following it in a stream is read from
  // the right place.
  EXPECT_EQ(stream.Tell(), 32u);
  float lp[3], lq[4];
  loaded.GetPosition(lp);
  loaded.GetRotation(lq);
  // The values are stored as raw floats, so they must come back exactly, without a tolerance.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lp[i], p[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lq[i], q[i]);
  EXPECT_EQ(loaded.GetFov(), 0.61f);
}

TEST(DirectCamera, AShortRecordLeavesTheCameraAsItWas) {
  const float p[3] = {1, 2, 3};
  const float q[4] = {0, 0, 0, 1};
  DirectCamera source(p, q, 0.5f);
  kiv::MemoryStream full;
  source.Save(full);
  // One byte short: the position is complete and only the last float is cut. A Load that stored
  // fields as it read them would already have changed the position, which the check for (7, 8, 9)
  // would catch.
  kiv::MemoryStream truncated(full.Data(), 31);
  const float mine[3] = {7, 8, 9};
  DirectCamera camera(mine, q, 0.9f);
  // The capture has to exist before Load runs to see its message.
  testkit::LogCapture log;
  camera.Load(truncated);
  float got[3];
  camera.GetPosition(got);
  ExpectVec(got, {7, 8, 9}, 0);
  EXPECT_EQ(camera.GetFov(), 0.9f);
  EXPECT_TRUE(log.Contains("[DirectCamera]"));
}

TEST(StaticCamera, TurnsToItsFocusPointLevelAndUpright) {
  FakeTarget target(0, 0, 0);
  CameraMath::AboutZ(0.7f, target.rotation);  // the offset is straight up: unaffected by the turn
  const float position[3] = {10, -4, 5}, offset[3] = {0, 0, 1};
  StaticCamera camera(position, &target, offset, 1.0f);  // the constructor's update already looks
  float q[4], view[3], up[3], right[3];
  camera.GetRotation(q);
  Axes(q, view, up, right);
  // The focus point is target plus offset, (0, 0, 1). From (10, -4, 5) that is the direction (-10,
  // 4, -4).
  const float length = std::sqrt(100.0f + 16.0f + 16.0f);
  ExpectVec(view, {-10 / length, 4 / length, -4 / length}, 1e-6f);
  // A right axis without a z part means no roll, and an up axis with positive z means not upside
  // down.
  EXPECT_NEAR(right[2], 0.0f, 1e-6f);
  EXPECT_GT(up[2], 0.0f);

  target.Place(0, 20, 5);
  camera.Update(16);
  camera.GetRotation(q);
  Axes(q, view, up, right);
  // The focus point is now (0, 20, 6), so the direction is (-10, 24, 1).
  const float l2 = std::sqrt(100.0f + 24.0f * 24.0f + 1.0f);
  ExpectVec(view, {-10 / l2, 24 / l2, 1 / l2}, 1e-6f);
}

// Band [0.7, 1.0]: the apparent size ratio (radius over the view's half height at the target)
// decides whether and where the field of view tweens.
TEST(StaticCamera, AutoZoomKeepsTheTargetWithinItsBand) {
  const float fov = 1.0f;
  const float halfTan = std::tan(fov / 2);
  struct Case {
    float ratio;
    bool zooms;
    float expected;
  };
  // Scaling the view's half height by 0.7 turns ratio 0.5 into about 0.71, and dividing it by 0.7
  // turns 1.2 into 0.84. Both land inside the band, which is why the zoom then comes to rest; 0.8
  // is inside from the start.
  const Case cases[] = {
      {0.5f, true, 2 * std::atan(halfTan * 0.7f)},
      {0.8f, false, fov},
      {1.2f, true, 2 * std::atan(halfTan / 0.7f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    FakeTarget target(0, 0, 0);
    // Solves the ratio for the radius: at distance 10 the view's half height is halfTan * 10.
    target.radius = c.ratio * halfTan * 10;  // seen from 10 away
    const float position[3] = {0, 10, 0};
    StaticCamera camera(position, &target, kZero, fov);
    camera.autoZoom = true;
    // A step of 0 ms lets the camera choose its zoom target before any tween time passes.
    camera.Update(0);
    EXPECT_EQ(camera.fovTween.running, c.zooms);
    EXPECT_NEAR(camera.fovTween.target, c.expected, 1e-6f);
    // Halfway through, the field of view must have left its start without having reached the
    // target, which rules out a jump.
    camera.Update(500);
    if (c.zooms) {
      EXPECT_NE(camera.GetFov(), fov);
      EXPECT_NE(camera.GetFov(), c.expected);
    }
    camera.Update(500);
    EXPECT_NEAR(camera.GetFov(), c.expected, 1e-6f);
    // Once the target fits the band again nothing moves any more.
    camera.Update(1000);
    EXPECT_FALSE(camera.fovTween.running);
    EXPECT_NEAR(camera.GetFov(), c.expected, 1e-6f);
    // The tween changes what GetFov returns, while the configured fieldOfView stays as it was.
    EXPECT_EQ(camera.fieldOfView, fov);
  }
}

TEST(StaticCamera, ATargetAtTheCameraLeavesViewAndZoomAlone) {
  FakeTarget target(0, 0, 0);
  const float position[3] = {0, 10, 0};
  StaticCamera camera(position, &target, kZero, 1.0f);
  camera.autoZoom = true;
  float before[4], after[4];
  camera.GetRotation(before);
  // With a zero offset the focus point now coincides with the camera. There is no direction to
  // look in, and the apparent size would divide by a distance of 0.
  target.Place(0, 10, 0);
  camera.Update(16);
  camera.GetRotation(after);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]);
  EXPECT_FALSE(camera.fovTween.running);
  EXPECT_EQ(camera.GetFov(), 1.0f);
  // An infinite or NaN target would spoil later updates even though no tween is running now.
  EXPECT_TRUE(std::isfinite(camera.fovTween.target));
}

TEST(FixedCamera, HangsBehindAndAboveTheFocusPoint) {
  FixedCamera camera(false, nullptr, kZero, 8, 4, 1.0f, 0);
  camera.Update(16);
  float p[3], q[4], expected[4];
  camera.GetPosition(p);
  // Without a target the focus point is the origin: 8 behind it along +Y and 4 above.
  ExpectVec(p, {0, 8, 4}, 1e-5f);
  camera.GetRotation(q);
  // The pitch is negative about X because the camera looks down from its height towards the focus
  // point.
  CameraMath::AboutX(-std::atan2(4.0f, 8.0f), expected);
  ExpectVec(q, {expected[0], expected[1], expected[2], expected[3]}, 1e-7f);
  EXPECT_NEAR(camera.distance, std::sqrt(80.0f), 1e-6f);
}

TEST(FixedCamera, NoHorizontalDistanceStillHasAFinitePitch) {
  FixedCamera camera(false, nullptr, kZero, 0, 4, 1.0f, 0);
  // A horizontal distance of 0 is replaced by a tiny positive one, and the pitch comes out as a
  // quarter turn, straight down.
  EXPECT_EQ(camera.horizontal, 2.3841858e-7f);
  EXPECT_TRUE(std::isfinite(camera.pitch));
  EXPECT_NEAR(camera.pitch, 1.5707964f, 1e-6f);
  camera.Update(16);
  float p[3];
  camera.GetPosition(p);
  for (float v : p) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(p[2], 4.0f, 1e-5f);
}

// With a target: its position and offset always count; its rotation turns the camera only when
// the camera follows the target's rotation.
TEST(FixedCamera, FollowsTheTargetAndOptionallyItsRotation) {
  FakeTarget target(10, 0, 1);
  CameraMath::AboutZ(1.5707964f, target.rotation);
  const float offset[3] = {1, 0, 0};  // turned by the target: (0, -1, 0)
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    FixedCamera camera(follow, &target, offset, 8, 0, 1.0f, 0);
    camera.Update(16);
    float p[3];
    camera.GetPosition(p);
    if (follow) {
      // The quarter turn takes the camera's (0, 8, 0) arm to (8, 0, 0).
      ExpectVec(p, {18, -1, 1}, 1e-5f);
    } else {
      // Target (10, 0, 1) plus turned offset (0, -1, 0) plus the unturned arm (0, 8, 0).
      ExpectVec(p, {10, 7, 1}, 1e-5f);
    }
  }
}

TEST(FixedCamera, AnOrientationDurationTurnsGradually) {
  FakeTarget target(0, 0, 0);
  FixedCamera camera(true, &target, kZero, 8, 0, 1.0f, 0);
  camera.orientation.duration = 1000;
  // Lets the camera settle on the unturned target first, so that the turn below is a change to
  // ease into.
  camera.Update(0);
  CameraMath::AboutZ(1.0f, target.rotation);
  std::vector<float> turned;
  for (int frame = 0; frame < 8; ++frame) {
    camera.Update(150);
    float q[4];
    camera.GetRotation(q);
    // With no height the camera has no pitch, so q is a pure turn about Z, (0, 0, sin(a/2),
    // cos(a/2)), and this recovers a.
    turned.push_back(2 * std::atan2(q[2], q[3]));
  }
  // The new target is taken in the first frame; the turn runs from the next one.
  EXPECT_EQ(turned[0], 0.0f);
  EXPECT_GT(turned[1], 0.0f);
  EXPECT_LT(turned[1], 1.0f);
  for (std::size_t i = 1; i < turned.size(); ++i) EXPECT_GE(turned[i], turned[i - 1]);
  // The first of the eight frames only takes the new target, leaving 7 × 150 = 1050 ms for a turn
  // of 1000 ms.
  EXPECT_NEAR(turned.back(), 1.0f, 1e-6f);  // 1200 ms: arrived
  EXPECT_FALSE(camera.orientation.running);
}

class FixedCollision : public ::testing::Test {
 protected:
  FixedCollision() : camera_(false, &target_, kZero, 8, 4, 1.0f, 0) {
    camera_.testCollisions = true;
    camera_.collisionQuery = &wall_;
    // distance is already set by the camera's constructor, so the wall can be placed at half of
    // it, about 4.47, before the first update.
    wall_.reach = 0.5f * camera_.distance;
  }
  float Range() {
    float p[3];
    camera_.GetPosition(p);
    return Distance3(p, target_.position);
  }

  FakeTarget target_;
  FakeWall wall_;
  // Declared after the target and the wall it points to, so it is constructed after them and
  // destroyed before them.
  FixedCollisionCamera camera_;
};

TEST_F(FixedCollision, ComesInFrontOfTheObstacleInTheSameFrame) {
  camera_.Update(16);
  EXPECT_NEAR(Range(), 0.5f * camera_.distance, 1e-4f);
  EXPECT_EQ(wall_.lastFlags, 481u);
  EXPECT_EQ(wall_.lastGroup, 9);
  // Further frames must hold the same range: a camera that eased out and was pushed in again would
  // swing here.
  for (int frame = 0; frame < 20; ++frame) {
    camera_.Update(16);
    EXPECT_NEAR(Range(), 0.5f * camera_.distance, 1e-4f) << "frame " << frame;
  }
  // It stays on the line of the unobstructed camera.
  float p[3];
  camera_.GetPosition(p);
  // Half of the free position (0, 8, 4).
  ExpectVec(p, {0, 4, 2}, 1e-4f);
}

TEST_F(FixedCollision, EasesBackOutMonotonicallyOnceTheObstacleIsGone) {
  // Lets the camera settle in front of the wall, so that the ranges recorded below start from
  // rest.
  for (int frame = 0; frame < 5; ++frame) camera_.Update(16);
  wall_.present = false;
  std::vector<float> ranges;
  for (int frame = 0; frame < 300; ++frame) {
    camera_.Update(16);
    ranges.push_back(Range());
  }
  const float half = 0.5f * camera_.distance;
  // Two frames to let go, then out without a jump.
  EXPECT_NEAR(ranges[0], half, 1e-4f);
  EXPECT_GT(ranges[2], half + 1e-3f);
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    // Never back inwards, and never more than 5% of the full distance in a single frame.
    EXPECT_GE(ranges[i], ranges[i - 1]) << "frame " << i;
    EXPECT_LT(ranges[i] - ranges[i - 1], 0.05f * camera_.distance) << "frame " << i;
  }
  EXPECT_NEAR(ranges.back(), camera_.distance, 1e-3f * camera_.distance);
  // The easing may approach the full distance but not overshoot it.
  EXPECT_LE(ranges.back(), camera_.distance + 1e-4f);
}

TEST_F(FixedCollision, WithoutCollisionTestsItIsAFixedCamera) {
  camera_.testCollisions = false;
  FixedCamera plain(false, &target_, kZero, 8, 4, 1.0f, 0);
  for (int frame = 0; frame < 3; ++frame) {
    // The target moves each frame, so both cameras have to follow it and not merely start out
    // alike.
    target_.Place(static_cast<float>(frame), 0, 0);
    camera_.Update(16);
    plain.Update(16);
    float a[3], b[3];
    camera_.GetPosition(a);
    plain.GetPosition(b);
    // Exact equality: with the tests off, the collision camera must yield the very same floats as
    // the plain one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
  }
  // The wall is still present, so a count of 0 shows that it was not even asked.
  EXPECT_EQ(wall_.queries, 0);
  EXPECT_EQ(camera_.zoom.current, 1.0f);
  // The collision camera reports its base's type name, so the name cannot tell the two kinds
  // apart.
  EXPECT_STREQ(camera_.GetTypeName(), "FixedCamera");
}

}  // namespace
