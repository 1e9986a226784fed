// The camera stack: blends, removals and their notifications, the full stack, freezing, the
// shake and what reaches the scene camera.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CameraFakes.h"
#include "Cameras/CameraManager.h"
#include "Cameras/CameraMath.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"

namespace {

// The level's scene camera, with the writes that changed it counted (a write that changes
// nothing leaves the camera's stale marks alone).
struct CountingSceneCamera {
  CountingSceneCamera() { Collect(); }
  // Counts and clears the marks the last update left.
  void Collect() {
    if (camera.transformStale) ++transformWrites;
    if (camera.projectionStale) ++fovWrites;
    camera.transformStale = camera.projectionStale = false;
  }
  kiv::scene::Camera camera;
  int transformWrites = -1;  // the fresh camera's own marks are not writes
  int fovWrites = -1;
};

class RecordingObserver final : public CameraMgrObserver {
 public:
  void OnCameraPushed(BaseCamera* camera) override { events.emplace_back('+', camera); }
  void OnCameraRemoved(BaseCamera* camera) override { events.emplace_back('-', camera); }
  int Count(char kind) const {
    int n = 0;
    for (const auto& e : events) n += e.first == kind;
    return n;
  }
  std::vector<std::pair<char, BaseCamera*>> events;
};

class Manager : public ::testing::Test {
 protected:
  Manager() : manager_(&scene_.camera) { manager_.Add(&observer_); }
  void Frame(std::uint32_t dt) {
    manager_.Update(dt);
    scene_.Collect();
  }

