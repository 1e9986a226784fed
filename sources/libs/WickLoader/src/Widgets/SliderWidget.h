#pragma once
// SliderWidget: a straight slider. A track image, a knob that slides along it by a value in
// [0, 1] (0 at the left or top end, 1 at the right or bottom end) and an optional fill from the
// track's start to the knob. Dragging the knob or touching the track sets the value at once; code
// sets it at once or eased over a duration. With a knob aspect ratio of 0 the knob has no length:
// the slider is a plain progress bar that touches cannot drag ("Progress" in GUI files).
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/FloatTween.h"

class SliderWidget : public Widget {
  DECLARE_TYPE_IDENTITY(SliderWidget, "SliderWidget", Widget)

 public:
  using Event = WidgetEvent<std::shared_ptr<SliderWidget>>;
  static constexpr std::int32_t kValueMs = 1000;
  // The flat track drawn without a track image, pressed and not.
  static constexpr std::uint32_t kPressedTrackColour = 0xFF00FF00u, kTrackColour = 0xFF00AA00u;

  SliderWidget() = default;

  // 0 horizontal, any other value vertical. The knob size follows at once.
  virtual void SetDirection(std::int32_t direction);
  virtual SpriteDesc GetPressedBackground() const { return pressedBackground_; }
  virtual void SetPressedBackground(const SpriteDesc& d) { pressedBackground_ = d; }
  virtual SpriteDesc GetPressedKnob() const { return pressedKnob_; }
  virtual void SetPressedKnob(const SpriteDesc& d) { pressedKnob_ = d; }
  virtual SpriteDesc GetNormalBackground() const { return normalBackground_; }
  virtual void SetNormalBackground(const SpriteDesc& d) { normalBackground_ = d; }
  virtual SpriteDesc GetNormalKnob() const { return normalKnob_; }
  virtual void SetNormalKnob(const SpriteDesc& d) { normalKnob_ = d; }
  virtual SpriteDesc GetFillBackground() const { return fillBackground_; }
  virtual void SetFillBackground(const SpriteDesc& d) { fillBackground_ = d; }

  // Clamps to [0, 1]; the value already set raises nothing. Duration 0 sets it at once, otherwise
  // the knob eases there. Raises OnValueChanged.
  void SetValue(std::uint32_t ms, float value);
  // The value shown now, and the value set.
  float GetValue() const { return value_.current; }
  float GetTargetValue() const { return value_.target; }
  // Knob length along the track / knob thickness; a change recomputes the knob size.
  void SetKnobAspectRatio(float ratio);
  float GetKnobAspectRatio() const { return knobAspectRatio_; }
  std::int32_t GetDirection() const { return direction_; }
  Vec2 GetKnobSize() const { return knobSize_; }
  // The knob's top-left corner, global.
  Vec2 GetKnobPosition() const;
  bool IsPressed() const { return pressed_; }

  // The base's, then the knob size.
  void SetSize(Vec2 size) override;
  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  std::shared_ptr<Widget> Clone() const override;

  const std::shared_ptr<Event> OnValueChanged = std::make_shared<Event>();
  const std::shared_ptr<Event> OnPressed = std::make_shared<Event>();
  const std::shared_ptr<Event> OnReleased = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCancelled = std::make_shared<Event>();

 protected:
  std::shared_ptr<SliderWidget> Self();
  void UpdateKnobSize();
  // Copies what a clone keeps (see Clone) into `copy`.
  void CopySlider(SliderWidget& copy) const;
  float TrackLength() const;
  float KnobLength() const;

  bool pressed_ = false;
  float knobAspectRatio_ = 1.0f;
  Vec2 knobSize_;
  std::int32_t direction_ = 0;
  Vec2 grabOffset_;
  SpriteDesc normalKnob_;
  SpriteDesc normalBackground_;
  SpriteDesc pressedKnob_;
  SpriteDesc pressedBackground_;
  SpriteDesc fillBackground_;
  FloatTween value_{0.0f, kValueMs};
};
