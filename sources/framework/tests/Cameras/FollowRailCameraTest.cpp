// The follow camera (leash, pitch clamp, look-at episodes) and the rail camera (modes, rail ends,
// corner switches, moving the rail).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFakes.h"
#include "Cameras/CameraMath.h"
#include "Cameras/FollowCamera.h"
#include "Cameras/RailCamera.h"
#include "core/Quaternion.h"

namespace {

constexpr float kZero[3] = {0, 0, 0};

void ViewOf(const BaseCamera& camera, float view[3]) {
  static constexpr float kView[3] = {0, -1, 0};
  float q[4];
  camera.GetRotation(q);
  kiv::Quaternion::Rotate(q, kView, view);
}

void UpOf(const BaseCamera& camera, float up[3]) {
  static constexpr float kUp[3] = {0, 0, 1};
  float q[4];
  camera.GetRotation(q);
  kiv::Quaternion::Rotate(q, kUp, up);
}

// Whether the camera looks from its position straight at point.
void ExpectLooksAt(const BaseCamera& camera, const float point[3], float tolerance) {
  float p[3], view[3];
  camera.GetPosition(p);
  ViewOf(camera, view);
  const float length = Distance3(point, p);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(view[i], (point[i] - p[i]) / length, tolerance) << "component " << i;
}

// Away from the poles the three angles come back as they were joined. At a pole only the pitch
// is defined: the heading goes to gamma (alpha 0), and the rotation must come back whole,
// looking up or down alike (a quaternion a little longer than 1 lands on the pole branch).
TEST(CameraMath, AnglesSplitAndJoinBackIncludingBothPoles) {
  struct Case {
    float alpha, beta, gamma;
  };
  const Case general[] = {{0.3f, 0.2f, -0.4f}, {-2.0f, -1.0f, 1.2f}, {1.0f, 1.2f, 2.9f}};
  for (const Case& c : general) {
    SCOPED_TRACE(testing::Message() << c.alpha << " " << c.beta << " " << c.gamma);
    float q[4], alpha, beta, gamma;
    CameraMath::JoinAngles(c.alpha, c.beta, c.gamma, q);
    CameraMath::SplitAngles(q, alpha, beta, gamma);
    EXPECT_NEAR(alpha, c.alpha, 1e-5f);
    EXPECT_NEAR(beta, c.beta, 1e-5f);
    EXPECT_NEAR(gamma, c.gamma, 1e-5f);
  }
  const Case poles[] = {{0, 1.5707964f, 0.7f},
                        {0, -1.5707964f, 0.7f},
                        {0, -1.5707964f, 0},
                        {0, 1.5707964f, -2.5f},
                        {0, -1.5707964f, -2.5f}};
  for (const Case& c : poles) {
    SCOPED_TRACE(testing::Message() << c.beta << " " << c.gamma);
    float q[4], back[4], alpha, beta, gamma;
    CameraMath::JoinAngles(c.alpha, c.beta, c.gamma, q);
    float longer[4];
    for (int i = 0; i < 4; ++i) longer[i] = q[i] * 1.0001f;
    CameraMath::SplitAngles(longer, alpha, beta, gamma);
    EXPECT_EQ(beta, c.beta);
    EXPECT_EQ(alpha, 0.0f);
    CameraMath::JoinAngles(alpha, beta, gamma, back);
    const float dot = q[0] * back[0] + q[1] * back[1] + q[2] * back[2] + q[3] * back[3];
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
  }
}

class Follow : public ::testing::Test {
 protected:
  Follow() : camera_(&target_, kZero, 10, 3, 1.0f) {
    camera_.gameClock = [this] { return now_; };
    camera_.realClock = [] { return std::int64_t{-1}; };
  }
  // One frame of dt milliseconds on the game clock.
  void Frame(std::uint32_t dt = 16) {
    now_ += dt;
    camera_.Update(dt);
  }

