#pragma once
// A view volume as eight corners and six planes (far, near, left, right, bottom, top; normals point
// outwards, so n.p + d > 0 is outside), built from a camera's matrices, with box and sphere tests.
// Corners and planes are recomputed lazily behind two stale flags.
#include <cstdint>

namespace kiv::scene {

enum class FrustumTest : std::int32_t { Inside = 0, Outside = 1, Intersecting = 2 };

class Frustum {
 public:
  enum Plane { kFar = 0, kNear = 1, kLeft = 2, kRight = 3, kBottom = 4, kTop = 5 };
  enum Corner {
    kFarTopLeft = 0,
    kFarBottomLeft = 1,
    kFarTopRight = 2,
    kFarBottomRight = 3,
    kNearTopLeft = 4,
    kNearBottomLeft = 5,
    kNearTopRight = 6,
    kNearBottomRight = 7
  };

  Frustum() = default;
  Frustum(const Frustum&) = default;
  Frustum& operator=(const Frustum&) = default;

  // Corners and near/side planes from the near box matrix (well conditioned), then the far corners
  // and the far plane placed exactly at `far` along forward; keeps the real view-projection.
  void SetFromCamera(const float viewProjection[16], const float nearBox[16], bool orthographic, const float eye[3],
                     const float forward[3], float nearPlane, float farPlane);
  // The eight corners: the device cube through the inverse of the matrix.
  void ComputeCorners();
  // The six planes from the corners (the corners first when they are stale).
  void CornerPlanes();

  FrustumTest IntersectsBox(const float box[6]);
  FrustumTest IntersectsSphere(const float centre[3], float radius);
  // True when the sphere lies beyond the top, bottom, right or left plane (near and far untested).
  bool SphereOutsideSides(const float centre[3], float radius);

  // Marks both the corners and the planes for recomputation from the matrix.
  void MarkStale() { planesStale = cornersStale = true; }
  const float* GetCorner(int index);

  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float eye[3] = {0, 0, 0};
  bool planesStale = false;
  float planes[6][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
  bool cornersStale = false;
  float corners[8][3] = {};

 private:
  void EnsurePlanes() {
    if (planesStale) CornerPlanes();
  }
};

}  // namespace kiv::scene
