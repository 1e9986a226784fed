#include "Entities/FollowCameraEx.h"

#include <algorithm>
#include <cmath>

#include "core/FloatCompare.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

namespace {

// The probe bits that count as a blocked view: the centre, the edges' midpoints and the corners.
constexpr std::uint32_t kBlockingProbes = (1u << 9) - 1;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Hold(SmoothedValue& value, float v) {
  value.from = value.current = value.target = v;
  value.elapsed = 0;
  value.running = false;
}

// The follow camera's position moved along its line to `focus` so that it keeps `fraction` of
// its distance.
void PullToward(float position[3], const float focus[3], float fraction) {
  for (int k = 0; k < 3; ++k) position[k] = focus[k] + fraction * (position[k] - focus[k]);
}

}  // namespace

FollowCameraEx::FollowCameraEx(CameraTarget* followed, const float offset[3], float leash, float above,
                               float fieldOfView)
    : FollowCamera(followed, offset, leash, above, fieldOfView) {}

void FollowCameraEx::Update(std::uint32_t dt) {
  if (dt == 0 || !target) return;
  if (!testCollisions) {
    FollowCamera::Update(dt);
    return;
  }
  pullIn.Update(static_cast<std::int32_t>(std::min<std::uint32_t>(dt, 0x7fffffff)));
  const float w = pullIn.current;

  // A trial step at the current pull-in, undone below: it tells where the camera would go.
  float savedPosition[3], savedA[4], savedB[4], savedC[4], savedLast[3];
  std::copy(position, position + 3, savedPosition);
  std::copy(a, a + 4, savedA);
  std::copy(b, b + 4, savedB);
  std::copy(c, c + 4, savedC);
  std::copy(lastPosition, lastPosition + 3, savedLast);
  const bool wasFirst = firstUpdate;
  if (!blocked) Hold(pullIn, lastPullIn);
  FollowCamera::Update(dt);
  PullToward(position, pivot, pullIn.current);

  float rotation[4], hit[3] = {0, 0, 0};
  GetRotation(rotation);
  const std::uint32_t probes = ProbeCameraCorners(position, rotation, pivot, hit, probeMask, probeFilter, probeContext);
  if (probes & kBlockingProbes) {
    lastPullIn = pullIn.current;
    blocked = true;
    static constexpr float kForward[3] = {0, -1, 0};
    float axis[3], targetPosition[3], targetFocus[3];
    kiv::Quaternion::Rotate(rotation, kForward, axis);
    target->GetTargetPosition(targetPosition);
    target->GetTargetAimPosition(targetFocus);
    // The share of the follow distance left in front of the obstacle, along the view. A camera with
    // no depth to its target (0 / 0) keeps its whole distance.
    const float k = (Dot(axis, targetPosition) - Dot(axis, hit)) / (Dot(axis, targetFocus) - Dot(axis, lastPosition));
    pullIn.SetTarget(std::fmax(0.001f, std::fmin(k, 1.0f)));
  } else {
    if (!blocked) lastPullIn = 1.0f;
    blocked = false;
  }

  // Pulling in is immediate; letting out eases.
  pullIn.from = pullIn.current = w;
  pullIn.elapsed = 0;
  pullIn.running = !kiv::NearlyEqual(w, pullIn.target);
  if (w > pullIn.target) {
    pullIn.duration = 0;
    pullIn.current = pullIn.target;
  } else {
    pullIn.duration = kEaseOutMs;
  }

  std::copy(savedPosition, savedPosition + 3, position);
  std::copy(savedA, savedA + 4, a);
  std::copy(savedB, savedB + 4, b);
  std::copy(savedC, savedC + 4, c);
  if (!wasFirst) std::copy(savedLast, savedLast + 3, lastPosition);

  FollowCamera::Update(dt);
  float targetFocus[3];
  target->GetTargetAimPosition(targetFocus);
  PullToward(position, targetFocus, pullIn.current);
}
