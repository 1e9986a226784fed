/*
 * Derives view, projection and frustum data from a camera's transform and lens settings, and maps
 * points between world and screen. Most setters just store a value and mark the transform or the
 * projection stale; UpdateMatrices then rebuilds the parts affected, also when the render target's
 * size or the display orientation has changed. MakeView, Project and Unproject call Updated before
 * they use derived data. Matrices multiply row vectors, so view comes before projection.
 */
#include "scene/Camera.h"

#include "scene/ModelData.h"

#include <algorithm>
#include <cmath>

#include "core/FloatCompare.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"

namespace kiv::scene {

namespace {

constexpr float kEpsilon = kFloatEpsilon;

// A vector of almost no length stays as it is, which avoids dividing by zero.
void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > kEpsilon) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
}

}  // namespace

Camera::Camera() = default;

Camera::Camera(const float p[3], const float q[4]) { SetTransform(p, q); }

// The comparison is with the stored transform, not with the last call, so steps too small to count
// still add up until they exceed the tolerance. Position and rotation are tested apart, and either
// one makes the view stale.
void Camera::SetTransform(const float p[3], const float q[4]) {
  if (!NearlyEqual(p[0], position[0]) || !NearlyEqual(p[1], position[1]) || !NearlyEqual(p[2], position[2])) {
    std::copy(p, p + 3, position);
    transformStale = true;
  }
  if (!NearlyEqual(q[0], rotation[0]) || !NearlyEqual(q[1], rotation[1]) || !NearlyEqual(q[2], rotation[2]) ||
      !NearlyEqual(q[3], rotation[3])) {
    std::copy(q, q + 4, rotation);
    transformStale = true;
  }
}

void Camera::SetFieldOfView(float radians) {
  if (radians != fieldOfView) {
    fieldOfView = radians;
    projectionStale = true;
  }
}

void Camera::SetNearPlane(float value) {
  if (value != nearPlane) {
    nearPlane = value;
    projectionStale = true;
  }
}

void Camera::SetFarPlane(float value) {
  if (value != farPlane) {
    farPlane = value;
    projectionStale = true;
  }
}

// An aspect of 0 returns the camera to the ratio of its viewport; see GetAspect.
void Camera::SetAspect(float value) {
  aspect = value;
  projectionStale = true;
}

void Camera::SetViewport(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  viewport[0] = x0;
  viewport[1] = y0;
  viewport[2] = x1;
  viewport[3] = y1;
}

// Prefers the current render target and falls back to the display's default one. Without a driver
// or target the size is 0 by 0.
void Camera::TargetSize(std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  video::Driver* driver = video::Driver::Instance();
  if (!driver) return;
  // Plain pointers: every reader of a camera asks, so no reference count is touched here.
  const video::RenderTarget* target = driver->GetCurrentRenderTarget().get();
  if (!target && driver->GetDisplay()) target = driver->GetDisplay()->GetDefaultRenderTarget().get();
  if (!target) return;
  width = static_cast<std::int32_t>(target->GetSize().width);
  height = static_cast<std::int32_t>(target->GetSize().height);
}

bool Camera::ViewportChanged() const {
  std::int32_t width = 0, height = 0;
  TargetSize(width, height);
  // UpdateMatrices stores zeros in the first two entries, so any other value there forces a
  // rebuild.
  return cachedTarget[0] != 0 || cachedTarget[1] != 0 || cachedTarget[2] != width || cachedTarget[3] != height;
}

// Resolves the viewport to inclusive pixel bounds. A viewport left at zeros takes the target's
// size: 640 by 480 gives 0, 0, 639, 479.
void Camera::GetViewport(std::uint32_t out[4]) const {
  std::uint32_t dx = viewport[2] - viewport[0];
  std::uint32_t dy = viewport[3] - viewport[1];
  if (dx >= 2 && dy >= 2) {
    std::copy(viewport, viewport + 4, out);
    return;
  }
  std::int32_t width = 0, height = 0;
  TargetSize(width, height);
  if (dx == 0) dx = static_cast<std::uint32_t>(width);
  if (dy == 0) dy = static_cast<std::uint32_t>(height);
  out[0] = viewport[0];
  out[1] = viewport[1];
  out[2] = dx - 1 - viewport[0];
  out[3] = dy - 1 - viewport[1];
  // Ordered corners keep the unsigned differences taken by callers from wrapping.
  if (out[2] < out[0]) std::swap(out[0], out[2]);
  if (out[3] < out[1]) std::swap(out[1], out[3]);
}