  std::int64_t now_ = 1000;
  FakeTarget target_;
  FollowCamera camera_;
};

TEST_F(Follow, KeepsItsDistanceFromThePointAboveThePivot) {
  Frame();
  float p[3], q[4];
  camera_.GetPosition(p);
  camera_.GetRotation(q);
  EXPECT_NEAR(p[0], 0, 1e-6f);
  EXPECT_NEAR(p[1], 10, 1e-6f);
  EXPECT_NEAR(p[2], 3, 1e-6f);
  EXPECT_EQ(q[3], 1.0f);  // the first update only places the camera

  const float moves[][3] = {{0, 0, 0}, {0, -5, 0}, {5, -5, 0}, {20, 3, 1}, {-7, 12, -2}};
  for (const auto& m : moves) {
    SCOPED_TRACE(testing::Message() << m[0] << " " << m[1] << " " << m[2]);
    float previous[3];
    camera_.GetPosition(previous);
    target_.Place(m[0], m[1], m[2]);
    Frame();
    camera_.GetPosition(p);
    const float above[3] = {m[0], m[1], m[2] + 3};
    EXPECT_NEAR(Distance3(p, above), 10.0f, 1e-4f);
    // Drawn along the line from the point above the pivot to where it was.
    float was[3] = {previous[0] - above[0], previous[1] - above[1], previous[2] - above[2]};
    float nowAt[3] = {p[0] - above[0], p[1] - above[1], p[2] - above[2]};
    const float wl = Distance3(previous, above);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(nowAt[i] / 10, was[i] / wl, 1e-4f);
    ExpectLooksAt(camera_, target_.position, 1e-4f);
  }
}

TEST_F(Follow, NeverLooksMoreThanSixtyDegreesDown) {
  struct Case {
    const char* what;
    float at[3];
    bool clamped;
  };
  const Case cases[] = {
      {"a little lower", {0, 0, -4}, false},
      {"far below", {0, 2, -40}, true},
      {"straight below", {0, 10, -30}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTarget followed(0, 0, 0);
    FollowCamera chase(&followed, kZero, 10, 3, 1.0f);
    chase.gameClock = [this] { return now_; };
    chase.Update(16);
    chase.Update(16);  // at (0, 10, 3), looking at the origin
    followed.Place(c.at[0], c.at[1], c.at[2]);
    chase.Update(16);
    float view[3], up[3], p[3];
    ViewOf(chase, view);
    const float pitch = std::asin(-view[2]);
    EXPECT_LE(pitch, 1.0471976f + 1e-5f);
    if (c.clamped) {
      EXPECT_NEAR(pitch, 1.0471976f, 1e-5f);
    } else {
      EXPECT_LT(pitch, 1.0f);
    }
    UpOf(chase, up);
    EXPECT_GT(up[2], 0.0f) << "upright";
    EXPECT_NEAR(view[0], 0.0f, 1e-5f) << "heading kept";
    ExpectLooksAt(chase, followed.position, 1e-4f);
    chase.GetPosition(p);
    EXPECT_GT(p[1], c.at[1]) << "still on the side it was";
  }
}

TEST_F(Follow, ExactlyAboveThePivotItStaysWhereItIs) {
  FollowCamera flat(&target_, kZero, 3, 3, 1.0f);  // distance = height: the leash can reach the pivot
  flat.gameClock = [this] { return now_; };
  flat.Update(16);
  target_.Place(0, 3, 0);  // the point above the pivot is now (0, 3, 3), where the camera stands
  float before[3], after[3];
  flat.GetPosition(before);
  flat.Update(16);
  flat.GetPosition(after);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i], before[i]);
    EXPECT_TRUE(std::isfinite(after[i]));
  }
}

// During a look-at episode the camera swings round the pivot until the look target lies behind the
// target as seen from the camera.
TEST_F(Follow, ALookAtSwingsTheLookTargetIntoView) {
  Frame();
  Frame();
  FakeTarget sight(30, -20, 0);
  camera_.LookAt(&sight, 3000, 200, false);
  for (int i = 0; i < 40; ++i) Frame();
  float p[3];
  camera_.GetPosition(p);
  float toPivot[2] = {-p[0], -p[1]};
  float toSight[2] = {30, -20};
  const float a = std::hypot(toPivot[0], toPivot[1]), b = std::hypot(toSight[0], toSight[1]);
  EXPECT_GT((toPivot[0] * toSight[0] + toPivot[1] * toSight[1]) / (a * b), 0.999f);
  EXPECT_EQ(camera_.lookTarget, &sight);
  // Past blend and hold the episode ends and the camera stays where the swing left it.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(camera_.lookTarget, nullptr);
  float rest[3], later[3];
  camera_.GetPosition(rest);
  Frame();
  camera_.GetPosition(later);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(later[i], rest[i], 1e-5f);
}

