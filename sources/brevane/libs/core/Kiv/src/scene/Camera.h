#pragma once
// The engine's camera: viewport, position and rotation, projection parameters and the matrices
// derived from them. Derived values are computed lazily: setters store and mark stale, readers
// bring the camera up to date first. Matrices are 16 floats stored row by row with row vectors
// (p' = p . M), translation in elements 12-14.
#include <cstdint>

#include "core/KivString.h"
#include "scene/Frustum.h"
#include "video/View.h"

namespace kiv::scene {

struct CameraRecord;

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
  // Stores the projection kind and the orthographic volume's half height; marks the projection stale.
  void SetOrthographic(bool on, float halfHeight);
  // Takes a camera of a model file: transform, name (the record's target), field of view (stored
  // only when different), near and far planes and the projection kind; the projection goes stale.
  void SetFromModelCamera(const CameraRecord& record);

  // Inclusive pixel bounds; a degenerate stored viewport is completed from the current render target.
  void GetViewport(std::uint32_t out[4]) const;

  // Whether the cached render-target rectangle no longer matches the current render target.
  bool ViewportChanged() const;
  // Whether a reader must update first (stale transform or projection, or a new target size).
  bool NeedsUpdate() const { return transformStale || projectionStale || ViewportChanged(); }
  // Recomputes axes, view, projections and the near rectangle when anything changed; clears the
  // stale flags.
  void UpdateMatrices();
  float GetAspect() const;

  // Readers of derived values: each brings the camera up to date first.
  const float* GetView() { return Updated().view; }
  const float* GetProjection() { return Updated().projection; }
  const float* GetDisplayProjection() { return Updated().displayProjection; }
  const float* GetViewProjection() { return Updated().viewProjection; }
  const float* GetForward() { return Updated().forward; }
  const float* GetUp() { return Updated().up; }
  const float* GetRight() { return Updated().right; }
  Frustum& GetFrustum() { return Updated().frustum; }
  Frustum& GetLocalFrustum() { return Updated().localFrustum; }
  // The four corners of the near rectangle in camera space (forward -y, up +z, right -x), top row
  // first: top-left, top-right, bottom-left, bottom-right. The window selects a part of the view.
  const float (&GetNearCorners())[4][3] { return Updated().nearCorners; }

  // The view the driver records and the painter draws with, after bringing the camera up to date.
  video::View MakeView();

  // World point to screen pixels (y down) and depth 0..1; false behind the camera (out is written)
  // or in the camera plane (out untouched).
  bool Project(float out[3], const float point[3]);
  // Screen point to the world points under it on the near and on the far plane.
  void Unproject(const float screen[2], float nearPoint[3], float farPoint[3]);

  // Projection matrices in the engine's storage (clip z from -1 at near to +1 at far).
  static void BuildPerspective(float out[16], float fov, float aspect, float n, float f, const float window[4]);
  static void BuildOrthographic(float out[16], float width, float height, float n, float f, const float window[4]);
  // Width and height of the current render target (or the display's default target); 0 without.
  static void TargetSize(std::int32_t& width, std::int32_t& height);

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
  Frustum frustum;
  Frustum localFrustum;
  float nearCorners[4][3] = {};

 private:
  // The near rectangle's corners for the aspect a, from the projection parameters and the window.
  void ComputeNearCorners(float a);
  Camera& Updated() {
    if (NeedsUpdate()) UpdateMatrices();
    return *this;
  }
};

}  // namespace kiv::scene
