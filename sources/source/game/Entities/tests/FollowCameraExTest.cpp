// The follow camera that pulls itself in front of obstacles, and the corner probes it asks, in a
// loaded level with its real Bullet world and boxes placed by the tests. The level's scene camera
// gives the near rectangle: a quarter-turn field of view, near 0.5 and a square aspect, so that a
// probing camera 10 in front of the point it looks at (along -y) has its corners at (+-0.5, 9.5,
// +-0.5) around it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Entities/FollowCameraEx.h"
#include "Entities/ProbeCameraCorners.h"
#include "GameLevel/GameLevel.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "mirel/CameraTarget.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
const float kIdentity[4] = {0, 0, 0, 1};

// A target standing still at the origin.
class StillTarget : public CameraTarget {
 public:
  void GetTargetPosition(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
  void GetTargetRotation(float out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = kIdentity[i];
  }
  float GetTargetRadius() const override { return 1.0f; }
  void GetTargetAimPosition(float out[3]) const override { GetTargetPosition(out); }
};

// Lets the usual group and mask test decide, and notes the rays that reached one object's box.
class CountingFilter : public RayFilter {
 public:
  explicit CountingFilter(const PhysicsObject* watched) : watched_(watched) {}
  bool ShouldTest(std::uint16_t group, std::uint16_t mask, PhysicsObject* candidate) override {
    if (!candidate) return false;
    if (candidate == watched_) rays.emplace_back(group, mask);
    return (candidate->GetCollisionGroup() & mask) != 0 && (group & candidate->GetCollisionMask()) != 0;
  }
  bool AcceptHit(PhysicsObject*, std::uint32_t) override { return true; }

  // The group and mask of each ray that reached the watched object.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> rays;

 private:
  const PhysicsObject* watched_;
};

class CameraProbeLevel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(level_.Load(harness_));
    kiv::scene::Camera& scene = harness_.Level().GetMainCamera();
    scene.SetFieldOfView(kQuarterTurn);
    scene.SetNearPlane(0.5f);
    scene.SetAspect(1.0f);
  }
  ~CameraProbeLevel() override {
    while (!boxes_.empty()) Remove(boxes_.back().first);
    harness_.DestroyLevel();
  }

  PhysicsManager& Manager() { return harness_.Level().GetPhysics().GetManager(); }
  PhysicsWorld& World() { return *harness_.Level().GetPhysics().GetWorld(); }

  // A static box of those full sizes centred there, in the world.
  PhysicsBody* AddBox(const float centre[3], const float size[3], std::uint16_t group = 1) {
    CollisionDef definition;
    BoxShapeDef box;
    box.width = size[0];
    box.length = size[1];
    box.height = size[2];
    definition.AddShape(box);
    PhysicsShape* shape = Manager().CreateShape(definition);
    PhysicsBody* body = Manager().CreateRigidBody(shape);
    body->SetBodyType(PhysicsBody::kStatic);
    body->SetCollisionFilter(group, 0xFFFF);
    body->SetTransform(centre, kIdentity);
    World().AddObject(body);
    boxes_.emplace_back(body, shape);
    return body;
  }
  // A small box (0.2 on each side) on the ray from the origin to the corner of the probing camera
  // at (0, 10, 0), at that distance along y.
  PhysicsBody* AddCornerBox(const float corner[3], float y) {
    const float f = y / corner[1];
    const float centre[3] = {corner[0] * f, y, corner[2] * f};
    const float size[3] = {0.2f, 0.2f, 0.2f};
    return AddBox(centre, size);
  }
  void Remove(PhysicsBody* body) {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
      if (it->first != body) continue;
      World().RemoveObject(body);
      Manager().DestroyRigidBody(body);
      Manager().DestroyShape(it->second);
      boxes_.erase(it);
      return;
    }
  }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
  std::vector<std::pair<PhysicsBody*, PhysicsShape*>> boxes_;
};

// The probing camera: 10 in front of the origin, looking at it along -y.
const float kProbePosition[3] = {0, 10, 0};
const float kFocus[3] = {0, 0, 0};
// Its near rectangle's corners in the world.
const float kTopLeft[3] = {0.5f, 9.5f, 0.5f};
const float kTopRight[3] = {-0.5f, 9.5f, 0.5f};
const float kBottomLeft[3] = {0.5f, 9.5f, -0.5f};
const float kBottomRight[3] = {-0.5f, 9.5f, -0.5f};

