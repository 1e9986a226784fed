/*
 * Moves a camera along a path at a pace set by the runner and turns it towards its target.
 * BuildPaths makes two curves from the same points; Update steps along the flattened one and uses
 * the resulting segment and fraction to pick the point on the real one. The separately summed
 * distance serves only to blend the focus offset. BuildPaths must have been given points and a
 * target must be set before Update does anything.
 */
#include "Entities/PathAdvanceCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Entities/PathCamera.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "Paths/Path.h"
#include "core/Quaternion.h"
#include "mirel/CameraTarget.h"

namespace {

// The runner's current speed; 0 (no travel) while the level has no main character.
float RunnerSpeed() {
  const GameLevel* level = GameLevel::Current();
  float speed = 0.0f;
  if (level && level->Runner().Speed(speed)) return speed;
  return 0.0f;
}

// Float "equal" with the level code's relative tolerance.
bool NearlyZero(float value) { return std::fabs(value) <= 1.1920929e-7f; }

}  // namespace

PathAdvanceCamera::PathAdvanceCamera(const float focusOffsetStart[3], const float focusOffsetEnd[3],
                                     bool useOnlyFirstHeight, bool useOnlyFirstPosition, float fov, float speedFactor,
                                     bool withPathRotation, bool useFocusRotation)
    : useOnlyFirstHeight(useOnlyFirstHeight),
      useOnlyFirstPosition(useOnlyFirstPosition),
      fov(fov),
      speedFactor(speedFactor),
      withPathRotation(withPathRotation),
      useFocusRotation(useFocusRotation) {
  std::copy(focusOffsetStart, focusOffsetStart + 3, this->focusOffsetStart);
  std::copy(focusOffsetEnd, focusOffsetEnd + 3, this->focusOffsetEnd);
}

void PathAdvanceCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void PathAdvanceCamera::GetRotation(float out[4]) const { std::copy(rotation, rotation + 4, out); }

void PathAdvanceCamera::SetBase(const float at[3]) { std::copy(at, at + 3, base); }

// Clears progress and captures only; the last position and rotation stay readable until the next
// Update replaces them.
void PathAdvanceCamera::Restart() {
  heightCaptured = false;
  positionCaptured = false;
  distance = 0.0f;
  index = 0;
  fraction = 0.0f;
}

// Progress is not reset here, so a camera already under way needs Restart to begin a rebuilt path
// at its start.
void PathAdvanceCamera::BuildPaths(const float* points, std::size_t pointCount, const float* rotations,
                                   const float* widths, std::int32_t interpKind, std::int32_t numSamples,
                                   std::uint32_t debugColour, float pathWidth, float tension, float bias) {
  // Dropped first, so a call without points leaves no path and Update returns at once.
  path.reset();
  forwardPath.reset();
  totalLength = 0.0f;
  if (!points || pointCount == 0) return;
  path = std::make_shared<Path>(points, pointCount, rotations, widths, interpKind, numSamples, debugColour, pathWidth,
                                tension, bias);
  std::vector<float> forward(points, points + 3 * pointCount);
  // Points are triples of floats: (4, 1, 7) becomes (4, 0, 0).
  for (std::size_t i = 0; i < pointCount; ++i) forward[3 * i + 1] = forward[3 * i + 2] = 0.0f;
  // Built with the same point count and settings as path, so that a segment index found on this
  // curve can be used on the other.
  forwardPath = std::make_shared<Path>(forward.data(), pointCount, rotations, widths, interpKind, numSamples,
                                       debugColour, pathWidth, tension, bias);
  for (std::int32_t i = 0; i < forwardPath->SegmentCount(); ++i) totalLength += forwardPath->Length(i);
}

void PathAdvanceCamera::Update(std::uint32_t) {
  if (!target || !path || !forwardPath) return;
  // The speed counts as the distance for one call; the time argument plays no part.
  const float step = speedFactor * RunnerSpeed();
  distance += step;

  float p[3];
  target->GetTargetPosition(p);
  // With both flags set this branch wins, and the captured position already fixes the height. The
  // capture is taken on the first Update after a Restart.
  if (useOnlyFirstPosition) {
    if (!positionCaptured) {
      std::copy(p, p + 3, capturedPosition);
      positionCaptured = true;
    }
    std::copy(capturedPosition, capturedPosition + 3, p);
  } else if (useOnlyFirstHeight) {
    if (!heightCaptured) {
      capturedHeight = p[2];
      heightCaptured = true;
    }
    p[2] = capturedHeight;
  }

  const PathPosition advanced = forwardPath->Advance(index, fraction, step);
  index = advanced.segment;
  fraction = advanced.fraction;
  PathCameraMath::PointAt(*path, index, fraction, currentPoint);
  for (int k = 0; k < 3; ++k) position[k] = currentPoint[k] + base[k];

  // Blend weight: with totalLength 200 and distance 50, k is 0.25, so an offset going from 0 to 8
  // stands at 2. The zero test avoids dividing by an empty length, and the clamp holds the end
  // offset once the distance passes the path's length.
  const float k = NearlyZero(totalLength) ? 0.0f : std::clamp(distance / totalLength, 0.0f, 1.0f);
  float offset[3];
  for (int c = 0; c < 3; ++c) offset[c] = focusOffsetStart[c] * (1.0f - k) + focusOffsetEnd[c] * k;
  // The offset is then taken in the target's own axes, so a turning target swings the focus point
  // around itself.
  if (useFocusRotation) {
    float turn[4];
    target->GetTargetRotation(turn);
    kiv::Quaternion::Rotate(turn, offset, offset);
  }
  const float focus[3] = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]};
  PathCameraMath::LookFromTo(position, focus, rotation);
  if (withPathRotation) kiv::Quaternion::Multiply(pathRotation, rotation, rotation);
}
