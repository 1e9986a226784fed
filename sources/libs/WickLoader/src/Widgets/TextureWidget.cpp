/*
 * Draws a single quad with a material that carries the texture. SetTexture puts the texture into
 * the material and derives the aspect from it, and Render uses that aspect when the ratio is to be
 * kept. Fitting and vertices are in pixels, while the remembered draw rectangle is in layout
 * units.
 */
#include "WickLoader/Widgets/TextureWidget.h"

#include <cmath>

#include "WickLoader/GUIManager.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"
#include "video/texture/Texture.h"

namespace {

// Vertex mode of a textured quad.
constexpr std::uint8_t kTexturedMode = 1;

}  // namespace

void TextureWidget::SetTexture(const std::shared_ptr<kiv::video::Texture>& texture) {
  texture_ = texture;
  if (!material.HasTechnique() || material.passes.empty()) {
    if (const GUIManager* gui = GUIManager::Instance()) material = gui->default2dMaterial;
  }
  // The pass's first texture entry shows it.
  const std::size_t slot = material.passes.empty() ? 0 : material.passes[0].firstTextureSlot;
  // Grows the list so the index below is valid: slot 2 with one entry present makes it three long.
  if (material.textureSlots.size() <= slot) material.textureSlots.resize(slot + 1);
  material.textureSlots[slot].texture = texture;
  material.MarkStale();
  // Reset first, so the early return and a zero height do not keep the previous texture's ratio. A
  // 512 by 256 texture gives 2.0, replacing an aspect set by hand.
  aspect = 1.0f;
  if (!texture) return;
  const kiv::SizeU32 size = texture->GetSize();
  const float height = static_cast<float>(size.height);
  if (std::fabs(height) > kiv::kFloatEpsilon) aspect = static_cast<float>(size.width) / height;
}

void TextureWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  if (!texture_) return;
  const float k = PixelScale();
  const Vec2 p = GetGlobalPosition();
  drawPosition_ = p;
  drawSize_ = size_;
  if (keepAspectRatio) {
    // The fit is computed in pixels and divided back by k: at k = 2 an offset of 20 pixels is
    // stored as 10 units.
    const AspectFit fit = AspectFit::Place(size_ * k, aspect, fitting, alignment);
    drawPosition_ = p + fit.offset * (1.0f / k);
    drawSize_ = fit.size * (1.0f / k);
  }
  painter.SetMaterial(material);
  // Only a filling picture can overhang the widget, so the other cases skip the clip.
  const bool clip = keepAspectRatio && fitting == AspectFit::kFill;
  std::uint8_t clippingBefore = 0;
  if (clip) clippingBefore = PushClip(painter, p * k, (p + size_) * k);
  const Vec2 a = drawPosition_ * k, b = (drawPosition_ + drawSize_) * k;
  // Pairs a position with its texture coordinates by corner index; positions and indices in the
  // DrawQuad call must be changed together.
  const auto corner = [this](float x, float y, int c) {
    return kiv::video::PainterVertex{x, y, 0, texCoords[c][0], texCoords[c][1], vertexColour, kTexturedMode};
  };
  painter.DrawQuad(corner(a.x, a.y, kTopLeft), corner(a.x, b.y, kBottomLeft), corner(b.x, b.y, kBottomRight),
                   corner(b.x, a.y, kTopRight));
  if (clip) PopClip(painter, clippingBefore);
  painter.Flush();
}

// The texture is shared, not duplicated. It is assigned directly because SetTexture would
// recompute the aspect and lose one set by hand.
std::shared_ptr<Widget> TextureWidget::Clone() const {
  auto copy = std::make_shared<TextureWidget>();
  copy->CopyBase(*this);
  copy->material = material;
  copy->texture_ = texture_;
  for (int c = 0; c < 4; ++c) {
    copy->texCoords[c][0] = texCoords[c][0];
    copy->texCoords[c][1] = texCoords[c][1];
  }
  copy->keepAspectRatio = keepAspectRatio;
  copy->aspect = aspect;
  copy->fitting = fitting;
  copy->alignment = alignment;
  copy->vertexColour = vertexColour;
  return copy;
}
