#include "Widgets/DimmingOverlayHandler.h"

#include "GUIManager.h"
#include "video/Painter.h"

namespace {
// The painter's vertex mode of untextured colour quads.
constexpr std::uint8_t kColourQuadMode = 2;
}  // namespace

void DimmingOverlayHandler::Update(std::uint32_t ms) {
  BasicOverlayHandler::Update(ms);
  dimLevel_.SetTarget(IsModal() && GetChildCount() > 0 ? 1.0f : 0.0f);
  dimLevel_.Update(static_cast<std::int32_t>(ms));
}

void DimmingOverlayHandler::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  const GUIManager* gui = GUIManager::Instance();
  if (gui && dimLevel_.current != 0.0f) {
    const auto alpha = static_cast<std::uint32_t>(dimLevel_.current * 0.5f * 255.0f);
    const std::uint32_t colour = alpha << 24;
    const Vec2 p0 = GetGlobalPosition() * gui->pixelScale;
    const Vec2 p1 = (GetGlobalPosition() + size_) * gui->pixelScale;
    painter.SetMaterial(gui->primitiveMaterial);
    painter.FillRect(kiv::video::PainterVertex{p0.x, p0.y, 0, 0, 0, colour, kColourQuadMode},
                     kiv::video::PainterVertex{p1.x, p1.y, 0, 0, 0, colour, kColourQuadMode});
  }
  BasicOverlayHandler::Render(painter, ms);
}
