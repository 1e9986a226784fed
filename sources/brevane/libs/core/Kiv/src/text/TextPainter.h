#pragma once
// What the text renderers need of the immediate painter: begin its frame, read and set its
// material, draw textured quads and flush what was recorded. The painter of the render resources
// answers it through an adapter; tests record the quads.
#include <cstdint>

#include "video/Painter.h"
#include "video/technique/Material.h"

namespace kiv {

// Vertex flags that text sets on its quads.
constexpr std::uint8_t kTextVertexFlags = 1 | 2;

class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Begins the painter's frame when it has not begun yet.
  virtual void Begin() = 0;
  // The material in use (the text renderers copy it and put their page texture into slot 0).
  virtual video::Material CurrentMaterial() = 0;
  virtual void SetMaterial(const video::Material& material) = 0;
  // One quad, vertices in the order top-left, top-right, bottom-right, bottom-left.
  virtual void DrawQuad(const video::PainterVertex& a, const video::PainterVertex& b, const video::PainterVertex& c,
                        const video::PainterVertex& d) = 0;
  // Quads of four consecutive vertices each, in DrawQuad's order: the same as DrawQuad on each in
  // turn, which is what a painter that has no faster way does.
  virtual void DrawQuadList(const video::PainterVertex* vertices, std::uint32_t quadCount);
  // Turns what was recorded so far into driver work.
  virtual void Flush() = 0;
};

// Puts a page texture into the first texture slot of a material.
void SetMaterialTexture(video::Material& material, const std::shared_ptr<video::Texture>& texture);

// The colours of a quad's corners under a gradient kind (1: left C, right G; 2: left G, right C;
// 3: bottom C, top G; 4: bottom G, top C; other kinds all C).
struct QuadColours {
  std::uint32_t bottomLeft, topLeft, bottomRight, topRight;
};
QuadColours GradientColours(std::uint32_t colour, std::uint32_t gradientColour, std::uint32_t gradientKind);

// Multiplies the alpha of an effect colour by the text colour's alpha.
std::uint32_t EffectColour(std::uint32_t effectColour, std::uint32_t textColour);

// Emits a quad of corners (left, top)-(right, bottom) with texture coordinates through a painter.
void EmitTextQuad(TextPainter& painter, float left, float top, float right, float bottom, float uLeft, float vTop,
                  float uRight, float vBottom, const QuadColours& colours);

}  // namespace kiv
