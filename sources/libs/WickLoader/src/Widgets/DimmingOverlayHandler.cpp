#include "WickLoader/Widgets/DimmingOverlayHandler.h"

#include "WickLoader/GUIManager.h"
#include "video/Painter.h"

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
    const Vec2 g = GetGlobalPosition();
    gui->FillColourRect(painter, g * gui->pixelScale, (g + size_) * gui->pixelScale, colour);
  }
  BasicOverlayHandler::Render(painter, ms);
}
