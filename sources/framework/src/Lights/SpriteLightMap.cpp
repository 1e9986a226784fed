#include "Lights/SpriteLightMap.h"

#include <cstdint>

#include "video/technique/RenderState.h"

kiv::video::Material& SpriteLightMapMaterial() {
  // Made on first use and never destroyed: its technique's GPU objects must not be released after
  // the driver is gone, which exit-time destruction could not promise.
  static kiv::video::Material* material = new kiv::video::Material();
  return *material;
}

bool BindSpriteLightMap() {
  kiv::video::Material& material = SpriteLightMapMaterial();
  material.SetTechnique("_spriteLightMap");
  if (material.PassCount() > 0) {
    std::uint8_t& flags = material.passes[0].renderState.flags;
    constexpr std::uint8_t kLowBits = kiv::video::RenderState::kBlend | kiv::video::RenderState::kCull;
    flags = static_cast<std::uint8_t>((flags & ~kLowBits) | kiv::video::RenderState::kBlend);
    material.MarkStale();
  }
  return material.HasTechnique();
}
