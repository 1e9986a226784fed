#pragma once
// Test doubles of the cameras' surroundings: a target with a settable pose, a camera with a
// settable viewpoint that counts its updates, and a wall that blocks views beyond a distance.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Cameras/BaseCamera.h"
#include "Cameras/CameraCollisionQuery.h"
#include "mirel/CameraTarget.h"

class FakeTarget final : public CameraTarget {
 public:
  FakeTarget(float x = 0, float y = 0, float z = 0) { Place(x, y, z); }
  void Place(float x, float y, float z) { position[0] = x, position[1] = y, position[2] = z; }
  void GetTargetPosition(float out[3]) const override { std::copy(position, position + 3, out); }
  void GetTargetRotation(float out[4]) const override { std::copy(rotation, rotation + 4, out); }
  float GetTargetRadius() const override { return radius; }
  void GetTargetAimPosition(float out[3]) const override { std::copy(position, position + 3, out); }

  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float radius = 1.0f;
};

class FakeCamera final : public BaseCamera {
 public:
  FakeCamera(float x, float y, float z, float fieldOfView = 1.0f) : fov(fieldOfView) {
    position[0] = x, position[1] = y, position[2] = z;
  }
  void GetPosition(float out[3]) const override { std::copy(position, position + 3, out); }
  void GetRotation(float out[4]) const override { std::copy(rotation, rotation + 4, out); }
  float GetFov() const override { return fov; }
  void Update(std::uint32_t dt) override {
    ++updates;
    lastDt = dt;
  }

  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float fov;
  int updates = 0;
  std::uint32_t lastDt = 0;
};

// A spherical wall round the look point: a view longer than `reach` is blocked where it crosses
// the wall. Records what it was asked.
class FakeWall final : public CameraCollisionQuery {
 public:
  bool IsViewBlocked(const float camera[3], const float[4], const float look[3], float hit[3], std::uint32_t flags,
                     std::uint16_t group, const PhysicsObject*) override {
    ++queries;
    lastFlags = flags;
    lastGroup = group;
    if (!present) return false;
    const float d[3] = {camera[0] - look[0], camera[1] - look[1], camera[2] - look[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= reach + 1e-4f) return false;
    for (int i = 0; i < 3; ++i) hit[i] = look[i] + d[i] * (reach / length);
    return true;
  }

  bool present = true;
  float reach = 0.0f;
  int queries = 0;
  std::uint32_t lastFlags = 0;
  std::uint16_t lastGroup = 0;
};

inline float Distance3(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
