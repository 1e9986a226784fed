#include "video/RenderItem.h"

#include "video/Material.h"

namespace kiv::video {

void RenderItem::SetMaterial(Material* m) {
  material = m;
  UpdateReady();
}

void RenderItem::SetGeometry(const std::shared_ptr<Geometry>& g) {
  geometry = g;
  UpdateReady();
}

void RenderItem::UpdateReady() {
  const bool ready = geometry && material && material->technique && material->PassCount() > 0;
  flags = static_cast<std::uint8_t>(ready ? (flags | kFlagReady) : (flags & ~kFlagReady));
}

}  // namespace kiv::video
