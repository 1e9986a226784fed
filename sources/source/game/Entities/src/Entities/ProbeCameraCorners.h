#pragma once
// ProbeCameraCorners: whether the view from a camera's look-at point to the edge of what the camera
// shows is blocked. The near rectangle of the level's scene camera, placed at a camera's position
// and orientation, gives eleven probe points; rays from the look-at point to the chosen points run
// through the level's physics world.
#include <cstdint>

class RayFilter;

// The probe points, one bit each: the centre, the midpoints of the top, bottom, left and right
// edges, the top-left, bottom-left, top-right and bottom-right corners, and the points beyond the
// top and bottom edges as far again from the centre.
enum CameraProbe : std::uint32_t {
  kProbeCentre = 1u << 0,
  kProbeTop = 1u << 1,
  kProbeBottom = 1u << 2,
  kProbeLeft = 1u << 3,
  kProbeRight = 1u << 4,
  kProbeTopLeft = 1u << 5,
  kProbeBottomLeft = 1u << 6,
  kProbeTopRight = 1u << 7,
  kProbeBottomRight = 1u << 8,
  kProbeAboveTop = 1u << 9,
  kProbeBelowBottom = 1u << 10,
  // The four corners.
  kProbeCorners = kProbeTopLeft | kProbeBottomLeft | kProbeTopRight | kProbeBottomRight,
};

// Casts a ray (collision group 4, mask `filter`, `context` as the ray filter) from `focus` to each
// probe point of `mask`, in bit order, and answers the bits of the hits that lay deeper along the
// view than every hit before them; hitOut then holds the deepest hit point. Without a level, its
// scene camera or a physics world nothing is cast and the answer is 0.
std::uint32_t ProbeCameraCorners(const float position[3], const float rotation[4], const float focus[3],
                                 float hitOut[3], std::uint32_t mask, std::uint32_t filter, RayFilter* context);
