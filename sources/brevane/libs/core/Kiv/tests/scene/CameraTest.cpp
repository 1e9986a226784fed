// Camera and frustum: viewport completion, aspect, lazy rebuilds on target and display changes,
// projection and unprojection, frustum corners and planes, and the boundary cases of the tests.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "scene/Frustum.h"
#include "scene/ModelData.h"
#include "testkit/FakeVideo.h"

namespace {

using kiv::scene::Camera;
using kiv::scene::Frustum;
using kiv::scene::FrustumTest;

// Drives cameras against a fake display of 1024 by 768 and compares matrices, pixels, corners and
// culling results with values worked out by hand. Setters and display changes make a camera stale,
// and its getters rebuild what they need at the next read, so the tests fetch results again after
// each change. With the identity rotation the view looks along -y, with +z up and -x to the right,
// and many expected signs rest on that. The frustum's boundary rules are tested apart, on a box
// whose planes are filled in directly.
const float kOrigin[3] = {0, 0, 0};
// Quaternions are stored x, y, z, w, so the identity has its 1 last.
const float kIdentity[4] = {0, 0, 0, 1};

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class CameraTest : public ::testing::Test {
 protected:
  // As a fixture member the fake display exists before a test body creates its cameras and
  // outlives them, which matters because cameras read the target size from it.
  testkit::FakeVideo video_{1024, 768};
};

TEST_F(CameraTest, ViewportIsCompletedFromTheTarget) {
  struct Case {
    std::uint32_t in[4];
    std::uint32_t out[4];
  };
  // The re-derived ends equal size - 1 - origin, where size is the axis' difference, or the
  // target's size if that is zero. For (5, 5, 5, 400) this gives 1024 - 1 - 5 = 1018 and 395 - 1 -
  // 5 = 389. In the last row 0 - 100 wraps to 4294967196, so nothing counts as missing.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 1023, 767}},         // the whole target
      {{10, 20, 110, 220}, {10, 20, 110, 220}},  // a real viewport is kept
      {{5, 5, 5, 400}, {5, 5, 1018, 389}},       // zero width only: both axes re-derived
      {{0, 0, 1, 1}, {0, 0, 0, 0}},              // a difference of 1 is kept
      {{100, 50, 0, 0}, {100, 50, 0, 0}},        // unsigned differences are large, not degenerate
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.SetViewport(c.in[0], c.in[1], c.in[2], c.in[3]);
    std::uint32_t out[4];
    camera.GetViewport(out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << c.in[0] << "," << c.in[1] << " #" << i;
  }
  Camera camera;
  // With no aspect set, the camera takes the target's; a value set by hand then replaces it.
  EXPECT_FLOAT_EQ(camera.GetAspect(), 1024.0f / 768.0f);
  camera.SetAspect(2.0f);
  EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
}

TEST_F(CameraTest, IdentityRotationLooksDownMinusY) {
  Camera camera(kOrigin, kIdentity);
  const float* f = camera.GetForward();
  EXPECT_FLOAT_EQ(f[1], -1.0f);
  EXPECT_FLOAT_EQ(camera.GetUp()[2], 1.0f);
  EXPECT_FLOAT_EQ(camera.GetRight()[0], -1.0f);
  // A quarter turn about z: forward = (0, -1, 0) times the node rotation matrix, whose row 1 is
  // (1, 0, 0), so the view turns towards -x.
  const float half = std::sqrt(0.5f);
  const float q[4] = {0, 0, half, half};
  camera.SetTransform(kOrigin, q);
  EXPECT_NEAR(camera.GetForward()[0], -1.0f, 1e-6f);
  EXPECT_NEAR(camera.GetForward()[1], 0.0f, 1e-6f);
  // The view matrix takes the forward direction to camera -z.
  const float ahead[3] = {-3, 0, 0};
  const float* v = camera.GetView();
  // Points are row vectors, so camera z comes from the third column, elements 2, 6 and 10, plus
  // the translation in 14. The point is 3 units ahead and must land at -3.
  EXPECT_NEAR(ahead[0] * v[2] + ahead[1] * v[6] + ahead[2] * v[10] + v[14], -3.0f, 1e-5f);
}

TEST_F(CameraTest, TargetSizeChangeRebuildsWithoutSetters) {
  Camera camera(kOrigin, kIdentity);
  const float* p = camera.GetProjection();
  // Element 0 is element 5 divided by the aspect, so their ratio gives the aspect back whatever
  // the field of view.
  EXPECT_NEAR(p[5] / p[0], 1024.0f / 768.0f, 1e-5f);
  EXPECT_FALSE(camera.NeedsUpdate());
  // The camera is not told about the resize; NeedsUpdate has to notice by itself that the target
  // differs from the one it was built for.
  video_.display.Resize(800, 800);
  EXPECT_TRUE(camera.NeedsUpdate());
  p = camera.GetProjection();
  EXPECT_NEAR(p[5] / p[0], 1.0f, 1e-6f);
}

TEST_F(CameraTest, DisplayRotationAffectsOnlyTheDisplayProjection) {
  Camera camera(kOrigin, kIdentity);
  // A display turned by a quarter swaps width and height, so its projection has the aspect 768 /
  // 1024 while the ordinary one keeps 1024 / 768.
  video_.display.orientation = 1;
  const float a = 1024.0f / 768.0f;
  const float* projection = camera.GetProjection();
  const float* display = camera.GetDisplayProjection();
  EXPECT_NEAR(projection[5] / projection[0], a, 1e-5f);
  EXPECT_NEAR(display[5] / display[0], 1.0f / a, 1e-5f);
  EXPECT_EQ(camera.displayRotation, 1);
  // The view-projection is built with the viewport aspect.
  const float* vp = camera.GetViewProjection();
  // The absolute value is needed because the camera's right is world -x, which turns the sign of
  // this element.
  EXPECT_NEAR(std::fabs(vp[0]), projection[0], 1e-6f);
}

TEST_F(CameraTest, SameFieldOfViewKeepsTheProjectionClean) {
  Camera camera(kOrigin, kIdentity);
  // The update clears the stale flag first; otherwise the check below could not tell whether
  // setting equal values had raised it.
  camera.UpdateMatrices();
  camera.SetFieldOfView(camera.fieldOfView);
  camera.SetNearPlane(camera.nearPlane);
  EXPECT_FALSE(camera.projectionStale);
  // This needs a value different from the default field of view, or the flag would rightly stay
  // down.
  camera.SetFieldOfView(1.0f);
  EXPECT_TRUE(camera.projectionStale);
}

TEST_F(CameraTest, ProjectsInFrontBehindAndInThePlane) {
  Camera camera(kOrigin, kIdentity);
  float out[3] = {-1, -1, -1};
  const float ahead[3] = {0, -10, 0};
  ASSERT_TRUE(camera.Project(out, ahead));
  // A point on the view axis lands in the middle of the target: 1024 / 2 and 768 / 2.
  EXPECT_FLOAT_EQ(out[0], 512.0f);
  EXPECT_FLOAT_EQ(out[1], 384.0f);
  EXPECT_GT(out[2], 0.0f);
  EXPECT_LT(out[2], 1.0f);
  // Up on screen is world +z; screen y grows downwards.
  const float above[3] = {0, -10, 1};
  ASSERT_TRUE(camera.Project(out, above));
  EXPECT_LT(out[1], 384.0f);
  const float behind[3] = {0, 10, 0};
  // The earlier calls left 512 in out[0], so it is reset to show that the failing call writes it
  // again.
  out[0] = -1;
  EXPECT_FALSE(camera.Project(out, behind));
  EXPECT_FLOAT_EQ(out[0], 512.0f);  // still written
  // This point has depth 0 along the view direction, so there is nothing to divide by: the call
  // fails and, unlike for a point behind, leaves the output alone.
  const float beside[3] = {5, 0, 0};
  float untouched[3] = {7, 7, 7};
  EXPECT_FALSE(camera.Project(untouched, beside));
  EXPECT_EQ(untouched[0], 7.0f);
  EXPECT_EQ(untouched[2], 7.0f);
}

TEST_F(CameraTest, UnprojectInvertsProject) {
  const float position[3] = {3, 4, 5};
  const float half = std::sqrt(0.5f);
  const float q[4] = {0, 0, half, half};
  Camera camera(position, q);
  const float screen[2] = {100, 600};
  float nearPoint[3], farPoint[3];
  // One pixel gives two points, on the near and the far plane. Projecting either must return the
  // same pixel, and the near one must have depth 0.
  camera.Unproject(screen, nearPoint, farPoint);
  float out[3];
  ASSERT_TRUE(camera.Project(out, farPoint));
  EXPECT_NEAR(out[0], 100.0f, 0.05f);
  EXPECT_NEAR(out[1], 600.0f, 0.05f);
  ASSERT_TRUE(camera.Project(out, nearPoint));
  EXPECT_NEAR(out[0], 100.0f, 0.05f);
  EXPECT_NEAR(out[1], 600.0f, 0.05f);
  EXPECT_NEAR(out[2], 0.0f, 1e-4f);
}

TEST_F(CameraTest, FarCornersLieOnTheFarPlane) {
  const float position[3] = {1, 2, 3};
  // The squares of x, y and z add up to 0.14, so this w makes the quaternion unit length.
  const float q[4] = {0.1f, 0.2f, 0.3f, std::sqrt(1 - 0.14f)};
  Camera camera(position, q);
  Frustum& frustum = camera.GetFrustum();
  const float* forward = camera.GetForward();
  // Corners 0 to 3 belong to the far plane and 4 to 7 to the near one. Distance is measured along
  // the forward direction, so corners off the axis still give exactly the plane's distance, 10000
  // and 0.5 by default.
  for (int c = 0; c < 4; ++c) {
    const float* corner = frustum.GetCorner(c);
    const float d[3] = {corner[0] - position[0], corner[1] - position[1], corner[2] - position[2]};
    EXPECT_NEAR(Dot(forward, d), 10000.0f, 0.01f) << c;
  }
  for (int c = 4; c < 8; ++c) {
    const float* corner = frustum.GetCorner(c);
    const float d[3] = {corner[0] - position[0], corner[1] - position[1], corner[2] - position[2]};
    EXPECT_NEAR(Dot(forward, d), 0.5f, 1e-4f) << c;
  }
  // The far plane is exact: a point just beyond it is outside, just before it inside.
  const float inside[3] = {position[0] + forward[0] * 9999, position[1] + forward[1] * 9999,
                           position[2] + forward[2] * 9999};
  const float outside[3] = {position[0] + forward[0] * 10001, position[1] + forward[1] * 10001,
                            position[2] + forward[2] * 10001};
  EXPECT_EQ(frustum.IntersectsSphere(inside, 0.1f), FrustumTest::Inside);
  EXPECT_EQ(frustum.IntersectsSphere(outside, 0.1f), FrustumTest::Outside);
  // The point is past the far plane but on the view axis, so the side planes alone do not exclude
  // it.
  EXPECT_FALSE(frustum.SphereOutsideSides(outside, 0.1f));
}

TEST_F(CameraTest, OrthographicFarCornersExtendAlongForward) {
  Camera camera(kOrigin, kIdentity);
  camera.SetOrthographic(true, 5.0f);
  camera.SetFarPlane(100.0f);
  Frustum& frustum = camera.GetFrustum();
  const float* projection = camera.GetProjection();
  // The size 5 is half the height of the view, so the vertical scale is 1 / 5.
  EXPECT_NEAR(projection[5], 0.2f, 1e-6f);
  for (int c = 0; c < 4; ++c) {
    const float* farCorner = frustum.GetCorner(c);
    // Far corner c and near corner c + 4 lie on the same edge. Without perspective they differ
    // just along forward, by 100 - 0.5 = 99.5 towards -y.
    const float* nearCorner = frustum.GetCorner(c + 4);
    EXPECT_NEAR(farCorner[1], nearCorner[1] - 99.5f, 1e-3f);
    EXPECT_NEAR(farCorner[0], nearCorner[0], 1e-4f);
    EXPECT_NEAR(std::fabs(nearCorner[2]), 5.0f, 1e-4f);
  }
}

TEST_F(CameraTest, CopiedCameraCullsLikeTheOriginal) {
  const float position[3] = {0, 50, 0};
  Camera camera(position, kIdentity);
  camera.UpdateMatrices();
  // The copy is taken after the matrices are built, and its frustum has to give the same answers
  // as the original's.
  Camera copy = camera;
  // The camera is at y = 50 looking towards smaller y. The first sphere is 50 ahead and the second
  // 10 behind. The last has its centre 0.4 ahead, 0.1 short of the near plane at 0.5, so its
  // radius of 0.2 reaches across.
  const float spheres[][4] = {{0, 0, 0, 1}, {0, 60, 0, 1}, {500, 0, 0, 1}, {30, 0, 0, 10}, {0, 49.6f, 0, 0.2f}};
  for (const auto& s : spheres) {
    EXPECT_EQ(copy.GetFrustum().IntersectsSphere(s, s[3]), camera.GetFrustum().IntersectsSphere(s, s[3]));
  }
  EXPECT_EQ(camera.GetFrustum().IntersectsSphere(spheres[0], 1), FrustumTest::Inside);
  EXPECT_EQ(camera.GetFrustum().IntersectsSphere(spheres[1], 1), FrustumTest::Outside);
  EXPECT_EQ(camera.GetFrustum().IntersectsSphere(spheres[2], 1), FrustumTest::Outside);
  EXPECT_EQ(camera.GetFrustum().IntersectsSphere(spheres[4], 0.2f), FrustumTest::Intersecting);
}

TEST_F(CameraTest, LocalFrustumIsTheProjectionInNodeAxes) {
  Camera camera(kOrigin, kIdentity);
  Frustum& local = camera.GetLocalFrustum();
  const float* projection = camera.GetProjection();
  // Corners are not worked out when the frustum is fetched; the first sphere test below brings
  // them up to date.
  EXPECT_TRUE(local.cornersStale);
  // Node axes map to camera axes as x to -x, y to z and z to y. So the x scale changes sign, the
  // depth scale moves to row 1, column 2 (element 6), and the vertical scale to row 2, column 1
  // (element 9).
  EXPECT_FLOAT_EQ(local.matrix[0], -projection[0]);
  EXPECT_FLOAT_EQ(local.matrix[6], projection[10]);
  EXPECT_FLOAT_EQ(local.matrix[9], projection[5]);
  // In node axes the camera looks along -y, as a camera with the identity rotation does.
  const float ahead[3] = {0, -10, 0};
  EXPECT_EQ(local.IntersectsSphere(ahead, 0.5f), FrustumTest::Inside);
  EXPECT_FALSE(local.cornersStale);
}

// A frustum over the box [-1, 1]^3 with exact planes, to test the boundary rules.
Frustum UnitBox() {
  Frustum f;
  // Each plane is an outward normal and an offset, so a positive result means outside: for x = 1
  // the centre gives -1 and a point at x = 1.6 gives 0.6. Planes 0 and 1 are the far and near
  // pair, which SphereOutsideSides leaves out.
  const float planes[6][4] = {{0, 0, 1, -1}, {0, 0, -1, -1}, {-1, 0, 0, -1},
                              {1, 0, 0, -1}, {0, -1, 0, -1}, {0, 1, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k) f.planes[i][k] = planes[i][k];
  }
  return f;
}

TEST_F(CameraTest, NearCornersAreTheScreensCornersInCameraSpaceTopRowFirst) {
  struct Case {
    const char* name;
    float fov;
    float nearPlane;
    float aspect;
    bool orthographic;
    // The order is top left, top right, bottom left, bottom right; x is positive on the screen's
    // left because the camera's right is -x. The perspective half height is 0.5 x tan 45 = 0.5 and
    // the half width 0.5 x 2 = 1. The orthographic half height is the size 4 and the half width 4
    // x 1.5 = 6; its field of view plays no part.
    float expected[4][3];
  };
  // tan(45 degrees) = 1: a perspective near rectangle is as high per side as it is near.
  const Case cases[] = {
      {"perspective",
       1.5707964f,
       0.5f,
       2.0f,
       false,
       {{1, -0.5f, 0.5f}, {-1, -0.5f, 0.5f}, {1, -0.5f, -0.5f}, {-1, -0.5f, -0.5f}}},
      {"orthographic", 0.7853982f, 2.0f, 1.5f, true, {{6, -2, 4}, {-6, -2, 4}, {6, -2, -4}, {-6, -2, -4}}},
  };
  // Placed and turned: the corners stay in camera space, and turned into the world they are what
  // the camera shows at the screen's corners (pixels, y down).
  const float position[3] = {3, -2, 1};
  const float q[4] = {0.1f, 0.2f, 0.3f, std::sqrt(1 - 0.14f)};
  const float screen[4][2] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera(position, q);
    camera.SetFieldOfView(c.fov);
    camera.SetNearPlane(c.nearPlane);
    // Neither aspect matches the target's 4:3, yet the corners must still meet the screen's
    // corners, since the projection stretches its rectangle over the whole viewport.
    camera.SetAspect(c.aspect);
    camera.SetOrthographic(c.orthographic, 4.0f);
    const float(&corners)[4][3] = camera.GetNearCorners();
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(corners[i][k], c.expected[i][k], 1e-5f) << i << "," << k;
      float turned[3], world[3], pixel[3];
      // Rotating first and adding the position afterwards takes a camera-space corner to the
      // world; the other order would turn the position as well.
      kiv::Quaternion::Rotate(q, corners[i], turned);
      for (int k = 0; k < 3; ++k) world[k] = position[k] + turned[k];
      camera.Project(pixel, world);
      EXPECT_NEAR(pixel[0], screen[i][0], 0.5f) << i;
      EXPECT_NEAR(pixel[1], screen[i][1], 0.5f) << i;
      EXPECT_NEAR(pixel[2], 0.0f, 1e-3f) << i;  // on the near plane
    }
  }
  // A changed parameter moves them at the next read.
  Camera camera(kOrigin, kIdentity);
  camera.SetAspect(1.0f);
  camera.SetFieldOfView(1.5707964f);
  // At 90 degrees the half height equals the near distance, here the default 0.5; moving the plane
  // to 2 must therefore change both height and depth.
  EXPECT_NEAR(camera.GetNearCorners()[0][2], 0.5f, 1e-6f);
  camera.SetNearPlane(2.0f);
  EXPECT_NEAR(camera.GetNearCorners()[0][2], 2.0f, 1e-5f);
  EXPECT_NEAR(camera.GetNearCorners()[3][1], -2.0f, 1e-6f);
}

