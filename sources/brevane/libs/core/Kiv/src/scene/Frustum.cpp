/*
 * Turns a matrix into eight corners and six outward planes and classifies boxes and spheres
 * against them. SetFromCamera fills corners and planes at once and clears both stale flags, so
 * queries that follow read them as they are. After MarkStale the next query rebuilds from the
 * stored matrix, corners before planes because the planes are made from them. Queries may
 * therefore write to the object and are not const.
 */
#include "scene/Frustum.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix4.h"

namespace kiv::scene {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The device-cube point of each corner, in the stored corner order.
constexpr float kDeviceCorners[8][3] = {{-1, 1, 1},  {-1, -1, 1},  {1, 1, 1},  {1, -1, 1},
                                        {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}};

// Reference corner P and corners A, B of each plane: n = normalise(cross(A - P, B - P)).
constexpr int kPlaneCorners[6][3] = {
    {Frustum::kFarBottomRight, Frustum::kFarBottomLeft, Frustum::kFarTopLeft},       // far
    {Frustum::kNearBottomLeft, Frustum::kNearBottomRight, Frustum::kNearTopRight},   // near
    {Frustum::kFarBottomLeft, Frustum::kNearBottomLeft, Frustum::kNearTopLeft},      // left
    {Frustum::kNearBottomRight, Frustum::kFarBottomRight, Frustum::kFarTopRight},    // right
    {Frustum::kNearBottomRight, Frustum::kNearBottomLeft, Frustum::kFarBottomLeft},  // bottom
    {Frustum::kNearTopRight, Frustum::kFarTopRight, Frustum::kFarTopLeft},           // top
};

}  // namespace

void Frustum::ComputeCorners() {
  float inverse[16];
  std::copy(matrix, matrix + 16, inverse);
  Matrix4::Invert(inverse);
  for (int c = 0; c < 8; ++c) {
    const float* p = kDeviceCorners[c];
    float out[4];
    for (int col = 0; col < 4; ++col) {
      out[col] = p[0] * inverse[col] + p[1] * inverse[4 + col] + p[2] * inverse[8 + col] + inverse[12 + col];
    }
    // A w of zero cannot be divided by, so such a corner keeps its undivided coordinates.
    for (int k = 0; k < 3; ++k) corners[c][k] = out[3] != 0.0f ? out[k] / out[3] : out[k];
  }
  cornersStale = false;
}

void Frustum::CornerPlanes() {
  if (cornersStale) ComputeCorners();
  for (int i = 0; i < 6; ++i) {
    const float* p = corners[kPlaneCorners[i][0]];
    const float* a = corners[kPlaneCorners[i][1]];
    const float* b = corners[kPlaneCorners[i][2]];
    const float u[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
    const float v[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
    // The corner order decides which way the normal points. For a camera looking along -y, the far
    // face with u = (2,0,0) and v = (2,0,2) gives (0,-4,0), normalised to (0,-1,0), away from the
    // volume.
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(Dot(n, n));
    if (length > kEpsilon) {
      for (float& x : n) x /= length;
    }
    planes[i][0] = n[0];
    planes[i][1] = n[1];
    planes[i][2] = n[2];
    planes[i][3] = -Dot(n, p);
  }
  planesStale = false;
}

void Frustum::SetFromCamera(const float viewProjection[16], const float nearBox[16], bool orthographic,
                            const float eyePosition[3], const float forward[3], float nearPlane, float farPlane) {
  std::copy(eyePosition, eyePosition + 3, eye);
  // The near box is in matrix only while corners and planes are derived from it; the
  // view-projection replaces it at the end.
  std::copy(nearBox, nearBox + 16, matrix);
  ComputeCorners();
  CornerPlanes();
  const float farPoint[3] = {eye[0] + forward[0] * farPlane, eye[1] + forward[1] * farPlane,
                             eye[2] + forward[2] * farPlane};
  const float farDistance = Dot(forward, farPoint);
  for (int c = 0; c < 4; ++c) {
    const float* nearCorner = corners[c + 4];
    if (orthographic) {
      for (int k = 0; k < 3; ++k) corners[c][k] = nearCorner[k] + forward[k] * (farPlane - nearPlane);
      continue;
    }
    const float ray[3] = {nearCorner[0] - eye[0], nearCorner[1] - eye[1], nearCorner[2] - eye[2]};
    const float along = Dot(forward, ray);
    // A corner direction perpendicular to forward never meets the far plane (no valid perspective
    // camera makes one): keep the corner where the near box put it.
    if (std::fabs(along) < 1e-6f) continue;
    // The ray from the eye through the near corner is stretched to the far plane. With the eye at
    // the origin, near 0.5 and far 100, a unit forward gives along = 0.5 and t = 200.
    const float t = (farDistance - Dot(forward, eye)) / along;
    for (int k = 0; k < 3; ++k) corners[c][k] = eye[k] + ray[k] * t;
  }
  planes[kFar][0] = forward[0];
  planes[kFar][1] = forward[1];
  planes[kFar][2] = forward[2];
  planes[kFar][3] = -farDistance;
  std::copy(viewProjection, viewProjection + 16, matrix);
  // Both count as current although matrix has just changed: a rebuild from it would discard the
  // far corners and far plane placed above.
  planesStale = cornersStale = false;
}

const float* Frustum::GetCorner(int index) {
  if (cornersStale) ComputeCorners();
  return corners[index];
}

// The box is minimum xyz, then maximum xyz. For the plane x = 5 with normal +x, a box from x = 2
// to 6 gives -3 and 1, so it intersects. A box beyond no single plane is never reported Outside,
// even if it misses the volume near an edge.
FrustumTest Frustum::IntersectsBox(const float box[6]) {
  EnsurePlanes();
  FrustumTest result = FrustumTest::Inside;
  for (const float* plane : planes) {
    float nearest[3], furthest[3];
    for (int k = 0; k < 3; ++k) {
      const bool positive = plane[k] > 0;
      nearest[k] = positive ? box[k] : box[k + 3];
      furthest[k] = positive ? box[k + 3] : box[k];
    }
    if (Dot(plane, nearest) + plane[3] > 0) return FrustumTest::Outside;
    if (Dot(plane, furthest) + plane[3] >= 0) result = FrustumTest::Intersecting;
  }
  return result;
}

FrustumTest Frustum::IntersectsSphere(const float centre[3], float radius) {
  EnsurePlanes();
  FrustumTest result = FrustumTest::Inside;
  for (const float* plane : planes) {
    const float e = Dot(plane, centre) + plane[3];
    // With radius 2, a signed distance of 3 is outside, 1 intersects and -2 is inside; this needs
    // unit normals.
    if (e > radius) return FrustumTest::Outside;
    if (e > -radius) result = FrustumTest::Intersecting;
  }
  return result;
}

bool Frustum::SphereOutsideSides(const float centre[3], float radius) {
  EnsurePlanes();
  for (int index : {kTop, kBottom, kRight, kLeft}) {
    if (Dot(planes[index], centre) + planes[index][3] > radius) return true;
  }
  return false;
}

}  // namespace kiv::scene
