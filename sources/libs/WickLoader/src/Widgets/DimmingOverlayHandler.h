#pragma once
// DimmingOverlayHandler: the GUI layer of pop-ups. It behaves like any layer and, while it is
// modal and holds a content, fades in a black veil behind that content (half opaque at most); the
// veil fades out again when the layer is no longer modal or empty; both fades take 1000 ms on the
// octic ease-out of SmoothedValue. It answers to the type identity
// of BasicOverlayHandler.
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "core/SmoothedValue.h"

class DimmingOverlayHandler : public BasicOverlayHandler {
 public:
  // Time of a fade in or out.
  static constexpr std::int32_t kFadeMs = 1000;

  DimmingOverlayHandler() = default;

  // The layer update, then the veil moves toward 1 (modal with a child) or 0 by ms.
  void Update(std::uint32_t ms) override;
  // The veil over the layer's rectangle at alpha trunc(level x 0.5 x 255), then the children.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;

  float GetDimLevel() const { return dimLevel_.current; }

 private:
  SmoothedValue dimLevel_{0.0f, kFadeMs};
};
