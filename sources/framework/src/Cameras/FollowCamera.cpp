/*
 * Drags a camera behind a pivot: Update takes the last position's offset from the new pivot,
 * scales it to the leash length and turns the view to the pivot. LookAt only records an episode;
 * Update plays it by blending a view towards the second object, storing the difference in c and
 * swinging the offset by it. Once the swing is part of the offset, b and c return to identity and
 * a alone holds the orientation for the next frame.
 */
#include "Cameras/FollowCamera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Cameras/CameraMath.h"
#include "KivSystem/Application.h"
#include "KivSystem/System.h"
#include "Math/Vector3.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

namespace {

constexpr float kIdentity[4] = {0, 0, 0, 1};
// |n . up| above cos 30 degrees: the view is within 30 degrees of vertical.
constexpr float kSteepView = 0.8660254f;
constexpr float kMaxPitch = 1.0471976f;

std::int64_t ApplicationClockMs() {
  const kiv::Application* application = kiv::System::GetApplication();
  return application ? application->frameClock.clockMs : 0;
}

std::int64_t SteadyClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FollowCamera::FollowCamera(CameraTarget* followed, const float offset[3], float leash, float above, float fieldOfView)
    : fov(fieldOfView),
      distance(leash),
      height(above),
      target(followed),
      gameClock(ApplicationClockMs),
      realClock(SteadyClockMs) {
  std::copy(offset, offset + 3, focusOffset);
  lookStartMs = gameClock();
}

void FollowCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void FollowCamera::GetRotation(float out[4]) const {
  kiv::Quaternion::Multiply(c, a, out);
  kiv::Quaternion::Multiply(out, b, out);
}

std::int64_t FollowCamera::Now() const { return useRealTime ? realClock() : gameClock(); }

void FollowCamera::LookAt(CameraTarget* next, std::uint32_t hold, std::uint32_t blendMs, bool back) {
  if (next == lookTarget) return;
  float r[4];
  GetRotation(r);
  lookBlend.duration = static_cast<std::int32_t>(blendMs);
  if (!next) {
    if (blendMs == 0) {
      lookBlend.running = false;
      lookBlend.elapsed = 0;
      lookBlend.current = lookBlend.target;
    }
    lookBlend.SetTarget(0.0f);
    blendBack = false;
    holdMs = 0;
  } else {
    lookBlend.from = lookBlend.current = 0.0f;
    lookBlend.target = 1.0f;
    lookBlend.elapsed = 0;
    lookBlend.running = true;
    blendBack = back;
    holdMs = hold;
    if (useFixedTime) {
      fixedElapsedMs = 0;
    } else {
      lookStartMs = Now();
    }
  }
  // Both ends of the blend start at the present view, so an episode begins without a jump; Update
  // then moves only lookTo.
  std::copy(r, r + 4, lookFrom);
  std::copy(r, r + 4, lookTo);
  lookTarget = next;
}

void FollowCamera::Update(std::uint32_t dt) {
  if (!target) return;
  // Sampled before the step, so the frame in which the blend finishes still shows its last weight
  // and the episode ends on a later one.
  const bool running = lookBlend.running;
  lookBlend.Update(static_cast<std::int32_t>(dt));
  const std::int64_t elapsed = useFixedTime ? fixedElapsedMs : std::max<std::int64_t>(0, Now() - lookStartMs);
  // The episode's end, in 32-bit arithmetic: a hold near 2^32 never ends.
  const std::uint32_t end = static_cast<std::uint32_t>(lookBlend.duration) + holdMs;
  if (!running && !lookBlend.running && elapsed >= end && !blendBack) {
    lookTarget = nullptr;
  } else {
    // With a blend of 500 ms and a hold of 2000 the end is at 2500 ms. blendBack is cleared as the
    // return begins, so the branch above can end the episode once the weight has settled.
    if (blendBack && elapsed >= end) {
      lookBlend.SetTarget(0.0f);
      blendBack = false;
    } else if (lookTarget) {
      float focus[3], seen[3];
      CameraMath::FocusPoint(*target, focusOffset, focus);
      lookTarget->GetTargetPosition(seen);
      float d[3] = {seen[0] - focus[0], seen[1] - focus[1], seen[2] - focus[2]};
      // An object right on the focus point gives no direction, and lookTo keeps its last value.
      if (Vector3::Normalise(d)) CameraMath::LookAtOrientation(d, lookTo, lookTo);
    }
    float blended[4], conjA[4];
    kiv::Quaternion::Slerp(lookFrom, lookTo, lookBlend.current, blended);
    std::copy(kIdentity, kIdentity + 4, b);
    kiv::Quaternion::Conjugate(a, conjA);
    // Chosen so that c (x) a in GetRotation gives back the blended view.
    kiv::Quaternion::Multiply(blended, conjA, c);
  }

  // The pivot turns with the target's heading only.
  float p[3], t[4];
  target->GetTargetPosition(p);
  target->GetTargetRotation(t);
  float alpha, beta, gamma, heading[4], offset[3];
  CameraMath::SplitAngles(t, alpha, beta, gamma);
  CameraMath::AboutZ(alpha, heading);
  kiv::Quaternion::Rotate(heading, focusOffset, offset);
  for (int i = 0; i < 3; ++i) pivot[i] = p[i] + offset[i];

  if (firstUpdate) {
    // The view runs along -Y, so +Y is behind: a distance of 6 and a height of 2 start the camera
    // at (0, 6, 2) in the target's frame.
    const float behind[3] = {0, distance, height};
    float placed[3];
    kiv::Quaternion::Rotate(t, behind, placed);
    for (int i = 0; i < 3; ++i) position[i] = lastPosition[i] = pivot[i] + placed[i];
    firstUpdate = false;
    return;
  }

  // The previous offset from the pivot, swung by this frame's look-at.
  float swing[4], conjA[4], v[3];
  // conj(a) (x) c (x) a comes to conj(a) (x) blended, the turn from the camera's own view to the
  // blended one; without an episode it is the identity.
  kiv::Quaternion::Conjugate(a, conjA);
  kiv::Quaternion::Multiply(conjA, c, swing);
  kiv::Quaternion::Multiply(swing, a, swing);
  kiv::Quaternion::Multiply(swing, b, swing);
  const float previous[3] = {lastPosition[0] - pivot[0], lastPosition[1] - pivot[1], lastPosition[2] - pivot[2]};
  kiv::Quaternion::Rotate(swing, previous, v);

  // Drawn to `distance` from the point above the pivot, on the side where it was.
  const float u[3] = {pivot[0], pivot[1], pivot[2] + height};
  float uv[3] = {pivot[0] + v[0] - u[0], pivot[1] + v[1] - u[1], pivot[2] + v[2] - u[2]};
  const float leash = Vector3::Length(uv);
  // Right above the pivot there is no side to keep: the camera stays where it is.
  if (!(leash > kiv::kFloatEpsilon)) return;
  std::copy(kIdentity, kIdentity + 4, b);
  std::copy(kIdentity, kIdentity + 4, c);
  float w[3];
  // This works both ways: with a distance of 6, an offset of length 9 shrinks by 6/9 and one of
  // length 3 doubles.
  for (int i = 0; i < 3; ++i) w[i] = u[i] + uv[i] * distance / leash;

  float n[3] = {pivot[0] - w[0], pivot[1] - w[1], pivot[2] - w[2]};
  const float range = Vector3::Length(n);
  if (Vector3::Normalise(n)) {
    float q[4];
    CameraMath::LookAtOrientation(n, a, q);
    if (std::fabs(n[2]) > kSteepView) {
      CameraMath::SplitAngles(q, alpha, beta, gamma);
      CameraMath::JoinAngles(alpha, std::clamp(beta, -kMaxPitch, kMaxPitch), gamma, q);
      static constexpr float kView[3] = {0, -1, 0};
      float view[3];
      kiv::Quaternion::Rotate(q, kView, view);
      // Backing off by range along the limited view keeps the pivot centred at the same distance;
      // a 75 degree look down from range 5 ends about 4.33 above the pivot.
      for (int i = 0; i < 3; ++i) w[i] = pivot[i] - view[i] * range;
    }
    std::copy(q, q + 4, a);
  }
  std::copy(w, w + 3, lastPosition);
  std::copy(w, w + 3, position);
}