TEST_F(CameraProbeLevel, ABoxOnOneCornersRayAnswersThatCornersBitAndTheHit) {
  struct Case {
    const char* name;
    const float* corner;
    std::uint32_t bit;
  };
  const Case cases[] = {
      {"top left", kTopLeft, kProbeTopLeft},
      {"bottom left", kBottomLeft, kProbeBottomLeft},
      {"top right", kTopRight, kProbeTopRight},
      {"bottom right", kBottomRight, kProbeBottomRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsBody* box = AddCornerBox(c.corner, 6.0f);
    float hit[3] = {0, 0, 0};
    EXPECT_EQ(ProbeCameraCorners(kProbePosition, kIdentity, kFocus, hit, kProbeCorners, 9, nullptr), c.bit);
    // The ray from the focus meets the box's face nearest to the focus (within Bullet's margin).
    EXPECT_NEAR(hit[1], 5.9f, 0.01f);
    EXPECT_NEAR(hit[0], c.corner[0] * hit[1] / 9.5f, 1e-4f);
    EXPECT_NEAR(hit[2], c.corner[2] * hit[1] / 9.5f, 1e-4f);
    // The centre's ray misses the box; the other points are not asked.
    EXPECT_EQ(ProbeCameraCorners(kProbePosition, kIdentity, kFocus, hit, kProbeCentre, 9, nullptr), 0u);
    Remove(box);
  }
}

TEST_F(CameraProbeLevel, OnlyHitsDeeperThanEveryEarlierOneCount) {
  // Bits are tried in order (top left 5 before bottom right 8); depth grows toward the focus.
  struct Case {
    const char* name;
    float topLeftY;
    float bottomRightY;
    std::uint32_t expected;
    float hitY;
  };
  const Case cases[] = {
      {"the deeper one first", 2.0f, 8.0f, kProbeTopLeft, 1.9f},
      {"the deeper one last", 8.0f, 2.0f, kProbeTopLeft | kProbeBottomRight, 1.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsBody* first = AddCornerBox(kTopLeft, c.topLeftY);
    PhysicsBody* second = AddCornerBox(kBottomRight, c.bottomRightY);
    float hit[3] = {0, 0, 0};
    EXPECT_EQ(ProbeCameraCorners(kProbePosition, kIdentity, kFocus, hit, kProbeCorners, 9, nullptr), c.expected);
    EXPECT_NEAR(hit[1], c.hitY, 0.01f);
    Remove(first);
    Remove(second);
  }
}

TEST_F(CameraProbeLevel, TheMaskChoosesTheRaysAndTheFilterWhatTheyMayHit) {
  // A wall across every ray, 2 in front of the focus.
  const float centre[3] = {0, 2, 0};
  const float size[3] = {20, 0.2f, 20};
  PhysicsBody* wall = AddBox(centre, size, 2);
  struct Case {
    const char* name;
    std::uint32_t mask;
    std::uint32_t filter;
    std::size_t rays;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"no probe point", 0, 2, 0, 0},
      {"the four corners", kProbeCorners, 2, 4, kProbeTopLeft},  // the first hit is as deep as any
      {"all eleven points", 0x7FF, 2, 11, kProbeCentre},
      {"a wall outside the filter", kProbeCorners, 9, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingFilter filter(wall);
    float hit[3] = {7, 7, 7};
    EXPECT_EQ(ProbeCameraCorners(kProbePosition, kIdentity, kFocus, hit, c.mask, c.filter, &filter), c.expected);
    ASSERT_EQ(filter.rays.size(), c.rays);
    for (const auto& [group, mask] : filter.rays) {
      EXPECT_EQ(group, 4);
      EXPECT_EQ(mask, c.filter);
    }
    if (c.expected == 0) {
      EXPECT_EQ(hit[0], 7.0f) << "no hit, nothing written";
    }
  }
}

TEST(CameraProbeWithoutLevel, CastsNothing) {
  float hit[3] = {7, 7, 7};
  EXPECT_EQ(ProbeCameraCorners(kProbePosition, kIdentity, kFocus, hit, 0x7FF, 9, nullptr), 0u);
  EXPECT_EQ(hit[0], 7.0f);
}

class FollowCameraExTest : public CameraProbeLevel {
 protected:
  std::unique_ptr<FollowCameraEx> MakeCamera(bool testCollisions) {
    const float offset[3] = {0, 0, 0};
    auto camera = std::make_unique<FollowCameraEx>(&target_, offset, 10.0f, 0.0f, 0.7853982f);
    camera->testCollisions = testCollisions;
    return camera;
  }
  // The camera's distance from its target along the view (it looks along -y from +y).
  static float Distance(const FollowCameraEx& camera) { return camera.position[1]; }

  StillTarget target_;
};

TEST_F(FollowCameraExTest, AnObstacleAtACornerPullsItInWithinTheFrameAndItEasesOutOverThreeSeconds) {
  // The box stands on the top-left corner's ray, 5.9 from the target: the camera comes to 5.9.
  struct Case {
    const char* name;
    int clearFrames;  // frames before the box is put there
  };
  const Case cases[] = {{"there from the first update", 0}, {"put there later", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FollowCameraEx> owned = MakeCamera(true);
    FollowCameraEx& camera = *owned;
    for (int i = 0; i < c.clearFrames; ++i) camera.Update(16);
    if (c.clearFrames > 0) {
      EXPECT_FLOAT_EQ(Distance(camera), 10.0f);
    }
    PhysicsBody* box = AddCornerBox(kTopLeft, 6.0f);
    camera.Update(16);
    EXPECT_NEAR(Distance(camera), 5.9f, 0.01f) << "pulled in within the frame";
    EXPECT_TRUE(camera.blocked);
    // It stays in front of the box while the box is there.
    for (int i = 0; i < 60; ++i) {
      camera.Update(16);
      ASSERT_NEAR(Distance(camera), 5.9f, 0.01f) << "frame " << i;
    }
    Remove(box);
    float before = Distance(camera);
    int ms = 0;
    for (; ms < 3000; ms += 16) {
      camera.Update(16);
      ASSERT_GE(Distance(camera), before - 1e-5f) << ms << " ms";
      before = Distance(camera);
      if (ms == 496) {
        EXPECT_GT(Distance(camera), 6.0f);
        EXPECT_LT(Distance(camera), 9.5f) << "still easing out after half a second";
      }
    }
    EXPECT_NEAR(Distance(camera), 10.0f, 0.01f) << "out again after three seconds";
    EXPECT_NEAR(camera.pullIn.current, 1.0f, 1e-3f);
  }
}

TEST_F(FollowCameraExTest, WithoutCollisionTestsOrProbePointsItIsTheFollowCamera) {
  const float centre[3] = {0, 6, 0};
  const float size[3] = {20, 0.2f, 20};
  AddBox(centre, size);
  struct Case {
    const char* name;
    bool testCollisions;
    std::uint32_t probeMask;
    float distance;
  };
  const Case cases[] = {
      {"collision tests off", false, kProbeCorners, 10.0f},
      {"no probe point", true, 0, 10.0f},
      {"the four corners", true, kProbeCorners, 5.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FollowCameraEx> owned = MakeCamera(c.testCollisions);
    FollowCameraEx& camera = *owned;
    camera.probeMask = c.probeMask;
    const float offset[3] = {0, 0, 0};
    FollowCamera plain(&target_, offset, 10.0f, 0.0f, 0.7853982f);
    for (int i = 0; i < 5; ++i) {
      camera.Update(16);
      plain.Update(16);
    }
    EXPECT_NEAR(Distance(camera), c.distance, 0.01f);
    float rotation[4], plainRotation[4];
    camera.GetRotation(rotation);
    plain.GetRotation(plainRotation);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rotation[i], plainRotation[i]) << i;
  }
}

TEST_F(FollowCameraExTest, AnEmptyFrameOrNoTargetLeavesItAlone) {
  std::unique_ptr<FollowCameraEx> owned = MakeCamera(true);
  FollowCameraEx& camera = *owned;
  camera.Update(0);
  EXPECT_TRUE(camera.firstUpdate);
  camera.Update(16);
  EXPECT_FALSE(camera.firstUpdate);
  EXPECT_FLOAT_EQ(Distance(camera), 10.0f);
  camera.target = nullptr;
  camera.position[1] = 3.0f;
  camera.Update(16);
  EXPECT_EQ(camera.position[1], 3.0f);
  EXPECT_FALSE(camera.blocked);
}

}  // namespace
