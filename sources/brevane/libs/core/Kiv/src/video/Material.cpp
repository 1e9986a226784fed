/*
 * Unbinds a material in place; its passes keep their render states.
 */
#include "video/Material.h"

namespace kiv::video {

void Material::Reset() {
  variantKey = -1;
  renderOrder = 0;
  technique.reset();
  // Matrix, filter and wrap settings survive in each slot.
  for (TextureSlot& slot : textureSlots) {
    slot.texture.reset();
    slot.alphaTexture.reset();
  }
  attributeMask = 0;
  passMask = 0;
  stateHash = 0;
  for (MaterialPass& pass : passes) pass.stateHash = 0;
}

}  // namespace kiv::video
