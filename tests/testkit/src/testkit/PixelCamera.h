#pragma once
// A camera whose view maps pixels of a width x height surface to the screen: x to the right, y
// downwards, depth 0 at 10 units from the eye (orthographic, looking along +z).
#include <cmath>
#include <cstdint>

#include "scene/Camera.h"

namespace testkit {

inline kiv::scene::Camera PixelCamera(std::uint32_t width, std::uint32_t height) {
  const float half = std::sqrt(0.5f);
  // Forward (0, -1, 0) turns to +z, up (0, 0, 1) to -y and right (-1, 0, 0) to +x.
  const float rotation[4] = {0, half, -half, 0};
  const float position[3] = {static_cast<float>(width) / 2, static_cast<float>(height) / 2, -10};
  kiv::scene::Camera camera(position, rotation);
  camera.SetOrthographic(true, static_cast<float>(height) / 2);
  camera.SetFarPlane(100.0f);
  return camera;
}

}  // namespace testkit
