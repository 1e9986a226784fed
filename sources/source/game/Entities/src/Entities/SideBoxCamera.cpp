/*
 * Moves a focus point after the target once per frame and derives the camera position from it and
 * a zoom factor. The focus height is the sum of base, which slides toward the chunk's camera line,
 * and altitudeOffset, which is smoothed toward a place in a sliding altitude band. Update works in
 * that order: base, band, zoom, scroll, then offset. The contact and ground flags remember the
 * previous frame, so where they are refreshed decides what counts as a change.
 */
#include "Entities/SideBoxCamera.h"

#include <algorithm>
#include <cmath>

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsWorld.h"

namespace {

// Moves value toward goal by step, landing on it once the magnitudes are within a step.
float StepToward(float value, float goal, float step) {
  // With step 0.16, a value of 1 and a goal of 1.5 give 1.16, 1.32, 1.48 and then exactly 1.5,
  // without swinging around the goal.
  if (std::fabs(std::fabs(value) - std::fabs(goal)) <= step) return goal;
  return goal > value ? value + step : value - step;
}

// Stops the smoothing at v but leaves the duration alone, so the next restart keeps its configured
// length.
void Hold(SmoothedValue& value, float v) {
  value.from = value.current = value.target = v;
  value.elapsed = 0;
  value.running = false;
}

}  // namespace

SideBoxCamera::SideBoxCamera() = default;

void SideBoxCamera::SetTarget(const std::weak_ptr<SideCameraTarget>& target) {
  if (!target.lock()) return;
  target_ = target;
  Hold(altitudeOffset, 0.0f);
}

void SideBoxCamera::SetParams(const GameplayCameraParams& params) {
  params_ = params;
  Hold(altitudeOffset, 0.0f);
  altitudeOffset.duration = static_cast<std::int32_t>(params.targetSmoothDelay);
  Hold(scrollOffset, 0.0f);
  scrollOffset.duration = static_cast<std::int32_t>(params.targetDistanceStretchDelay);
  Hold(zoomInWeight, 0.0f);
  zoomInWeight.duration = static_cast<std::int32_t>(params.zoomInDelay);
  bandHigh = params.upperAltitudeLimit;
  bandLow = params.lowerAltitudeLimit;
  // The height stays fixed until the next SetParams; Update moves both edges together to preserve
  // it.
  bandHeight = params.upperAltitudeLimit - params.lowerAltitudeLimit;
}

void SideBoxCamera::ResetFollow() {
  Hold(altitudeOffset, altitudeOffset.current);
  Hold(scrollOffset, scrollOffset.current);
  Hold(zoomInWeight, zoomInWeight.current);
}

void SideBoxCamera::GetPosition(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = focus[i] + zoom * params_.offset[i];
}

void SideBoxCamera::GetRotation(float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = params_.rotation[i];
}

float SideBoxCamera::GetTrackHeight() const {
  std::shared_ptr<SideCameraTarget> target = target_.lock();
  if (!target) return 0.0f;
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  // Without a chunk manager the line is taken as 0, as it is without a target.
  if (!chunks) return 0.0f;
  float position[3];
  target->GetPosition(position);
  return chunks->GetCurrentChunkOffset(position[0]);
}

void SideBoxCamera::SnapToTarget() {
  std::shared_ptr<SideCameraTarget> target = target_.lock();
  if (!target) return;
  base = GetTrackHeight();
  float position[3];
  target->GetPosition(position);
  // The offset is the target's height over base, so base plus offset equals the target's altitude
  // and the next Update continues from there.
  Hold(altitudeOffset, position[2] - base);
  for (int i = 0; i < 3; ++i) focus[i] = position[i];
}

