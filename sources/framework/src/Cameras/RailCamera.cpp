/*
 * Turns a target's focus point into an arc length on a polyline and places the camera there. In
 * Update, ProjectOnRail finds the arc length with Intersect and CornerTest, PointAtArcLength turns
 * it into railPoint, and the wide-rail steps may then move position away from that point. segment
 * and railPoint carry over between frames: the search starts at the last segment, and modes other
 * than 2 and 3 choose their side by the last rail point. A search moves on by one segment at most,
 * so the first update looks through the whole rail instead.
 */
#include "Cameras/RailCamera.h"

#include <algorithm>
#include <cmath>

#include "Cameras/CameraMath.h"
#include "Math/Vector3.h"
#include "core/FloatCompare.h"
#include "mirel/CameraTarget.h"

namespace {

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Distance(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Vector3::Length(d);
}

// The closest point of segment a..b (direction t, length m) to f, and the projection u of f.
void ClosestOnSegment(const float a[3], const float t[3], float m, const float f[3], float& u, float closest[3]) {
  const float af[3] = {f[0] - a[0], f[1] - a[1], f[2] - a[2]};
  u = Dot(t, af);
  const float along = u < 0 ? 0.0f : (u > m ? m : u);
  for (int i = 0; i < 3; ++i) closest[i] = a[i] + t[i] * along;
}

// The unit direction of a..b with its length; a zero-length segment has direction 0.
float Direction(const float a[3], const float b[3], float t[3]) {
  for (int i = 0; i < 3; ++i) t[i] = b[i] - a[i];
  const float m = Vector3::Length(t);
  if (m > 0) {
    for (int i = 0; i < 3; ++i) t[i] /= m;
  }
  return m;
}

}  // namespace

RailCamera::RailCamera(const float start[3], CameraTarget* followed, const float offset[3], std::int32_t mode,
                       const float* points, std::size_t pointCount, float fieldOfView, float keep, float width)
    : fov(fieldOfView),
      target(followed),
      railMode(mode),
      distance(keep),
      distanceSquared(keep * keep),
      railWidth(width),
      rail(points, points + 3 * pointCount) {
  std::copy(start, start + 3, position);
  std::copy(offset, offset + 3, focusOffset);
  const std::int32_t n = PointCount();
  segments.resize(static_cast<std::size_t>(n));
  // Entry 0 stays zero and entry i describes the segment that ends at point i. Points at 0, 3 and
  // 7 on a line give the lengths 0, 3, 4 and the sums 0, 3, 7.
  for (std::int32_t i = 1; i < n; ++i) {
    SegmentEntry& e = segments[static_cast<std::size_t>(i)];
    e.length = Distance(Point(i), Point(i - 1));
    e.cumulative = segments[static_cast<std::size_t>(i) - 1].cumulative + e.length;
  }
  for (std::int32_t k = 1; k + 1 < n; ++k) {
    CornerPlane plane;
    float in[3], out[3];
    Direction(Point(k - 1), Point(k), in);
    Direction(Point(k), Point(k + 1), out);
    // The sum of the two unit directions points onward through the corner, so a positive plane
    // value means past it. Directions (1, 0, 0) and (0, 1, 0) give a normal of about (0.707,
    // 0.707, 0).
    for (int i = 0; i < 3; ++i) plane.normal[i] = in[i] + out[i];
    Vector3::Normalise(plane.normal);
    plane.d = -Dot(plane.normal, Point(k));
    corners.push_back(plane);
  }
}

void RailCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void RailCamera::GetRotation(float out[4]) const { std::copy(rotation, rotation + 4, out); }

void RailCamera::MoveRail(const float newOrigin[3]) {
  const float delta[3] = {newOrigin[0] - origin[0], newOrigin[1] - origin[1], newOrigin[2] - origin[2]};
  // A shift changes no lengths, so the arc sums in segments stay valid.
  for (std::size_t i = 0; i < rail.size(); ++i) rail[i] += delta[i % 3];
  // The planes move with their corners, or the camera would turn them where they used to be.
  for (CornerPlane& plane : corners) plane.d -= Dot(plane.normal, delta);
  std::copy(newOrigin, newOrigin + 3, origin);
}

