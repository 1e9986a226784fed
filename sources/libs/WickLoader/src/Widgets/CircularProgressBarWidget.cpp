/*
 * Draws a value as a circular sector, either in plain colour or as a stencil mark that lets the
 * foreground image through. The order in Render matters: the stencil is cleared under the widget,
 * the sector is written into it without colour, and then the foreground is drawn with a test for
 * that mark. Layout positions are in widget units, while the painter's own shapes take pixels, so
 * these are multiplied by PixelScale first. The stencil functions work on any material and are
 * also used by the circular slider.
 */
#include "WickLoader/Widgets/CircularProgressBarWidget.h"

#include <algorithm>

#include "WickLoader/GUIManager.h"
#include "video/Painter.h"
#include "video/technique/Material.h"

namespace {

using kiv::video::RenderState;

// The render state's stencil codes.
constexpr std::uint8_t kFuncEqual = 2, kFuncAlways = 6, kOpKeep = 0, kOpReplace = 2;
// The stencil value that marks the sector.
constexpr std::int32_t kSectorMark = 2;
// Vertex mode of untextured colour drawing.
constexpr std::uint8_t kColourMode = 2;

void SetStencil(RenderState& rs, std::uint8_t func, std::uint8_t op, std::int32_t ref, std::uint32_t mask) {
  rs.flags |= RenderState::kStencil;
  rs.stencilFunc = func;
  // Pass, stencil failure and depth failure get the same operation on both faces, so the result
  // does not depend on the depth test or the winding of the shape.
  rs.frontPass = rs.frontStencilFail = rs.frontDepthFail = op;
  rs.backPass = rs.backStencilFail = rs.backDepthFail = op;
  rs.stencilRef = ref;
  rs.stencilMask = mask;
}

}  // namespace

kiv::video::Material StencilMaskMaterial(const kiv::video::Material& base, std::int32_t ref, std::uint32_t mask,
                                         bool writeColour) {
  kiv::video::Material m = base;
  for (kiv::video::MaterialPass& pass : m.passes) {
    SetStencil(pass.renderState, kFuncAlways, kOpReplace, ref, mask);
    // With an empty colour mask the shape leaves its mark in the stencil and nothing on the
    // screen.
    if (!writeColour) pass.renderState.colorMask = 0;
  }
  m.MarkStale();
  return m;
}

void ClearStencilRect(kiv::video::Painter& painter, const kiv::video::Material& base, Vec2 p0, Vec2 p1) {
  painter.SetMaterial(StencilMaskMaterial(base, 0, 0));
  painter.FillRect(kiv::video::PainterVertex{p0.x, p0.y, 0, 0, 0, 0xFFFFFFFFu, kColourMode},
                   kiv::video::PainterVertex{p1.x, p1.y, 0, 0, 0, 0xFFFFFFFFu, kColourMode});
}

void DrawOnlyOnStencil(kiv::video::Material& material, std::int32_t ref, std::uint32_t mask) {
  // The stencil flag on the first pass shows that an earlier call has done the work, which lets
  // Render call this each frame on the same material. A later call with another ref therefore
  // changes nothing.
  if (material.passes.empty() || (material.passes[0].renderState.flags & RenderState::kStencil) != 0) return;
  for (kiv::video::MaterialPass& pass : material.passes) SetStencil(pass.renderState, kFuncEqual, kOpKeep, ref, mask);
  material.MarkStale();
}

void CircularProgressBarWidget::SectorAngles(float offset, float minimum, float maximum, float v, float& lo,
                                             float& hi) {
  const float start = offset + minimum;
  const float end = start + (maximum - minimum) * v;
  // The angles are sorted because maximum may lie below minimum: from 1.57 to 0 with v 0.5, start
  // is 1.57 and end 0.785, so lo is 0.785 and hi 1.57.
  lo = std::min(start, end);
  hi = std::max(start, end);
}

void CircularProgressBarWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const Vec2 p = GetGlobalPosition();
  if (background.bank) gui->DrawSprite(painter, background, p, size_);
  const float v = value.current;
  if (v <= kMinVisibleValue) return;
  const float k = PixelScale();
  const Vec2 centre = (p + size_ * 0.5f) * k;
  // The circle fits the shorter side: a 200 by 100 widget at a pixel scale of 2 gets a radius of
  // 100 pixels.
  const float radius = std::min(size_.x, size_.y) * 0.5f * k;
  float lo = 0.0f, hi = 0.0f;
  SectorAngles(offsetAngle, minAngle, maxAngle, v, lo, hi);
  const kiv::video::PainterVertex sector{centre.x, centre.y, 0, 0, 0, kSectorColour, kColourMode};
  if (!foreground.bank) {
    painter.SetMaterial(gui->primitiveMaterial);
    painter.DrawArc(sector, lo, hi, radius);
    return;
  }
  // Clear the stencil under the widget, mark the sector, draw the foreground on the mark.
  ClearStencilRect(painter, gui->default2dMaterial, p * k, (p + size_) * k);
  painter.SetMaterial(
      StencilMaskMaterial(gui->default2dMaterial, kSectorMark, static_cast<std::uint32_t>(kSectorMark)));
  painter.DrawArc(sector, lo, hi, radius);
  DrawOnlyOnStencil(foreground.material, kSectorMark, static_cast<std::uint32_t>(kSectorMark));
  gui->DrawSprite(painter, foreground, p, size_);
  // Puts the default material back so that the stencil materials do not stay current for later
  // drawing.
  painter.SetMaterial(gui->default2dMaterial);
}

std::shared_ptr<Widget> CircularProgressBarWidget::Clone() const {
  auto copy = std::make_shared<CircularProgressBarWidget>();
  copy->CopyBase(*this);
  copy->value = value;
  // Shared on purpose: a clone and its source report to the same listeners.
  copy->OnValueChanged = OnValueChanged;
  copy->background = background;
  copy->foreground = foreground;
  copy->offsetAngle = offsetAngle;
  copy->minAngle = minAngle;
  copy->maxAngle = maxAngle;
  return copy;
}
