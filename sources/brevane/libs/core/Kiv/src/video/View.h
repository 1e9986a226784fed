#pragma once
// A camera's view as the video layer takes it: a plain value of axes, viewport, matrices and clip
// planes, so that the driver and the painter need no camera of the scene layer. The scene's camera
// fills one (scene::Camera::MakeView), brought up to date first.
#include <cstdint>

namespace kiv::video {

// One camera view recorded during a frame.
struct ViewRecord {
  float position[3] = {0, 0, 0};
  float forward[3] = {0, 0, 0};  // the camera's rotation applied to (0, -1, 0)
  float right[3] = {0, 0, 0};    // ... to (-1, 0, 0)
  float up[3] = {0, 0, 0};       // ... to (0, 0, 1)
  std::int32_t viewport[4] = {0, 0, 0, 0};
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float displayProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
};

// What the driver records of a view (above), and what the painter compares to tell two views apart:
// the pixel bounds the viewport covers (inclusive; a degenerate viewport completed from the render
// target current when the view was made) and the view-projection matrix.
struct View : ViewRecord {
  std::uint32_t bounds[4] = {0, 0, 0, 0};
  float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace kiv::video
