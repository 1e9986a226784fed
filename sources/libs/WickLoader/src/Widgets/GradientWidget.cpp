#include "WickLoader/Widgets/GradientWidget.h"

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "video/Painter.h"

namespace {

// Vertex mode of untextured colour drawing.
constexpr std::uint8_t kColourMode = 2;
// The gradient's byte-to-[0, 1] factor (1 / 255 rounded a little up, as it always was).
constexpr float kGradientByteToUnit = 0.00392157f;

}  // namespace

GradientWidget::GradientWidget() {
  if (const GUIManager* gui = GUIManager::Instance()) material = gui->primitiveMaterial;
}

void GradientWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  const float k = PixelScale();
  const Vec2 p0 = GetGlobalPosition() * k, p1 = (GetGlobalPosition() + size_) * k;
  const auto corner = [](float x, float y, std::uint32_t colour) {
    return kiv::video::PainterVertex{x, y, 0, 0, 0, colour, kColourMode};
  };
  const auto product = [](std::uint32_t a, std::uint32_t b) {
    return TransformContainer2::MultiplyColours(a, b, kGradientByteToUnit);
  };
  painter.SetMaterial(material);
  painter.DrawQuad(
      corner(p0.x, p0.y, product(leftColour, topColour)), corner(p1.x, p0.y, product(rightColour, topColour)),
      corner(p1.x, p1.y, product(rightColour, bottomColour)), corner(p0.x, p1.y, product(leftColour, bottomColour)));
}

std::shared_ptr<Widget> GradientWidget::Clone() const {
  auto copy = std::make_shared<GradientWidget>();
  copy->CopyBase(*this);
  copy->material = material;
  copy->leftColour = leftColour;
  copy->rightColour = rightColour;
  copy->topColour = topColour;
  copy->bottomColour = bottomColour;
  return copy;
}
