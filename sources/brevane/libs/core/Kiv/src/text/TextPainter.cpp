/*
 * Turns text rectangles into painter quads and works out their corner colours and page texture. A
 * caller takes the corner colours from GradientColours and hands them to EmitTextQuad, which ends
 * in the painter's DrawQuad.
 */
#include "text/TextPainter.h"

namespace kiv {

void TextPainter::DrawQuadList(const video::PainterVertex* vertices, std::uint32_t quadCount) {
  for (std::uint32_t q = 0; q < quadCount; ++q, vertices += 4)
    DrawQuad(vertices[0], vertices[1], vertices[2], vertices[3]);
}

void SetMaterialTexture(video::Material& material, const std::shared_ptr<video::Texture>& texture) {
  // A material without slots gets one first, so that index 0 exists; further slots keep their
  // textures.
  if (material.textureSlots.empty()) material.textureSlots.resize(1);
  material.textureSlots[0].texture = texture;
  material.MarkStale();
}

QuadColours GradientColours(std::uint32_t c, std::uint32_t g, std::uint32_t kind) {
  switch (kind) {
    case 1:
      return {c, c, g, g};
    case 2:
      return {g, g, c, c};
    case 3:
      return {c, g, c, g};
    case 4:
      return {g, c, g, c};
    default:
      return {c, c, c, c};
  }
}

std::uint32_t EffectColour(std::uint32_t effectColour, std::uint32_t textColour) {
  // Whole-number division drops the fraction: alphas 128 and 128 give 16384 / 255 = 64, while an
  // alpha of 255 leaves the other unchanged.
  const std::uint32_t alpha = ((effectColour >> 24) * (textColour >> 24)) / 255;
  return (effectColour & 0x00FFFFFFu) | (alpha << 24);
}

void EmitTextQuad(TextPainter& painter, float left, float top, float right, float bottom, float uLeft, float vTop,
                  float uRight, float vBottom, const QuadColours& colours) {
  video::PainterVertex bl{left, bottom, 0, uLeft, vBottom, colours.bottomLeft, kTextVertexFlags};
  video::PainterVertex tl{left, top, 0, uLeft, vTop, colours.topLeft, kTextVertexFlags};
  video::PainterVertex br{right, bottom, 0, uRight, vBottom, colours.bottomRight, kTextVertexFlags};
  video::PainterVertex tr{right, top, 0, uRight, vTop, colours.topRight, kTextVertexFlags};
  // DrawQuad takes the corners clockwise from the top left, unlike the bottom-first order of
  // QuadColours.
  painter.DrawQuad(tl, tr, br, bl);
}

}  // namespace kiv