TEST_F(Follow, StopLookAtWithAndWithoutABlend) {
  for (std::uint32_t blend : {0u, 300u}) {
    SCOPED_TRACE(blend);
    FakeTarget sight(30, -20, 0);
    FollowCamera c(&target_, kZero, 10, 3, 1.0f);
    c.gameClock = [this] { return now_; };
    c.Update(16);
    // "StartLookAt": blend 200, a hold that practically never ends, blend back on.
    c.LookAt(&sight, ~(2u * 200u), 200, true);
    for (int i = 0; i < 20; ++i) {
      now_ += 16;
      c.Update(16);
    }
    ASSERT_EQ(c.lookBlend.current, 1.0f);
    ASSERT_EQ(c.lookTarget, &sight);
    // "StopLookAt": no target, hold 0, blend back off.
    c.LookAt(nullptr, 0, blend, false);
    EXPECT_EQ(c.lookTarget, nullptr);
    EXPECT_FALSE(c.blendBack);
    if (blend == 0) {
      EXPECT_EQ(c.lookBlend.current, 0.0f);
      EXPECT_FALSE(c.lookBlend.running);
    } else {
      EXPECT_TRUE(c.lookBlend.running);
      std::vector<float> weights;
      for (int i = 0; i < 6; ++i) {
        now_ += 50;
        c.Update(50);
        weights.push_back(c.lookBlend.current);
      }
      EXPECT_NEAR(weights[2], 0.5f, 1e-6f);  // smoothstep half way at 150 of 300 ms
      for (std::size_t i = 1; i < weights.size(); ++i) EXPECT_LT(weights[i], weights[i - 1]);
      EXPECT_EQ(weights.back(), 0.0f);
      EXPECT_FALSE(c.lookBlend.running);
    }
    // Over: the camera rests while its target does.
    float rest[3], later[3];
    now_ += 16;
    c.Update(16);
    c.GetPosition(rest);
    now_ += 16;
    c.Update(16);
    c.GetPosition(later);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(later[i], rest[i], 1e-5f);
    EXPECT_EQ(c.lookTarget, nullptr);
  }
}

TEST_F(Follow, WithoutATargetNothingMoves) {
  Frame();
  camera_.target = nullptr;
  float before[3], after[3];
  camera_.GetPosition(before);
  Frame();
  camera_.GetPosition(after);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]);
}

// A straight rail 10 beside the target's line, the camera 20 from the focus point: it sits
// sqrt(20^2 - 10^2) along the rail from the target, behind or ahead as the mode says.
TEST(RailCamera, ModesKeepTheirSideOfTheTarget) {
  const float rail[] = {-100, 10, 0, 0, 10, 0, 100, 10, 0};
  const float along = std::sqrt(300.0f);
  struct Case {
    std::int32_t mode;
    float sign;  // of camera x - target x
  };
  const Case cases[] = {{0, -1}, {1, +1}, {2, -1}, {3, +1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FakeTarget target(-50, 0, 0);
    const float start[3] = {0, 0, 0};
    RailCamera camera(start, &target, kZero, c.mode, rail, 3, 1.0f, 20, 0);
    for (float x = -50; x <= 50; x += 5) {
      target.Place(x, 0, 0);
      camera.Update(16);
      float p[3];
      camera.GetPosition(p);
      EXPECT_NEAR(p[0] - x, c.sign * along, 1e-3f) << "target at " << x;
      EXPECT_NEAR(p[1], 10, 1e-5f);
      ExpectLooksAt(camera, target.position, 1e-5f);
    }
    EXPECT_EQ(camera.segment, 1);
  }
}

TEST(RailCamera, ATwoPointRailEndsAtItsNearerEnd) {
  const float rail[] = {0, 10, 0, 100, 10, 0};
  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {{-50, 0}, {-5, 0}, {50, 50 - std::sqrt(300.0f)}, {150, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    FakeTarget target(c.x, 0, 0);
    const float start[3] = {0, 0, 0};
    RailCamera camera(start, &target, kZero, 2, rail, 2, 1.0f, 20, 0);
    camera.Update(16);
    float p[3];
    camera.GetPosition(p);
    EXPECT_NEAR(p[0], c.expected, 1e-3f);
    EXPECT_NEAR(p[1], 10, 1e-6f);
  }
}

// An L-shaped rail with the target walking along it, the camera 5 behind: the camera turns the
// corner once the target has passed the plane that halves it, and turns back the same way.
// An L-shaped rail with the target walking along it, the camera 5 behind: the camera turns the
// corner once the target has passed the plane that halves it, and turns back the same way; the
// same on the rail moved away from the origin.
TEST(RailCamera, CrossingTheCornerPlaneSwitchesTheSegment) {
  const float rail[] = {0, 0, 0, 100, 0, 0, 100, 100, 0};
  struct Step {
    float x, y;
    std::int32_t segment;
    float cx, cy;
  };
  const float bend = 100 - std::sqrt(21.0f);  // 5 from (100, 2) on the first leg
  const Step steps[] = {{90, 0, 0, 85, 0},         {100, 0, 0, 95, 0},    {100, 2, 0, bend, 0},
                        {100, 5.5f, 1, 100, 0.5f}, {100, 30, 1, 100, 25}, {90, 0, 0, 85, 0}};
  for (const float shift : {0.0f, 1000.0f}) {
    SCOPED_TRACE(shift);
    FakeTarget target(90 + shift, 0, 0);
    const float start[3] = {0, 0, 0};
    RailCamera camera(start, &target, kZero, 2, rail, 3, 1.0f, 5, 0);
    const float origin[3] = {shift, 0, 0};
    camera.MoveRail(origin);
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << s.x << " " << s.y);
      target.Place(s.x + shift, s.y, 0);
      camera.Update(16);
      EXPECT_EQ(camera.segment, s.segment);
      float p[3];
      camera.GetPosition(p);
      EXPECT_NEAR(p[0], s.cx + shift, 1e-3f);
      EXPECT_NEAR(p[1], s.cy, 1e-3f);
      EXPECT_NEAR(Distance3(p, target.position), 5.0f, 1e-3f);
    }
    ASSERT_EQ(camera.corners.size(), 1u);
    EXPECT_NEAR(camera.corners[0].normal[0], 0.70710677f, 1e-6f);
    EXPECT_NEAR(camera.corners[0].d, -70.710678f - 0.70710677f * shift, 1e-3f);
  }
}