video::View Camera::MakeView() {
  Updated();
  video::View out;
  std::copy(position, position + 3, out.position);
  std::copy(forward, forward + 3, out.forward);
  std::copy(right, right + 3, out.right);
  std::copy(up, up + 3, out.up);
  for (int i = 0; i < 4; ++i) out.viewport[i] = static_cast<std::int32_t>(viewport[i]);
  std::copy(view, view + 16, out.view);
  std::copy(projection, projection + 16, out.projection);
  std::copy(displayProjection, displayProjection + 16, out.displayProjection);
  out.nearPlane = nearPlane;
  out.farPlane = farPlane;
  // The bounds hold the resolved viewport, while out.viewport above carries the values as they
  // were set.
  GetViewport(out.bounds);
  std::copy(viewProjection, viewProjection + 16, out.viewProjection);
  return out;
}

float Camera::GetAspect() const {
  if (aspect != 0.0f) return aspect;
  std::uint32_t bounds[4];
  GetViewport(bounds);
  // Bounds are inclusive, hence the + 1: 0 to 639 by 0 to 479 gives 640 / 480, about 1.33.
  return static_cast<float>(bounds[2] - bounds[0] + 1) / static_cast<float>(bounds[3] - bounds[1] + 1);
}

void Camera::SetOrthographic(bool on, float halfHeight) {
  orthographic = on;
  orthoHalfHeight = halfHeight;
  projectionStale = true;
}

// Takes over the record's lens and transform. The aspect and orthoHalfHeight are not part of it
// and keep their earlier values.
void Camera::SetFromModelCamera(const CameraRecord& record) {
  SetTransform(record.node.position, record.node.rotation);
  name = record.target;
  if (record.verticalFov != fieldOfView) fieldOfView = record.verticalFov;
  nearPlane = record.nearPlane;
  farPlane = record.farPlane;
  orthographic = record.orthographic != 0;
  projectionStale = true;
}

// The window w scales the half extents in the order left, bottom, right, top; -1, -1, 1, 1 is the
// centred view, and other values shift it through out[8] and out[9]. Clip w is the distance in
// front of the camera, and after the divide depth runs from -1 at n to 1 at f. The planes must
// differ and n must not be zero.
void Camera::BuildPerspective(float out[16], float fov, float a, float n, float f, const float w[4]) {
  const float h = std::tan(fov / 2) * n;
  const float wd = h * a;
  const float l = wd * w[0], r = wd * w[2], b = h * w[1], t = h * w[3];
  std::fill(out, out + 16, 0.0f);
  out[0] = 2 * n / (r - l);
  out[5] = 2 * n / (t - b);
  out[8] = (r + l) / (r - l);
  out[9] = (t + b) / (t - b);
  out[10] = (n + f) / (n - f);
  out[11] = -1;
  out[14] = 2 * n * f / (n - f);
}

// Takes full width and height: a width of 4 with window edges -1 and 1 spans -2 to 2, so out[0] is
// 0.5. Clip w stays 1, so distance does not change size.
void Camera::BuildOrthographic(float out[16], float width, float height, float n, float f, const float w[4]) {
  const float l = width / 2 * w[0], r = width / 2 * w[2], b = height / 2 * w[1], t = height / 2 * w[3];
  std::fill(out, out + 16, 0.0f);
  out[0] = 2 / (r - l);
  out[5] = 2 / (t - b);
  out[10] = -2 / (f - n);
  out[12] = -(r + l) / (r - l);
  out[13] = -(t + b) / (t - b);
  out[14] = -(f + n) / (f - n);
  out[15] = 1;
}

