/*
 * Keeps an item's ready bit in step with its material and geometry, and folds an offset and scale
 * into its world matrix.
 */
#include "video/RenderItem.h"

#include <algorithm>

#include "video/technique/Material.h"

namespace kiv::video {

void RenderItem::SetMaterial(Material* m) {
  material = m;
  UpdateReady();
}

void RenderItem::SetGeometry(const std::shared_ptr<Geometry>& g) {
  geometry = g;
  UpdateReady();
}

void RenderItem::SetTransform(const float m[16], const float o[3], const float s[3]) {
  std::copy(m, m + 16, world.begin());
  FoldOffsetScale(world.data(), o, s);
  flags = static_cast<std::uint8_t>(flags & ~kFlagRefreshWorld);
}

void RenderItem::FoldOffsetScale(float m[16], const float o[3], const float s[3]) {
  // The translation must move before the rows are scaled, or the offset would be scaled too.
  m[12] += m[0] * o[0] + m[4] * o[1] + m[8] * o[2];
  m[13] += m[1] * o[0] + m[5] * o[1] + m[9] * o[2];
  m[14] += m[2] * o[0] + m[6] * o[1] + m[10] * o[2];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[row * 4 + col] *= s[row];
  }
}

void RenderItem::UpdateReady() {
  // Evaluated only inside the two setters, so later changes to the material's technique or passes
  // need another SetMaterial.
  const bool ready = geometry && material && material->technique && material->PassCount() > 0;
  flags = static_cast<std::uint8_t>(ready ? (flags | kFlagReady) : (flags & ~kFlagReady));
}

}  // namespace kiv::video
