#pragma once
// CircularSliderWidget: a dial. A touch sets the value by its angle around the centre: clockwise
// from 0 just right of 12 o'clock through 0.25 at 3, 0.5 at 6 and 0.75 at 9 to 1 at 12; a drag
// does not jump across 12 o'clock but stops at the end it came from. It draws a background, a fill
// image shown only in the sector from 12 o'clock clockwise to the value (marked in the stencil,
// which is reset under the dial first), and a knob bar from the centre towards the value. Touches
// within 2 units of the centre leave the value alone. Disabled, it serves as a circular gauge.
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/FloatTween.h"

class CircularSliderWidget : public Widget {
  DECLARE_TYPE_IDENTITY(CircularSliderWidget, "CircularSliderWidget", Widget)

 public:
  using Event = WidgetEvent<std::shared_ptr<CircularSliderWidget>>;
  static constexpr std::int32_t kValueMs = 1000;
  // Touches nearer the centre than this leave the value alone.
  static constexpr float kDeadRadius = 2.0f;
  // Values and knob factors at or below this draw no sector and no knob.
  static constexpr float kMinDrawn = 0.001f;

  CircularSliderWidget() = default;

  virtual SpriteDesc GetNormalBackground() const { return normalBackground_; }
  virtual void SetNormalBackground(const SpriteDesc& d) { normalBackground_ = d; }
  virtual SpriteDesc GetFillBackground() const { return fillBackground_; }
  virtual void SetFillBackground(const SpriteDesc& d) { fillBackground_ = d; }
  virtual SpriteDesc GetKnobBackground() const { return knobBackground_; }
  virtual void SetKnobBackground(const SpriteDesc& d) { knobBackground_ = d; }

  // At once (not clamped); the value already set raises nothing, another raises OnValueChanged.
  void SetValue(float value);
  float GetValue() const { return value_.current; }
  // The value a touch at the global point p would give (the value set for points near the centre).
  float ValueAt(Vec2 p) const;
  bool IsPressed() const { return pressed_; }

  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  std::shared_ptr<Widget> Clone() const override;

  const std::shared_ptr<Event> OnValueChanged = std::make_shared<Event>();
  const std::shared_ptr<Event> OnPressed = std::make_shared<Event>();
  const std::shared_ptr<Event> OnReleased = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCancelled = std::make_shared<Event>();

  // Knob width as a share of the radius ("KnobFactor", a percentage in GUI files).
  float knobFactor = 0.1f;

 private:
  void RenderKnob(kiv::video::Painter& painter, Vec2 centre, float radius, float v);

  SpriteDesc normalBackground_;
  SpriteDesc fillBackground_;
  SpriteDesc knobBackground_;
  bool pressed_ = false;
  FloatTween value_{0.0f, kValueMs};
};