// The order matters: the view and the projections come first, then the products and the frustum
// built from them. The stale flags are cleared only after the last test that reads them.
void Camera::UpdateMatrices() {
  const bool viewportChanged = ViewportChanged();
  if (viewportChanged) {
    std::int32_t width = 0, height = 0;
    TargetSize(width, height);
    cachedTarget[0] = cachedTarget[1] = 0;
    cachedTarget[2] = width;
    cachedTarget[3] = height;
  }
  if (viewportChanged || transformStale) {
    const float* q = rotation;
    float rx[3], ry[3], rz[3];
    Quaternion::ToRotationRows(q, rx, ry, rz);
    // The camera's world matrix: rows are its right, up and backward axes, then its position.
    const float world[16] = {-rx[0], -rx[1], -rx[2], 0, rz[0],       rz[1],       rz[2],       0,
                             ry[0],  ry[1],  ry[2],  0, position[0], position[1], position[2], 1};
    std::copy(world, world + 16, view);
    Matrix4::Invert(view);
    // The camera looks along its node's -y with +z up and -x to the right, matching the rows of
    // the world matrix above. An unrotated camera therefore has forward (0, -1, 0).
    const float down[3] = {0, -1, 0}, zaxis[3] = {0, 0, 1}, xaxis[3] = {-1, 0, 0};
    Quaternion::Rotate(q, down, forward);
    Quaternion::Rotate(q, zaxis, up);
    Quaternion::Rotate(q, xaxis, right);
    Normalise(forward);
    Normalise(up);
    Normalise(right);
  }
  std::int32_t rotationCode = 0;
  if (video::Driver* driver = video::Driver::Instance()) {
    if (driver->GetDisplay()) rotationCode = driver->GetDisplay()->GetOrientation();
  }
  if (rotationCode != displayRotation) {
    displayRotation = rotationCode;
    projectionStale = true;
  }
  // Computed outside the block below because the near box needs it even when only the transform
  // changed.
  const float a = GetAspect();
  if (projectionStale || viewportChanged) {
    // Orientations 1 and 3 exchange the sides, so 4:3 becomes 3:4. Only displayProjection uses
    // this ratio; the frustum and near corners keep the unrotated one.
    const float a2 = (displayRotation == 1 || displayRotation == 3) ? 1.0f / a : a;
    if (orthographic) {
      const float s = 2 * orthoHalfHeight;
      BuildOrthographic(projection, a * s, s, nearPlane, farPlane, window);
      BuildOrthographic(displayProjection, a2 * s, s, nearPlane, farPlane, window);
    } else {
      BuildPerspective(projection, fieldOfView, a, nearPlane, farPlane, window);
      BuildPerspective(displayProjection, fieldOfView, a2, nearPlane, farPlane, window);
    }
    // The projection seen from the camera node's own axes: x mirrored, y and z exchanged.
    float* local = localFrustum.matrix;
    // A node-space point (x, y, z) is (-x, z, y) in view space, so rearranging rows replaces a
    // matrix product. The camera's position plays no part, which is why this changes only with the
    // projection.
    for (int col = 0; col < 4; ++col) {
      local[col] = -projection[col];
      local[4 + col] = projection[8 + col];
      local[8 + col] = projection[4 + col];
      local[12 + col] = projection[12 + col];
    }
    localFrustum.MarkStale();
    ComputeNearCorners(a);
  }
  if (transformStale || projectionStale || viewportChanged) {
    Matrix4::Multiply(view, projection, viewProjection);
    // The frustum's corners come from a box that ends at near + 10, which keeps the inverse well
    // conditioned; the far side is then placed exactly.
    float nearBox[16];
    if (orthographic) {
      const float s = 2 * orthoHalfHeight;
      BuildOrthographic(nearBox, a * s, s, nearPlane, nearPlane + 10, window);
    } else {
      BuildPerspective(nearBox, fieldOfView, a, nearPlane, nearPlane + 10, window);
    }
    Matrix4::Multiply(view, nearBox, nearBox);
    transformStale = false;
    projectionStale = false;
    frustum.SetFromCamera(viewProjection, nearBox, orthographic, position, forward, nearPlane, farPlane);
  }
  transformStale = false;
  projectionStale = false;
}