TEST(RailCamera, AWideRailLeashesTheCameraWithinHalfItsWidth) {
  const float rail[] = {-100, 10, 0, 0, 10, 0, 100, 10, 0};
  FakeTarget target(-50, 0, 0);
  const float start[3] = {-90, 10, 0};
  RailCamera camera(start, &target, kZero, 2, rail, 3, 1.0f, 20, 4);
  for (float x = -50; x <= 50; x += 2.5f) {
    SCOPED_TRACE(x);
    target.Place(x, 0, 0);
    camera.Update(16);
    float p[3];
    camera.GetPosition(p);
    EXPECT_LE(Distance3(p, camera.railPoint), 2.0f + 1e-4f);
    EXPECT_LE(std::hypot(p[0] - x, p[1]), 20.0f + 1e-4f);
    EXPECT_LE(p[0], camera.railPoint[0] + 1e-4f) << "never ahead of the rail point";
    ExpectLooksAt(camera, target.position, 1e-5f);
  }
}

TEST(RailCamera, MovingTheRailCarriesTheCameraAlong) {
  const float rail[] = {-100, 10, 0, 0, 10, 0, 100, 10, 0};
  FakeTarget target(0, 0, 0);
  const float start[3] = {0, 0, 0};
  RailCamera camera(start, &target, kZero, 2, rail, 3, 1.0f, 20, 0);
  camera.Update(16);
  const float origin[3] = {0, 5, 0};
  camera.MoveRail(origin);
  camera.needsInit = true;
  camera.Update(16);
  float p[3];
  camera.GetPosition(p);
  EXPECT_NEAR(p[1], 15, 1e-5f);
  EXPECT_NEAR(Distance3(p, target.position), 20.0f, 1e-3f);
  EXPECT_EQ(camera.segments.back().cumulative, 200.0f);
  const float back[3] = {0, 0, 0};
  camera.MoveRail(back);
  EXPECT_EQ(camera.rail[1], 10.0f);
}

TEST(RailCamera, ShortRailsAndNoTarget) {
  const float one[] = {3, 4, 5};
  FakeTarget target(0, 0, 0);
  const float start[3] = {7, 7, 7};
  RailCamera pinned(start, &target, kZero, 0, one, 1, 1.0f, 20, 0);
  pinned.Update(16);
  float p[3];
  pinned.GetPosition(p);
  EXPECT_EQ(p[0], 3.0f);
  EXPECT_EQ(p[2], 5.0f);
  RailCamera empty(start, &target, kZero, 0, nullptr, 0, 1.0f, 20, 0);
  empty.Update(16);
  empty.GetPosition(p);
  EXPECT_EQ(p[0], 7.0f);
  pinned.target = nullptr;
  pinned.Update(16);
  pinned.GetPosition(p);
  EXPECT_EQ(p[0], 3.0f);
}

}  // namespace