TEST(Frustum, BoundaryCases) {
  Frustum f = UnitBox();
  // A sphere reaching the plane x = 1 from inside is Intersecting; its centre inside either way.
  const float touching[3] = {0.55f, 0, 0};
  // The centre is 0.45 inside the plane, less than the radius 0.5, so the sphere sticks out. At
  // 1.6 the centre is 0.6 outside, more than the radius, and nothing is left inside.
  EXPECT_EQ(f.IntersectsSphere(touching, 0.5f), FrustumTest::Intersecting);
  const float centre[3] = {0, 0, 0};
  EXPECT_EQ(f.IntersectsSphere(centre, 0.5f), FrustumTest::Inside);
  const float beyond[3] = {1.6f, 0, 0};
  EXPECT_EQ(f.IntersectsSphere(beyond, 0.5f), FrustumTest::Outside);
  // Boxes are given as minimum x, y, z and then maximum x, y, z. A distance of exactly 0 does not
  // yet count as outside.
  const float onPlane[6] = {1, -0.5f, -0.5f, 2, 0.5f, 0.5f};  // nearest corner at distance 0
  EXPECT_EQ(f.IntersectsBox(onPlane), FrustumTest::Intersecting);
  const float outsideBox[6] = {1.5f, -0.5f, -0.5f, 2, 0.5f, 0.5f};
  EXPECT_EQ(f.IntersectsBox(outsideBox), FrustumTest::Outside);
  const float insideBox[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(f.IntersectsBox(insideBox), FrustumTest::Inside);
  const float crossing[6] = {-0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f};
  EXPECT_EQ(f.IntersectsBox(crossing), FrustumTest::Intersecting);
  // Only the side planes count for SphereOutsideSides.
  const float pastFar[3] = {0, 0, 3};
  EXPECT_FALSE(f.SphereOutsideSides(pastFar, 0.5f));
  const float pastTop[3] = {0, 3, 0};
  EXPECT_TRUE(f.SphereOutsideSides(pastTop, 0.5f));
}

TEST_F(CameraTest, TakesAModelFileCamera) {
  kiv::scene::CameraRecord record;
  record.node.position[0] = 1;
  record.node.position[1] = 2;
  record.node.position[2] = 3;
  const float half = std::sqrt(0.5f);
  record.node.rotation[2] = half;
  record.node.rotation[3] = half;
  // The record's target string becomes the camera's name.
  record.target = kiv::String("hero_cam");
  record.verticalFov = 0.5f;
  record.nearPlane = 0.25f;
  record.farPlane = 300.0f;
  record.orthographic = 1;
  Camera camera;
  // Both matrices and flags are brought up to date first, so a stale flag seen afterwards must
  // come from taking the record.
  camera.UpdateMatrices();
  ASSERT_FALSE(camera.projectionStale);
  camera.SetFromModelCamera(record);
  EXPECT_TRUE(camera.projectionStale);
  EXPECT_TRUE(camera.transformStale);
  EXPECT_FLOAT_EQ(camera.position[2], 3.0f);
  EXPECT_FLOAT_EQ(camera.rotation[2], half);
  EXPECT_STREQ(camera.name.CStr(), "hero_cam");
  EXPECT_FLOAT_EQ(camera.fieldOfView, 0.5f);
  EXPECT_FLOAT_EQ(camera.nearPlane, 0.25f);
  EXPECT_FLOAT_EQ(camera.farPlane, 300.0f);
  EXPECT_TRUE(camera.orthographic);
  // A perspective record switches the projection kind back.
  record.orthographic = 0;
  camera.SetFromModelCamera(record);
  EXPECT_FALSE(camera.orthographic);
}

}  // namespace