void SideBoxCamera::Update(std::uint32_t dtMs) {
  std::shared_ptr<SideCameraTarget> target = target_.lock();
  if (!target) return;
  // Capped before the cast so that a huge frame time cannot turn negative.
  const auto dt = static_cast<std::int32_t>(std::min<std::uint32_t>(dtMs, 0x7fffffff));
  const GameplayCameraParams& p = params_;
  float position[3];
  target->GetPosition(position);
  if (!holdHorizontal) {
    focus[0] = position[0];
    focus[1] = position[1];
  }
  // Checked after the horizontal part, so x and y still follow under holdAll alone.
  if (holdAll) return;

  const float altitude = position[2];
  const bool onGround = target->IsOnGround();
  const bool secondContact = target->HasSecondContact();
  bool falling = false;
  if (!onGround && target->IsColliding()) {
    float velocity[3];
    float gravity[3] = {0, 0, 0};
    target->GetVelocity(velocity);
    GameLevel* level = GameLevel::Current();
    if (PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr) world->GetGravity(gravity);
    // Positive when the target moves along gravity: velocity -5 and gravity -10 on z give 50.
    // Without a physics world gravity stays zero and so does the product.
    const float dot = velocity[0] * gravity[0] + velocity[1] * gravity[1] + velocity[2] * gravity[2];
    falling = dot > p.fallZSpeedDotProductLimit;
  }

  const float h = GetTrackHeight();
  const float rel = altitude - h;
  // The line and band move 10 units per second, so a 16 ms frame allows 0.16.
  const float step = static_cast<float>(dt) * 0.01f;
  if (rel <= p.upperAltitudeLimit || rel >= p.lowerAltitudeLimit) base = StepToward(base, h, step);

  float d = altitude - base;
  d = std::max(d, p.lowerTargetDistanceHardLimit);
  d = std::min(d, p.upperTargetDistanceHardLimit);

  // After a drop has pulled the band down, it climbs back to its configured lower edge, but not
  // while the target is falling or below base.
  if (d >= 0.0f && bandLow < p.lowerAltitudeLimit && !falling) {
    bandLow =
        std::fabs(std::fabs(bandLow) - std::fabs(p.lowerAltitudeLimit)) <= step ? p.lowerAltitudeLimit : bandLow + step;
    bandHigh = bandLow + bandHeight;
  }
  // The target pushes the band by whichever edge it crosses: a band of 0 to 2 becomes 1 to 3 at d
  // = 3, and then 0.5 to 2.5 at d = 0.5.
  if (d > bandHigh) {
    bandHigh = d;
    bandLow = d - bandHeight;
  } else if (d < bandLow) {
    bandLow = d;
    bandHigh = d + bandHeight;
  }

  // Must run before groundSeen is refreshed below, because the zoom compares it with the current
  // ground state to detect a take-off or landing.
  UpdateZoom(*target, altitude, h, dt);

  if (secondContact != contactSeen) {
    contactSeen = secondContact;
    if (contactSeen && d > p.upperAltitudeLimit) scrollOffset.Restart(p.topScrollOffsetDelta);
  }
  // Landing under the lower limit starts the bottom scroll, while landing higher keeps the
  // scroll's present goal. In the air without a second contact the goal is 0. The contact flag
  // tested here is already this frame's.
  if (onGround != groundSeen) {
    groundSeen = onGround;
    if (groundSeen && d < p.lowerAltitudeLimit) {
      scrollOffset.Restart(p.bottomScrollOffsetDelta);
    } else if (!groundSeen && !contactSeen) {
      scrollOffset.Restart(0.0f);
    }
  } else if (!groundSeen && !contactSeen) {
    scrollOffset.Restart(0.0f);
  }
  scrollOffset.AdvanceLinear(dt);

  // A band of height 0 has no inside: the focus sits on its lower edge.
  const float fraction = bandHeight != 0.0f ? std::clamp((d - bandLow) / bandHeight, 0.0f, 1.0f) : 0.0f;
  // Only a fifth of the height inside the band reaches the focus: low edge 1, height 2 and d = 2
  // give 1.2. The scroll is subtracted, so a positive one lowers the view.
  const float wanted = bandLow + std::max(bandHeight * fraction * 0.2f, 0.0f) - scrollOffset.current;
  altitudeOffset.Restart(wanted);
  altitudeOffset.AdvanceLinear(dt);
  if (altitude < base + altitudeOffset.current && std::fabs(rel) > p.fallAltitudeLimit) {
    // Falling away below the camera line: the focus drops to the target at once.
    altitudeOffset.from = altitudeOffset.current = altitude - base;
    altitudeOffset.Restart(wanted);
    altitudeOffset.AdvanceLinear(dt);
  }
  if (rel > 1.0f && altitudeOffset.current < bandLow - 1.0f) {
    altitudeOffset.Restart(bandLow - 1.0f);
    altitudeOffset.AdvanceLinear(dt);
  }
  focus[2] = base + altitudeOffset.current;
}

