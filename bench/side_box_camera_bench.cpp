// 10 000 updates of the gameplay side-box camera against as many of the framework's follow camera,
// both following one runner along the same jumping path (60 Hz frames).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Cameras/FollowCamera.h"
#include "Entities/SideBoxCamera.h"
#include "mirel/CameraTarget.h"

namespace {

constexpr int kUpdates = 10000;
// Must agree with the 0.016 s per frame in PathRunner::MoveTo, or the cameras' clock and the
// runner's path drift apart.
constexpr std::uint32_t kFrameMs = 16;

// Implements both target interfaces over one set of fields, so each camera type reads the same
// motion.
class PathRunner : public SideCameraTarget, public CameraTarget {
 public:
  // Runs forward at 20 units/s and jumps every two seconds.
  void MoveTo(int frame) {
    const float t = static_cast<float>(frame) * 0.016f;
    const float phase = std::fmod(t, 2.0f);
    position_[0] = 20.0f * t;
    // A parabola over the first second of each two: 0 at phase 0, 3 at 0.5, 0 again at 1; the
    // second half stays on the ground.
    position_[2] = phase < 1.0f ? 4.0f * phase * (1.0f - phase) * 3.0f : 0.0f;
    onGround_ = phase >= 1.0f;
    velocity_[0] = 20.0f;
    // The derivative of the height above, so the two change together: at phase 0.25 the height is
    // 2.25 and the speed 6 upwards.
    velocity_[2] = phase < 1.0f ? 12.0f * (1.0f - 2.0f * phase) : 0.0f;
  }
  void GetPosition(float out[3]) const override { Copy(position_, out); }
  void GetVelocity(float out[3]) const override { Copy(velocity_, out); }
  bool IsOnGround() const override { return onGround_; }
  bool HasSecondContact() const override { return false; }
  bool IsColliding() const override { return true; }
  void GetTargetPosition(float out[3]) const override { Copy(position_, out); }
  void GetTargetRotation(float out[4]) const override {
    out[0] = out[1] = out[2] = 0;
    // With the first three at 0 this is the identity quaternion: the runner never turns, even in a
    // jump.
    out[3] = 1;
  }
  float GetTargetRadius() const override { return 1.0f; }
  void GetTargetAimPosition(float out[3]) const override { Copy(position_, out); }

 private:
  static void Copy(const float in[3], float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i];
  }
  float position_[3] = {0, 0, 0};
  float velocity_[3] = {0, 0, 0};
  bool onGround_ = true;
};

void BM_SideBoxCamera(benchmark::State& state) {
  auto runner = std::make_shared<PathRunner>();
  GameplayCameraParams params;
  params.offset[1] = -12.0f;
  params.offset[2] = 2.0f;
  params.targetSmoothDelay = 300;
  params.targetDistanceStretchDelay = 400;
  params.zoomInDelay = 200;
  params.upperAltitudeLimit = 3.0f;
  params.lowerAltitudeLimit = -1.0f;
  params.upperTargetDistanceHardLimit = 20.0f;
  params.lowerTargetDistanceHardLimit = -20.0f;
  params.zoomOutHeight = 2.0f;
  params.zoomOutCoeficient = 0.1f;
  params.zoomOutMax = 0.5f;
  for (auto _ : state) {
    // A new camera per iteration, so no smoothing state carries over from the end of the last run;
    // its construction and setup are timed too.
    SideBoxCamera camera;
    camera.SetParams(params);
    camera.SetTarget(std::static_pointer_cast<SideCameraTarget>(runner));
    for (int frame = 0; frame < kUpdates; ++frame) {
      // The runner moves first, so the update sees this frame's position.
      runner->MoveTo(frame);
      camera.Update(kFrameMs);
    }
    benchmark::DoNotOptimize(camera.focus[2]);
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_SideBoxCamera)->Unit(benchmark::kMicrosecond);

void BM_FollowCamera(benchmark::State& state) {
  PathRunner runner;
  const float focusOffset[3] = {0, 0, 1};
  for (auto _ : state) {
    // Takes a plain pointer, so the runner is declared outside the loop and outlives each camera.
    FollowCamera camera(&runner, focusOffset, 12.0f, 2.0f, 0.7853982f);
    for (int frame = 0; frame < kUpdates; ++frame) {
      runner.MoveTo(frame);
      camera.Update(kFrameMs);
    }
    benchmark::DoNotOptimize(camera.position[2]);
  }
  // Counts single updates, while the reported time covers all 10 000: 500 us would mean 50 ns an
  // update.
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_FollowCamera)->Unit(benchmark::kMicrosecond);

}  // namespace
