#pragma once
// The light record of the video layer, owned by its light entity. The render list hands global
// lights to the driver from it; the projective light map reads its ProjectiveGlobe lights; the
// level render takes the shadow camera of the first light used for shadows.
//
// A new record is an Ambient light with no colour until its entity reads its record.
#include <cstdint>
#include <limits>
#include <memory>

namespace kiv::scene {
class Camera;
}

namespace kiv::video {

class Texture;

struct LightData {
  static constexpr std::int32_t kPoint = 0, kSpot = 1, kDirectional = 2, kAmbient = 3, kProjectiveGlobe = 4;
  // The smallest positive float (bit pattern 1): the attenuations' and the cone's starting value.
  static constexpr float kTiny = std::numeric_limits<float>::denorm_min();

  std::int32_t type = kAmbient;
  float position[3] = {0, 0, 0};
  // Unit direction of Spot and Directional lights.
  float direction[3] = {0, 0, 1};
  // Reach used when lights are assigned to lit objects.
  float activationRadius = 0.0f;
  float ambient[3] = {0, 0, 0};
  float diffuse[3] = {0, 0, 0};
  float specular[3] = {0, 0, 0};
  float shadow[3] = {0, 0, 0};
  float maxShadow = 0.0f;
  float attenuationConstant = 0.0f, attenuationLinear = kTiny, attenuationQuadratic = kTiny;
  // Half the cone of a Spot light and the half-angle where its smooth edge begins, in degrees.
  float coneHalfAngle = kTiny;
  float innerConeHalfAngle = 0.0f;
  // Size, falloff power and strength of a light drawn into the projective light map.
  float radius = 1.0f;
  float power = 2.0f;
  float intensity = 1.0f;
  std::uint8_t enabled = 1;
  std::uint8_t global = 0;
  // Raised whenever the light joins or leaves the render list.
  std::int32_t changeCounter = 2;
  // The palette of a global light, when its record names one.
  std::shared_ptr<Texture> paletteTexture;
  // The level render draws the shadow map from the first light used for shadows, through its camera.
  std::uint8_t useForShadows = 0;
  std::shared_ptr<kiv::scene::Camera> shadowCamera;
  // Raised by every user of the light.
  std::int32_t useCounter = 0;
};

}  // namespace kiv::video
