/*
 * Looks up the painter's material by index, falling back to a default-constructed one when the
 * index is out of range.
 */
#include "text/PainterTextAdapter.h"

namespace kiv::video {

Material PainterTextAdapter::CurrentMaterial() {
  const std::vector<Material>& materials = painter_.Materials();
  const std::size_t index = painter_.MaterialIndex();
  return index < materials.size() ? materials[index] : Material();
}

}  // namespace kiv::video
