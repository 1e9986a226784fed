/*
 * Centres an orthographic camera on the area: 960 x 640 gives position (480, 320, -10) and
 * orthographic size 320.
 */
#include "Game/PixelCamera.h"

#include <cmath>

kiv::scene::Camera PixelCamera(float width, float height) {
  const float half = std::sqrt(0.5f);
  const float rotation[4] = {0, half, -half, 0};
  const float position[3] = {width / 2, height / 2, -10};
  kiv::scene::Camera camera(position, rotation);
  camera.SetOrthographic(true, height / 2);
  camera.SetFarPlane(100.0f);
  return camera;
}