void SideBoxCamera::UpdateZoom(const SideCameraTarget& target, float altitude, float h, std::int32_t dt) {
  const GameplayCameraParams& p = params_;
  const bool onGround = target.IsOnGround();
  // Leaving or touching ground above the zoom-out height lets the height zoom in; standing without
  // a second contact fades it out.
  if (altitude > h + p.zoomOutHeight && onGround != groundSeen) {
    zoomInWeight.Restart(1.0f);
  } else if (onGround && !target.HasSecondContact()) {
    zoomInWeight.Restart(0.0f);
  }
  zoomRequestWeight.AdvanceLinear(dt);
  zoomInWeight.AdvanceLinear(dt);

  // With height 4, coefficient 0.1 and maximum 0.5, a target 6 above the line gives 1.2, and one
  // 12 above is capped at 1.5.
  const float altitudeZoom =
      altitude <= h + p.zoomOutHeight
          ? 1.0f
          : 1.0f + std::min((altitude - (h + p.zoomOutHeight)) * p.zoomOutCoeficient, p.zoomOutMax);
  // The zoom read here is last frame's final value, so at weight 1 a reached zoom holds while the
  // target descends; at weight 0 the result is 1.
  zoom = zoomInWeight.current * (std::max(altitudeZoom, zoom) - 1.0f) + 1.0f;

  float sz = 1.0f;
  float velocity[3] = {0, 0, 0};
  if (const GameLevel* level = GameLevel::Current(); level && level->Runner().Velocity(velocity)) {
    // Only the run's forward speed zooms: a jump's or a fall's vertical speed does not.
    const float minX = p.speedZoomOutMin[0];
    const float maxX = p.speedZoomOutMax[0];
    const float s = std::max(std::min(velocity[0], maxX), minX);
    // The divisor is the distance left to the full-zoom speed, so k reaches 1 halfway; at (or
    // past) that speed the divisor is gone and the zoom is full.
    const float k = s >= maxX ? 1.0f : std::clamp((s - minX) / (maxX - s), 0.0f, 1.0f);
    // For speeds 10 to 20, a speed of 12 gives k = 2 / 8 = 0.25; between zooms 1 and 1.4 that asks
    // for 1.1.
    const float wanted = p.speedZoomOutMin[1] + k * (p.speedZoomOutMax[1] - p.speedZoomOutMin[1]);
    // The step limits the change per call, whatever the frame time; the bounds come afterwards and
    // win over the step.
    speedZoom = std::max(std::min(wanted, speedZoom + p.speedZoomOutStep), speedZoom - p.speedZoomOutStep);
    speedZoom = std::max(std::min(speedZoom, p.speedZoomOutMax[1]), p.speedZoomOutMin[1]);
    sz = speedZoom;
  }
  // The larger zoom wins rather than the sum, and the height zoom's maximum also caps the speed
  // zoom.
  const float z = std::min(std::max(zoom, sz), p.zoomOutMax + 1.0f);
  // A request can only widen the view, and may pass that cap: z = 1.2, request 2 and weight 0.5
  // give 1.6.
  zoom = std::max(z + zoomRequestWeight.current * (zoomRequest - z), z);
}