  CountingSceneCamera scene_;
  RecordingObserver observer_;
  CameraManager manager_;
};

double Smootherstep(double t) { return t * t * t * (t * (6 * t - 15) + 10); }

TEST_F(Manager, ABlendFollowsTheSmootherstepCurveThenTheCameraBelowLeaves) {
  FakeCamera a(0, 0, 0, 1.0f), b(10, -20, 5, 2.0f);
  CameraMath::AboutZ(1.0f, b.rotation);
  manager_.PushCamera(&a, 0);
  manager_.PushCamera(&b, 500);
  for (int frame = 1; frame <= 9; ++frame) {
    SCOPED_TRACE(frame);
    Frame(60);
    const double w = Smootherstep(std::min(60.0 * frame, 500.0) / 500.0);
    EXPECT_NEAR(scene_.camera.position[0], 10 * w, 2e-5);
    EXPECT_NEAR(scene_.camera.position[1], -20 * w, 2e-5);
    EXPECT_NEAR(scene_.camera.position[2], 5 * w, 2e-5);
    EXPECT_NEAR(scene_.camera.fieldOfView, 1 + w, 2e-6);
    // About one axis the spherical interpolation turns by the weight's share of the angle.
    EXPECT_NEAR(2 * std::atan2(scene_.camera.rotation[2], scene_.camera.rotation[3]), w, 2e-5);
    EXPECT_EQ(observer_.Count('-'), 0);
    EXPECT_EQ(a.updates, frame) << "covered cameras are updated too";
  }
  EXPECT_EQ(manager_.Stack()[1].elapsedMs, 500u);
  EXPECT_EQ(scene_.camera.position[0], 10.0f);
  Frame(60);
  ASSERT_EQ(observer_.Count('-'), 1);
  EXPECT_EQ(observer_.events.back(), std::make_pair('-', static_cast<BaseCamera*>(&a)));
  ASSERT_EQ(manager_.Stack().size(), 1u);
  EXPECT_EQ(manager_.Stack()[0].camera, &b);
  EXPECT_EQ(a.updates, 9);
}

TEST_F(Manager, AnUnblendedPushShowsAtOnceAndRepeatingTheTopDoesNothing) {
  FakeCamera a(0, 0, 0), b(3, 4, 5);
  manager_.PushCamera(&a, 0);
  Frame(16);
  manager_.PushCamera(&b, 0);
  manager_.PushCamera(&b, 700);
  manager_.PushCamera(nullptr, 0);
  EXPECT_EQ(observer_.Count('+'), 2);
  EXPECT_EQ(manager_.Stack().size(), 2u);
  EXPECT_EQ(manager_.Stack().back().blendMs, 0u);
  // The next update removes a below the finished blend and shows b.
  Frame(16);
  EXPECT_EQ(scene_.camera.position[0], 3.0f);
  ASSERT_EQ(manager_.Stack().size(), 1u);
  EXPECT_EQ(observer_.events.back(), std::make_pair('-', static_cast<BaseCamera*>(&a)));
  EXPECT_EQ(a.updates, 1);
}

// A camera about to be freed leaves the stack from wherever it lies, told once per entry; the
// cameras above keep their blends, and a camera the stack does not hold changes nothing.
TEST_F(Manager, ARemovedCameraLeavesFromAnyPlaceAndTheOthersStay) {
  FakeCamera a(0, 0, 0), b(3, 4, 5), c(6, 7, 8);
  manager_.PushCamera(&a, 0);
  manager_.PushCamera(&b, 300);
  manager_.PushCamera(&c, 400);
  manager_.RemoveCamera(&b);
  ASSERT_EQ(manager_.Stack().size(), 2u);
  EXPECT_EQ(manager_.Stack()[0].camera, &a);
  EXPECT_EQ(manager_.Stack()[1].camera, &c);
  EXPECT_EQ(manager_.Stack()[1].blendMs, 400u);
  EXPECT_EQ(observer_.events.back(), std::make_pair('-', static_cast<BaseCamera*>(&b)));
  FakeCamera stranger(1, 1, 1);
  manager_.RemoveCamera(&stranger);
  manager_.RemoveCamera(nullptr);
  EXPECT_EQ(manager_.Stack().size(), 2u);
  EXPECT_EQ(observer_.Count('-'), 1);
  manager_.RemoveCamera(&c);
  manager_.RemoveCamera(&a);
  EXPECT_TRUE(manager_.Stack().empty());
  EXPECT_EQ(observer_.Count('-'), 3);
  Frame(16);  // an empty stack: nothing to update
}

TEST_F(Manager, ElevenPushesKeepTenEntriesAndNotifyEleventimes) {
  std::vector<std::unique_ptr<FakeCamera>> cameras;
  for (int i = 0; i < 11; ++i) cameras.push_back(std::make_unique<FakeCamera>(static_cast<float>(i), 0.0f, 0.0f));
  for (auto& c : cameras) manager_.PushCamera(c.get(), 100);
  EXPECT_EQ(manager_.Stack().size(), 10u);
  EXPECT_EQ(manager_.Stack()[9].camera, cameras[10].get());
  EXPECT_EQ(manager_.Stack()[8].camera, cameras[8].get());
  EXPECT_EQ(observer_.Count('+'), 11);
  EXPECT_EQ(observer_.Count('-'), 0);
}

TEST_F(Manager, FreezingHoldsThePoseButNotTheFieldOfView) {
  FakeCamera a(1, 2, 3, 1.0f);
  manager_.PushCamera(&a, 0);
  Frame(16);
  manager_.SetFrozen(true);
  EXPECT_TRUE(manager_.IsFrozen());
  a.position[0] = 50;
  a.fov = 1.5f;
  CameraMath::AboutX(0.3f, a.rotation);
  const int writes = scene_.transformWrites;
  Frame(16);
  Frame(16);
  EXPECT_EQ(scene_.transformWrites, writes);
  EXPECT_EQ(scene_.camera.position[0], 1.0f);
  EXPECT_EQ(scene_.camera.rotation[3], 1.0f);
  EXPECT_EQ(scene_.camera.fieldOfView, 1.5f);
  manager_.SetFrozen(false);
  Frame(16);
  EXPECT_EQ(scene_.transformWrites, writes + 1);
  EXPECT_EQ(scene_.camera.position[0], 50.0f);
  EXPECT_EQ(scene_.camera.rotation[0], a.rotation[0]);
}

TEST_F(Manager, AStillViewIsWrittenOnce) {
  FakeCamera a(1, 2, 3, 1.0f);
  manager_.PushCamera(&a, 0);
  for (int i = 0; i < 5; ++i) Frame(16);
  EXPECT_EQ(scene_.transformWrites, 1);
  EXPECT_EQ(scene_.fovWrites, 1);
}

TEST_F(Manager, AnEmptyStackWritesNothing) {
  manager_.StartShake(1000, 10, 100, 10, 120);
  Frame(16);
  EXPECT_EQ(scene_.transformWrites, 0);
  EXPECT_EQ(scene_.fovWrites, 0);
  EXPECT_EQ(manager_.Shake()->time, 0.0f);
}

// A 1000 ms shake over a still camera: the swings about X and Z decay as (1 - t)^2 and the view
// ends exactly as it was.
TEST_F(Manager, AShakeDecaysAndEndsAtTheUnshakenRotation) {
  FakeCamera a(0, 0, 0);
  CameraMath::AboutZ(0.25f, a.rotation);
  manager_.PushCamera(&a, 0);
  manager_.StartShake(1000, 10, 100, 5, 120);
  const double toRad = 0.017453292;
  for (int frame = 1; frame <= 19; ++frame) {
    SCOPED_TRACE(frame);
    Frame(50);
    const double t = frame * 0.05;
    const double envelope = (1 - t) * (1 - t);
    ASSERT_NE(manager_.Shake(), nullptr);
    EXPECT_NEAR(manager_.Shake()->envelope.current, envelope, 1e-6);
    const double ax = std::sin(120 * t) * envelope * 5 * toRad;
    const double az = std::sin(100 * t) * envelope * 10 * toRad;
    const double sx = std::sin(ax / 2), cx = std::cos(ax / 2), sz = std::sin(az / 2), cz = std::cos(az / 2);
    const float shake[4] = {static_cast<float>(sx * cz), static_cast<float>(sx * sz), static_cast<float>(cx * sz),
                            static_cast<float>(cx * cz)};
    float expected[4];
    kiv::Quaternion::Multiply(shake, a.rotation, expected);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(scene_.camera.rotation[i], expected[i], 2e-6) << "component " << i;
  }
  Frame(50);
  EXPECT_EQ(manager_.Shake(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scene_.camera.rotation[i], a.rotation[i]);
}

TEST_F(Manager, PushingACameraEndsTheShake) {
  FakeCamera a(0, 0, 0), b(0, 0, 0);
  manager_.PushCamera(&a, 0);
  manager_.StartShake(1000, 10, 100, 10, 120);
  Frame(50);
  EXPECT_NE(scene_.camera.rotation[3], 1.0f);
  manager_.PushCamera(&b, 0);
  Frame(50);
  EXPECT_EQ(manager_.Shake(), nullptr);
  EXPECT_EQ(scene_.camera.rotation[3], 1.0f);
  EXPECT_EQ(scene_.camera.rotation[0], 0.0f);
  // A shake of no duration ends at the next update without a swing.
  manager_.StartShake(0, 10, 100, 10, 120);
  Frame(50);
  EXPECT_EQ(manager_.Shake(), nullptr);
  EXPECT_EQ(scene_.camera.rotation[3], 1.0f);
}

TEST(CameraManager, DestructionRemovesTheCamerasBottomFirst) {
  kiv::scene::Camera scene;
  RecordingObserver observer;
  FakeCamera a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
  {
    CameraManager manager(&scene);
    EXPECT_EQ(CameraManager::Instance(), &manager);
    manager.Add(&observer);
    manager.PushCamera(&a, 0);
    manager.PushCamera(&b, 100);
    manager.PushCamera(&c, 100);
    observer.events.clear();
  }
  EXPECT_EQ(CameraManager::Instance(), nullptr);
  const std::vector<std::pair<char, BaseCamera*>> expected = {{'-', &a}, {'-', &b}, {'-', &c}};
  EXPECT_EQ(observer.events, expected);
}

// An observer that leaves the list while being told keeps the others told once.
TEST_F(Manager, AnObserverMayLeaveWhileBeingTold) {
  class Leaving final : public CameraMgrObserver {
   public:
    explicit Leaving(CameraManager& m) : manager_(m) {}
    void OnCameraPushed(BaseCamera*) override { manager_.Remove(this); }

   private:
    CameraManager& manager_;
  };
  Leaving leaving(manager_);
  RecordingObserver last;
  manager_.Add(&leaving);
  manager_.Add(&last);
  FakeCamera a(0, 0, 0);
  manager_.PushCamera(&a, 0);
  EXPECT_EQ(observer_.Count('+'), 1);
  EXPECT_EQ(last.Count('+'), 1);
  EXPECT_EQ(manager_.Size(), 2u);
  EXPECT_EQ(leaving.referenceCount, 0);
  manager_.Remove(&last);
}

}  // namespace
