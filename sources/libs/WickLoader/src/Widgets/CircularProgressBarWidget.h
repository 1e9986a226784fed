#pragma once
// CircularProgressBarWidget: a background image, and a foreground image shown only inside a
// circular sector whose angle follows the value: value 0 at OffsetAngle + MinAngle, value 1 at
// OffsetAngle + MaxAngle, angles growing counter-clockwise on the screen from 3 o'clock. The
// sector is marked in the stencil buffer (reset to 0 under the widget first) and the foreground
// drawn where the mark is; without a foreground the sector itself is drawn in yellow.
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/Widgets/ProgressBarWidget.h"

namespace kiv::video {
class Material;
}

class CircularProgressBarWidget : public ProgressBarWidget {
  DECLARE_TYPE_IDENTITY(CircularProgressBarWidget, "CircularProgressBarWidget", ProgressBarWidget)

 public:
  // Values at or below this draw no sector.
  static constexpr float kMinVisibleValue = 0.0001f;
  // The sector's colour when there is no foreground: opaque yellow.
  static constexpr std::uint32_t kSectorColour = 0xFFFFFF00u;

  CircularProgressBarWidget() = default;

  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The base, the value and its tween, both images and the angles. The clone shares this widget's
  // OnValueChanged: listeners of either hear both.
  std::shared_ptr<Widget> Clone() const override;

  // The sector of value v as its lower and higher angle (radians): from offset + minimum, over
  // (maximum - minimum) x v.
  static void SectorAngles(float offset, float minimum, float maximum, float v, float& lo, float& hi);

  SpriteDesc background;        // "BackgroundImage"
  SpriteDesc foreground;        // "ForegroundImage"
  float offsetAngle = 0.0f;     // "OffsetAngle", radians
  float minAngle = 0.0f;        // "MinAngle"
  float maxAngle = 6.2831855f;  // "MaxAngle"
};

// Stencil helpers of the circular widgets. The mask material is a copy of `base` whose passes
// write `ref` wherever they draw, whatever the stencil holds, and leave the colour buffer alone
// unless `writeColour`.
kiv::video::Material StencilMaskMaterial(const kiv::video::Material& base, std::int32_t ref, std::uint32_t mask,
                                         bool writeColour = false);
// Resets the stencil to 0 over the pixel rectangle p0-p1 (nothing else is drawn), so that marks
// made earlier in the frame do not count there.
void ClearStencilRect(kiv::video::Painter& painter, const kiv::video::Material& base, Vec2 p0, Vec2 p1);
// Makes `material` draw only where the stencil equals `ref` (under `mask`), once: a material that
// tests the stencil already is left as it is.
void DrawOnlyOnStencil(kiv::video::Material& material, std::int32_t ref, std::uint32_t mask);
