#pragma once
// The engine's camera: viewport, position and rotation, projection parameters and the matrices
// derived from them. Derived values are computed lazily: setters store and mark stale, readers
// bring the camera up to date first. Matrices are 16 floats stored row by row with row vectors
// (p' = p . M), translation in elements 12-14.
#include <cstdint>

#include "core/KivString.h"

namespace kiv::scene {

class Camera {
 public:
  Camera();
  Camera(const float position[3], const float rotation[4]);

  void SetTransform(const float position[3], const float rotation[4]);
  void SetFieldOfView(float radians);
  void SetNearPlane(float value);
  void SetFarPlane(float value);
  void SetAspect(float aspect);
  void SetViewport(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

  // Whether the cached render-target rectangle no longer matches the current render target.
  bool ViewportChanged() const;
  // Whether a reader must update first (stale transform or projection, or a new target size).
  bool NeedsUpdate() const { return transformStale || projectionStale || ViewportChanged(); }
  // Recomputes axes, view and projections when anything changed; clears the stale flags.
  void UpdateMatrices();
  float GetAspect() const;

  std::uint32_t viewport[4] = {0, 0, 0, 0};
  std::int32_t cachedTarget[4] = {0, 0, 0, 0};
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  bool transformStale = true;
  float forward[3] = {0, -1, 0};
  float up[3] = {0, 0, 1};
  float right[3] = {-1, 0, 0};
  float aspect = 0.0f;
  float window[4] = {-1, -1, 1, 1};
  bool orthographic = false;
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float displayProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool projectionStale = true;
  String name;
  float fieldOfView = 0.7853982f;
  float nearPlane = 0.5f;
  float farPlane = 10000.0f;
  float orthoHalfHeight = 1.0f;
  std::int32_t displayRotation = 0;

 private:
  static void BuildPerspective(float out[16], float fov, float aspect, float n, float f, const float window[4]);
  static void BuildOrthographic(float out[16], float width, float height, float n, float f, const float window[4]);
  // Width and height of the current render target (or the display's default target).
  static void TargetSize(std::int32_t& width, std::int32_t& height);
};

}  // namespace kiv::scene
