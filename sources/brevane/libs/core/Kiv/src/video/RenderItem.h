#pragma once
// The unit the driver accepts for one draw: material, geometry range, world matrix, sphere, bone
// matrices, instance count and flags.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

namespace kiv::video {

class Material;
class GLES20Geometry;
using Geometry = GLES20Geometry;

class RenderItem {
 public:
  static constexpr std::uint8_t kFlagReady = 0x80;
  static constexpr std::uint8_t kFlagIgnoreDistance = 0x40;  // the sphere is not usable: distance 0
  static constexpr std::uint8_t kFlagRefreshWorld = 0x20;    // the owner refreshes the world matrix
  static constexpr std::uint8_t kLodMask = 0x0F;

  void SetMaterial(Material* m);
  void SetGeometry(const std::shared_ptr<Geometry>& g);
  // world = M with the translation moved by offset . M3 and rows 0-2 scaled by `scale`, so that
  // a quantised position q maps to (offset + scale * q) . M; clears the refresh bit.
  void SetTransform(const float matrix[16], const float offset[3], const float scale[3]);
  // The same change on any matrix: translation moved by offset . M3, rows 0-2 scaled by `scale`.
  static void FoldOffsetScale(float matrix[16], const float offset[3], const float scale[3]);
  bool IsReady() const { return (flags & kFlagReady) != 0; }

  std::uint8_t variantFlags = 0;  // skinning weight count (0 = none); selects the program variant
  std::int32_t firstIndex = 0;
  std::int32_t indexCount = 0;
  Material* material = nullptr;
  std::array<float, 16> world = kIdentityMatrix;
  std::shared_ptr<Geometry> geometry;
  float sphereCentre[3] = {0, 0, 0};
  float sphereRadius = 0.0f;
  std::vector<std::array<float, 16>> boneMatrices;
  std::int32_t driverValue = 0;
  std::uint32_t lodColor = 0xFFFFFFFFu;  // 0xAARRGGBB
  std::uint16_t instanceCount = 1;
  std::uint8_t flags = 0x60;
  std::int32_t ownerValues[2] = {0, 0};

 private:
  void UpdateReady();
};

}  // namespace kiv::video
