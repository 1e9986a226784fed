#pragma once
// The scene's lights as the standard uniform semantics see them: three lists (directional, point,
// spot) of parallel arrays with a change counter each, and the description handed to AddLight.
#include <array>
#include <cstdint>
#include <vector>

namespace kiv::video {

using Vec3 = std::array<float, 3>;

struct Light {
  static constexpr std::int32_t kPoint = 0, kSpot = 1, kDirectional = 2, kRefused = 3;

  std::int32_t kind = kPoint;
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, -1};
  Vec3 ambient{0, 0, 0};
  Vec3 diffuse{1, 1, 1};
  Vec3 specular{0, 0, 0};
  Vec3 shadow{0, 0, 0};
  float maxShadow = 0.0f;
  float attenuationConstant = 1.0f, attenuationLinear = 0.0f, attenuationQuadratic = 0.0f;
  float coneAngle = 45.0f, smoothBeginAngle = 30.0f;  // degrees
};

struct LightList {
  std::uint32_t changeCounter = 0;
  // Directional: direction, directionOS, shadow, maxShadow. Point: position, positionOS,
  // attenuations. Spot: position, positionOS, direction, directionOS, cone and smooth cosines.
  std::vector<Vec3> position, positionOS, direction, directionOS, ambient, diffuse, specular, shadow;
  std::vector<float> maxShadow, attenuationConstant, attenuationLinear, attenuationQuadratic, coneCos, smoothCos;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(ambient.size()); }
  // Shrinks every array to 0 and reserves room for `capacity` lights.
  void Clear(std::uint32_t capacity);
};

struct FogSettings {
  std::uint32_t colour = 0xFFFFFFFFu;
  float start = 1.0f, end = 1000.0f;
  float range = 0.0f, inverseRange = 0.0f;
};

}  // namespace kiv::video
