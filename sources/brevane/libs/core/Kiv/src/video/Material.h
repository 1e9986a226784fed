#pragma once
// What every drawable hands to the driver with its geometry: a bound render technique plus the
// per-pass values, texture slots and render-state copies the technique leaves to the material.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "video/RenderState.h"

namespace kiv::video {

class RenderTechnique;
class Texture;

struct TextureSlot {
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> alphaTexture;
  std::optional<std::array<float, 16>> matrix;  // texture-coordinate matrix, when set
  std::uint8_t hasMatrix = 0;
  std::uint8_t anisotropy = 0;
  std::uint8_t maxMipLevel = 255;
  std::uint8_t wrapS = 0, wrapT = 0;
  std::uint8_t filter = 1;
  std::uint8_t mipmaps = 1;
};

struct MaterialPass {
  std::uint64_t stateHash = 0;  // 0 = stale
  std::uint32_t passBit = 1;
  RenderState renderState;
  std::uint16_t valueOffset = 0;
  std::uint16_t firstTextureSlot = 0;
  std::uint16_t textureSlotCount = 0;
};

class Material {
 public:
  // Drops the technique and the textures (slots and value bytes stay) and marks every hash stale.
  void Reset();
  std::uint32_t PassCount() const { return static_cast<std::uint32_t>(passes.size()); }

  std::int32_t variantKey = -1;
  std::int32_t renderOrder = 0;
  std::shared_ptr<RenderTechnique> technique;
  std::vector<std::uint8_t> values;
  std::vector<TextureSlot> textureSlots;
  std::vector<MaterialPass> passes;
  std::uint32_t attributeMask = 0;
  std::uint32_t passMask = 0;
  std::uint64_t stateHash = 0;  // 0 = stale
};

}  // namespace kiv::video
