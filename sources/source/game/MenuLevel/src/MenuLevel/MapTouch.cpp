/*
 * Scales a touch from sensor units to target pixels, then lets the current level's main camera
 * unproject it into two world points.
 */
#include "MenuLevel/MapTouch.h"

#include "GameLevel/GameLevel.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "scene/Camera.h"

namespace MapTouch {

bool ToWorldRay(Vec2 local, Vec2 sensorSize, float nearPoint[3], float farPoint[3]) {
  GameLevel* level = GameLevel::Current();
  if (!level || sensorSize.x <= 0.0f || sensorSize.y <= 0.0f) return false;
  std::int32_t width = 0, height = 0;
  kiv::scene::Camera::TargetSize(width, height);
  // A touch at x 50 on a sensor 200 wide, with a target 1920 wide, gives pixel 480.
  const float screen[2] = {local.x / sensorSize.x * static_cast<float>(width),
                           local.y / sensorSize.y * static_cast<float>(height)};
  level->GetMainCamera().Unproject(screen, nearPoint, farPoint);
  return true;
}

bool ToWorldRay(const SensorWidget& sensor, float nearPoint[3], float farPoint[3]) {
  return ToWorldRay(sensor.GetTouchLocal(), sensor.GetSize(), nearPoint, farPoint);
}

}  // namespace MapTouch