RailCamera::Hit RailCamera::Intersect(std::int32_t i, const float f[3]) const {
  const float* a = Point(i);
  float t[3], closest[3], u;
  const float m = Direction(a, Point(i + 1), t);
  ClosestOnSegment(a, t, m, f, u, closest);
  // u is not clamped: a value below 0 or above m tells ProjectOnRail on which side to try the
  // neighbour.
  if (Distance(closest, f) > distance) return {u, false};

  // |a + t * s - f| = distance, with the direction normalised in double precision.
  double td[3] = {static_cast<double>(Point(i + 1)[0]) - a[0], static_cast<double>(Point(i + 1)[1]) - a[1],
                  static_cast<double>(Point(i + 1)[2]) - a[2]};
  const double md = std::sqrt(td[0] * td[0] + td[1] * td[1] + td[2] * td[2]);
  if (md > 0) {
    for (double& x : td) x /= md;
  }
  // With a unit direction the equation is s * s + e * s + c = 0. A focus point 10 along the line
  // and a distance of 4 give e = -20, c = 84 and the roots 6 and 14.
  double e = 0, c = 0;
  for (int k = 0; k < 3; ++k) {
    const double af = static_cast<double>(a[k]) - f[k];
    e += 2 * af * td[k];
    c += af * af;
  }
  c -= static_cast<double>(distance) * distance;
  const double discriminant = e * e - 4 * c;
  // A tangent contact can round just below 0: then the camera cannot keep its distance here.
  if (discriminant < 0) return {std::clamp(u, 0.0f, m), false};
  const double root = std::sqrt(discriminant);
  const float behind = static_cast<float>((-e - root) / 2);
  const float ahead = static_cast<float>((root - e) / 2);
  float chosen;
  switch (railMode) {
    case 2:
      chosen = behind;
      break;
    case 3:
      chosen = ahead;
      break;
    default: {
      // The last rail point decides the side, so a camera that was behind the focus point stays
      // behind it. Update must therefore set railPoint before the first projection.
      const float side[3] = {railPoint[0] - f[0], railPoint[1] - f[1], railPoint[2] - f[2]};
      chosen = Dot(side, t) < 0 ? behind : ahead;
    }
  }
  return {chosen, chosen >= 0 && chosen <= m};
}

float RailCamera::CornerTest(std::int32_t i, float tc, const float f[3]) {
  const std::int32_t planes = static_cast<std::int32_t>(corners.size());
  std::int32_t k = i;
  // Plane i - 1 stands at the start of segment i and plane i at its end. The end is tested last,
  // so the later segment wins if both tests pass.
  if (i > 0 && i - 1 < planes) {
    const CornerPlane& p = corners[static_cast<std::size_t>(i) - 1];
    if (Dot(p.normal, f) + p.d < -kiv::kFloatEpsilon) k = i - 1;
  }
  if (i < planes) {
    const CornerPlane& p = corners[static_cast<std::size_t>(i)];
    if (Dot(p.normal, f) + p.d > kiv::kFloatEpsilon) k = i + 1;
  }
  if (k != i && k >= 0 && k < PointCount() - 1) {
    const Hit h = Intersect(k, f);
    segment = k;
    return Cumulative(k) + std::min(h.t, SegmentLength(k));
  }
  return Cumulative(i) + tc;
}

float RailCamera::ProjectOnRail(const float f[3]) {
  if (PointCount() == 2) return Intersect(0, f).t;
  const std::int32_t i = segment;
  const float len = SegmentLength(i);
  const Hit h = Intersect(i, f);
  if (h.t >= 0 && h.t <= len) {
    return h.ok ? Cumulative(i) + h.t : CornerTest(i, h.t, f);
  }
  const std::int32_t step = h.t < 0 ? -1 : 1;
  const float tc = h.t < 0 ? 0.0f : len;
  if (h.ok) return Cumulative(i) + tc;
  const std::int32_t j = i + step;
  if (j < 0 || j >= PointCount() - 1) return Cumulative(i) + tc;
  const Hit next = Intersect(j, f);
  const float lenJ = SegmentLength(j);
  // The neighbour also counts without a contact if the projection lies on its own side of the
  // shared point. Otherwise the focus point is off the end of both segments, and the corner planes
  // decide.
  if (next.ok || (j > i && next.t >= 0) || (j < i && next.t <= lenJ)) {
    segment = j;
    return Cumulative(j) + std::min(next.t, lenJ);
  }
  return CornerTest(i, tc, f);
}

