/*
 * Builds eleven points on and around a near rectangle and casts rays from the focus to those the
 * mask selects, keeping a running maximum of hit depth. The corners come from the level's main
 * camera but are turned and moved by the caller's rotation and position. A point's index in the
 * array is also its bit in the mask and the answer, so the two orders must change together.
 */
#include "Entities/ProbeCameraCorners.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"

namespace {

constexpr std::uint16_t kRayGroup = 4;
constexpr int kProbeCount = 11;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Midpoint(const float a[3], const float b[3], float out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = (a[k] + b[k]) * 0.5f;
}

}  // namespace

std::uint32_t ProbeCameraCorners(const float position[3], const float rotation[4], const float focus[3],
                                 float hitOut[3], std::uint32_t mask, std::uint32_t filter, RayFilter* context) {
  GameLevel* level = GameLevel::Current();
  PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr;
  // Mask bits above the eleventh are ignored, and an early 0 leaves hitOut unwritten.
  if (!world || (mask & ((1u << kProbeCount) - 1)) == 0) return 0;

  // The scene camera's near rectangle (top-left, top-right, bottom-left, bottom-right), carried to
  // the probing camera's place.
  const float(&nearCorners)[4][3] = level->GetMainCamera().GetNearCorners();
  float c[4][3];
  for (int i = 0; i < 4; ++i) {
    float turned[3];
    kiv::Quaternion::Rotate(rotation, nearCorners[i], turned);
    for (int k = 0; k < 3; ++k) c[i][k] = position[k] + turned[k];
  }
  float points[kProbeCount][3];
  Midpoint(c[0], c[3], points[0]);
  Midpoint(c[0], c[1], points[1]);
  Midpoint(c[2], c[3], points[2]);
  Midpoint(c[0], c[2], points[3]);
  Midpoint(c[1], c[3], points[4]);
  const int corners[4] = {0, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) points[5 + i][k] = c[corners[i]][k];
  }
  // Mirrors the centre across an edge midpoint: a centre at height 2 and a top edge at 2.5 give 3.
  for (int k = 0; k < 3; ++k) {
    points[9][k] = 2.0f * points[1][k] - points[0][k];
    points[10][k] = 2.0f * points[2][k] - points[0][k];
  }

  static constexpr float kForward[3] = {0, -1, 0};
  float axis[3];
  kiv::Quaternion::Rotate(rotation, kForward, axis);
  // Depth 0 is the plane of the near rectangle, so hits on it or behind it never count.
  const float reference = Dot(axis, points[0]);
  float best = 0.0f;
  std::uint32_t result = 0;
  for (int bit = 0; bit < kProbeCount; ++bit) {
    if ((mask & (1u << bit)) == 0) continue;
    RayHit hit;
    if (!world->RayCast(focus, points[bit], kRayGroup, static_cast<std::uint16_t>(filter), hit, context)) continue;
    const float depth = Dot(axis, hit.point) - reference;
    // Depths 0.4, 0.3 and 0.6 set the first and third bits, and hitOut ends as the third hit.
    if (depth > best) {
      result |= 1u << bit;
      for (int k = 0; k < 3; ++k) hitOut[k] = hit.point[k];
      best = depth;
    }
  }
  return result;
}
