#include "text/PainterTextAdapter.h"

namespace kiv::video {

namespace {

PainterVertex ToPainter(const TextVertex& v) { return PainterVertex{v.x, v.y, v.z, v.u, v.v, v.colour, v.flags}; }

}  // namespace

Material PainterTextAdapter::CurrentMaterial() {
  const std::vector<Material>& materials = painter_.Materials();
  const std::size_t index = painter_.MaterialIndex();
  return index < materials.size() ? materials[index] : Material();
}

void PainterTextAdapter::DrawQuad(const TextVertex& a, const TextVertex& b, const TextVertex& c, const TextVertex& d) {
  painter_.DrawQuad(ToPainter(a), ToPainter(b), ToPainter(c), ToPainter(d));
}

}  // namespace kiv::video