void RailCamera::PointAtArcLength(float s, float point[3], float direction[3]) const {
  const std::int32_t last = PointCount() - 1;
  std::int32_t i;
  if (s <= 0) {
    i = 0;
    std::copy(Point(0), Point(0) + 3, point);
  } else if (s >= Cumulative(last)) {
    i = last - 1;
    std::copy(Point(last), Point(last) + 3, point);
  } else {
    i = segment;
    while (i < last - 1 && s >= Cumulative(i + 1)) ++i;
    while (i > 0 && s < Cumulative(i)) --i;
    const float span = Cumulative(i + 1) - Cumulative(i);
    const float k = span > 0 ? (s - Cumulative(i)) / span : 0.0f;
    for (int c = 0; c < 3; ++c) point[c] = Point(i)[c] + (Point(i + 1)[c] - Point(i)[c]) * k;
  }
  for (int c = 0; c < 3; ++c) direction[c] = Point(i + 1)[c] - Point(i)[c];
  Vector3::Normalise(direction);
}

std::int32_t RailCamera::NearestSegment(const float f[3]) const {
  std::int32_t best = 0;
  float bestDistance = 0;
  for (std::int32_t i = 0; i + 1 < PointCount(); ++i) {
    float t[3], closest[3], u;
    const float m = Direction(Point(i), Point(i + 1), t);
    ClosestOnSegment(Point(i), t, m, f, u, closest);
    const float d = Distance(closest, f);
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

void RailCamera::Update(std::uint32_t) {
  if (!target || rail.empty()) return;
  float f[3];
  CameraMath::FocusPoint(*target, focusOffset, f);
  float segDir[3] = {0, 0, 0};
  float s = 0;
  if (PointCount() == 1) {
    std::copy(Point(0), Point(0) + 3, railPoint);
  } else {
    if (needsInit) {
      needsInit = false;
      segment = NearestSegment(f);
      // This only seeds the side test in Intersect; the projected point replaces it two steps
      // later.
      const float* start = Point(railMode == 1 || railMode == 3 ? segment + 1 : segment);
      std::copy(start, start + 3, railPoint);
      s = ProjectOnRail(f);
      PointAtArcLength(s, railPoint, segDir);
      // Only x and y are set, as the wide-rail leash below starts from them and takes its height
      // from the rail point.
      position[0] = railPoint[0];
      position[1] = railPoint[1];
    } else {
      s = ProjectOnRail(f);
      PointAtArcLength(s, railPoint, segDir);
    }
  }

  if (railWidth <= 0) {
    std::copy(railPoint, railPoint + 3, position);
  } else {
    // Horizontal leash to the focus point.
    const float dx = position[0] - f[0], dy = position[1] - f[1];
    const float across = std::sqrt(dx * dx + dy * dy);
    // The leash pulls in but never pushes out: at 10 across and a distance of 4 the factor is 0.4,
    // at 3 across it stays 1.
    const float k = across > kiv::kFloatEpsilon ? std::min(distance / across, 1.0f) : 1.0f;
    position[0] = f[0] + dx * k;
    position[1] = f[1] + dy * k;
    position[2] = railPoint[2];
    // Within half the rail's width of the rail point.
    const float half = railWidth / 2;
    const float stray = Distance(railPoint, position);
    if (stray > half) {
      // A width of 3 and a stray of 6 give a factor of 0.25, which leaves the camera 1.5 from the
      // rail point.
      for (int i = 0; i < 3; ++i) position[i] = railPoint[i] + (position[i] - railPoint[i]) * (half / stray);
    }
    // Behind (2) or ahead (3) of the target: never past the rail point.
    float dir[3] = {0, 0, 0};
    // dir stays zero in the other modes, at the rail's end in mode 2 and at its start in mode 3; e
    // is then 0 and the limit is off.
    if (PointCount() > 1) {
      const float total = Cumulative(PointCount() - 1);
      if (railMode == 2 && !kiv::NearlyEqual(s, total)) std::copy(segDir, segDir + 3, dir);
      if (railMode == 3 && !kiv::NearlyEqual(s, 0.0f)) dir[0] = -segDir[0], dir[1] = -segDir[1], dir[2] = -segDir[2];
    }
    const float gap[3] = {railPoint[0] - position[0], railPoint[1] - position[1], railPoint[2] - position[2]};
    const float e = Dot(gap, dir);
    if (e < 0) {
      // e is negative here, so a camera 2 past the rail point along dir moves back by 2.
      for (int i = 0; i < 3; ++i) position[i] += dir[i] * e;
    }
  }

  float view[3] = {f[0] - position[0], f[1] - position[1], f[2] - position[2]};
  // A camera exactly at the focus point has no view direction and keeps its rotation.
  if (Vector3::Normalise(view)) CameraMath::LookAtOrientation(view, rotation, rotation);
}
