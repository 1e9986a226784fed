#pragma once
// The light record of the video layer, owned by its light entity. The render list hands global
// lights to the driver from it; the projective light map reads its ProjectiveGlobe lights.
#include <cstdint>

namespace kiv::video {

struct LightData {
  static constexpr std::int32_t kPoint = 0, kSpot = 1, kDirectional = 2, kAmbient = 3, kProjectiveGlobe = 4;

  std::int32_t type = kPoint;
  float position[3] = {0, 0, 0};
  float colour[3] = {1, 1, 1};
  // Reach used when lights are assigned to lit objects.
  float activationRadius = 0.0f;
  // Size, falloff power and strength of a light drawn into the projective light map.
  float radius = 1.0f;
  float power = 1.0f;
  float intensity = 1.0f;
  std::uint8_t enabled = 1;
  std::uint8_t global = 0;
  std::uint8_t useForShadows = 0;
  // Raised by every user of the light.
  std::int32_t useCounter = 0;
};

}  // namespace kiv::video
