#pragma once
// The painter as the text renderers' drawing seam.
#include "text/TextPainter.h"
#include "video/Painter.h"

namespace kiv::video {

class PainterTextAdapter final : public TextPainter {
 public:
  explicit PainterTextAdapter(Painter& painter) : painter_(painter) {}

  void Begin() override { painter_.Begin(); }
  // The painter's current material (an unbound one when none is set).
  Material CurrentMaterial() override;
  void SetMaterial(const Material& material) override { painter_.SetMaterial(material); }
  void DrawQuad(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c,
                const PainterVertex& d) override {
    painter_.DrawQuad(a, b, c, d);
  }
  void DrawQuadList(const PainterVertex* vertices, std::uint32_t quadCount) override {
    painter_.DrawQuadList(vertices, quadCount);
  }
  void Flush() override { painter_.Flush(); }

 private:
  Painter& painter_;
};

}  // namespace kiv::video