// Gives the near plane's corners in the node's own axes: row 0 is the top, column 0 the left. With
// near 1, a 90 degree field of view, aspect 2 and a window of -1 to 1, the first corner is (2, -1,
// 1).
void Camera::ComputeNearCorners(float a) {
  const float halfHeight = orthographic ? orthoHalfHeight : nearPlane * std::tan(fieldOfView * 0.5f);
  const float halfWidth = halfHeight * a;
  // The window's left and right edges lie along the camera's right axis, which is -x.
  const float xs[2] = {-window[0] * halfWidth, -window[2] * halfWidth};
  const float zs[2] = {window[3] * halfHeight, window[1] * halfHeight};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      float* corner = nearCorners[row * 2 + column];
      corner[0] = xs[column];
      corner[1] = -nearPlane;
      corner[2] = zs[row];
    }
  }
}

// Maps a world point to pixels and a depth of 0 to 1. A point behind the camera also returns
// false, but out is written for it.
bool Camera::Project(float out[3], const float p[3]) {
  Updated();
  std::uint32_t bounds[4];
  GetViewport(bounds);
  const float* m = viewProjection;
  float clip[4];
  for (int col = 0; col < 4; ++col) clip[col] = p[0] * m[col] + p[1] * m[4 + col] + p[2] * m[8 + col] + m[12 + col];
  // Dividing by a clip w near zero would give huge or infinite coordinates, so out stays untouched
  // here.
  if (std::fabs(clip[3]) <= kEpsilon) return false;
  const double nx = static_cast<double>(clip[0]) / clip[3];
  const double ny = static_cast<double>(clip[1]) / clip[3];
  const double nz = static_cast<double>(clip[2]) / clip[3];
  const double width = static_cast<double>(bounds[2] - bounds[0] + 1);
  const double height = static_cast<double>(bounds[3] - bounds[1] + 1);
  out[0] = static_cast<float>(bounds[0] + (nx + 1) * width / 2);
  // Clip y points up and screen y down, hence the subtraction. In a 640 by 480 viewport at the
  // origin, clip (0, 0) lands on (320, 240).
  out[1] = static_cast<float>(height - (bounds[1] + (ny + 1) * height / 2));
  out[2] = static_cast<float>((nz + 1) / 2);
  return clip[3] > 0;
}

// Returns the points on the near and far planes under a screen position, the two ends of a picking
// ray.
void Camera::Unproject(const float s[2], float nearPoint[3], float farPoint[3]) {
  std::uint32_t bounds[4];
  GetViewport(bounds);
  Updated();
  const float u = s[0] / static_cast<float>(bounds[2] - bounds[0] + 1);
  const float v = s[1] / static_cast<float>(bounds[3] - bounds[1] + 1);
  // The frustum computes its corners on demand, so they have to be brought up to date before they
  // are read.
  if (frustum.cornersStale) frustum.ComputeCorners();
  const auto& c = frustum.corners;
  // Each plane is a rectangle, so three corners are enough: u moves from left to right and v from
  // top to bottom. Position (0, 0) gives the top left corners.
  for (int k = 0; k < 3; ++k) {
    nearPoint[k] = c[Frustum::kNearTopLeft][k] + (c[Frustum::kNearTopRight][k] - c[Frustum::kNearTopLeft][k]) * u +
                   (c[Frustum::kNearBottomLeft][k] - c[Frustum::kNearTopLeft][k]) * v;
    farPoint[k] = c[Frustum::kFarTopLeft][k] + (c[Frustum::kFarTopRight][k] - c[Frustum::kFarTopLeft][k]) * u +
                  (c[Frustum::kFarBottomLeft][k] - c[Frustum::kFarTopLeft][k]) * v;
  }
}

}  // namespace kiv::scene
