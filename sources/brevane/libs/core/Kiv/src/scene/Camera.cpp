#include "scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"

namespace kiv::scene {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

bool NearlyEqual(float a, float b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0f}) * kEpsilon;
}

// v + 2w cross(v, q') + 2 cross(cross(v, q'), q')
void Rotate(const float q[4], const float v[3], float out[3]) {
  const float c1[3] = {v[1] * q[2] - v[2] * q[1], v[2] * q[0] - v[0] * q[2], v[0] * q[1] - v[1] * q[0]};
  const float c2[3] = {c1[1] * q[2] - c1[2] * q[1], c1[2] * q[0] - c1[0] * q[2], c1[0] * q[1] - c1[1] * q[0]};
  for (int i = 0; i < 3; ++i) out[i] = v[i] + 2 * q[3] * c1[i] + 2 * c2[i];
}

void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > kEpsilon) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
}

void Multiply(const float a[16], const float b[16], float out[16]) {
  float r[16];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + col];
      r[row * 4 + col] = sum;
    }
  }
  std::copy(r, r + 16, out);
}

}  // namespace

Camera::Camera() = default;

Camera::Camera(const float p[3], const float q[4]) { SetTransform(p, q); }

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

void Camera::TargetSize(std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  video::Driver* driver = video::Driver::Instance();
  if (!driver) return;
  std::shared_ptr<video::RenderTarget> target = driver->GetCurrentRenderTarget();
  if (!target && driver->GetDisplay()) target = driver->GetDisplay()->GetDefaultRenderTarget();
  if (!target) return;
  width = static_cast<std::int32_t>(target->GetSize().width);
  height = static_cast<std::int32_t>(target->GetSize().height);
}

bool Camera::ViewportChanged() const {
  std::int32_t width = 0, height = 0;
  TargetSize(width, height);
  return cachedTarget[0] != 0 || cachedTarget[1] != 0 || cachedTarget[2] != width || cachedTarget[3] != height;
}

float Camera::GetAspect() const {
  if (aspect != 0.0f) return aspect;
  std::uint32_t dx = viewport[2] - viewport[0];
  std::uint32_t dy = viewport[3] - viewport[1];
  if (dx < 2 || dy < 2) {
    std::int32_t width = 0, height = 0;
    TargetSize(width, height);
    if (dx == 0) dx = static_cast<std::uint32_t>(width) - 1;
    if (dy == 0) dy = static_cast<std::uint32_t>(height) - 1;
  }
  // Without a render target to measure, a degenerate viewport has no aspect: use a square one.
  if (dx + 1 == 0 || dy + 1 == 0) return 1.0f;
  return static_cast<float>(dx + 1) / static_cast<float>(dy + 1);
}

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

void Camera::UpdateMatrices() {
  const bool viewport_changed = ViewportChanged();
  if (viewport_changed) {
    std::int32_t width = 0, height = 0;
    TargetSize(width, height);
    cachedTarget[0] = cachedTarget[1] = 0;
    cachedTarget[2] = width;
    cachedTarget[3] = height;
  }
  if (viewport_changed || transformStale) {
    const float* q = rotation;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The camera's world matrix is a rotation plus translation, so its inverse is the transposed
    // rotation with the translation taken back through it.
    const float world[16] = {-(1 - 2 * y * y - 2 * z * z), -(2 * x * y - 2 * z * w), -(2 * x * z + 2 * y * w), 0,
                             2 * x * z - 2 * y * w,       2 * y * z + 2 * x * w,   1 - 2 * x * x - 2 * y * y,   0,
                             2 * x * y + 2 * z * w,       1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w,     0,
                             position[0],                 position[1],             position[2],                 1};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) view[row * 4 + col] = world[col * 4 + row];
      view[row * 4 + 3] = 0;
    }
    for (int col = 0; col < 3; ++col) {
      view[12 + col] = -(position[0] * view[col] + position[1] * view[4 + col] + position[2] * view[8 + col]);
    }
    view[15] = 1;
    const float down[3] = {0, -1, 0}, zaxis[3] = {0, 0, 1}, xaxis[3] = {-1, 0, 0};
    Rotate(q, down, forward);
    Rotate(q, zaxis, up);
    Rotate(q, xaxis, right);
    Normalise(forward);
    Normalise(up);
    Normalise(right);
  }
  std::int32_t rotation_code = 0;
  if (video::Driver* driver = video::Driver::Instance()) {
    if (driver->GetDisplay()) rotation_code = driver->GetDisplay()->GetOrientation();
  }
  if (rotation_code != displayRotation) {
    displayRotation = rotation_code;
    projectionStale = true;
  }
  if (projectionStale || viewport_changed) {
    const float a = GetAspect();
    const float a2 = (displayRotation == 1 || displayRotation == 3) ? 1.0f / a : a;
    if (orthographic) {
      const float s = 2 * orthoHalfHeight;
      BuildOrthographic(projection, a * s, s, nearPlane, farPlane, window);
      BuildOrthographic(displayProjection, a2 * s, s, nearPlane, farPlane, window);
    } else {
      BuildPerspective(projection, fieldOfView, a, nearPlane, farPlane, window);
      BuildPerspective(displayProjection, fieldOfView, a2, nearPlane, farPlane, window);
    }
  }
  if (transformStale || projectionStale || viewport_changed) Multiply(view, projection, viewProjection);
  transformStale = false;
  projectionStale = false;
}

}  // namespace kiv::scene
