#pragma once
// SwitchWidget: an on/off switch built on the slider. The knob is dragged like a slider's; when
// the finger lifts, an off switch whose knob went past 0.75 turns on, an on switch whose knob went
// below 0.25 turns off, and otherwise the knob glides back. Every change raises OnSwitched and
// glides the knob to the end of its state over 250 ms (quadratic in and out).
//
// The off text rides right of the knob and the on text left of it, so the visible one slides in as
// the knob moves; everything is clipped to the switch's rectangle. IsEnabled answers the on state:
// an off switch still takes the touch that turns it on.
#include <array>
#include <cstdint>
#include <memory>

#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "text/TextRenderer.h"
#include "video/technique/Material.h"

class SwitchWidget : public SliderWidget {
  DECLARE_TYPE_IDENTITY(SwitchWidget, "SwitchWidget", SliderWidget)

 public:
  using Event = WidgetEvent<std::shared_ptr<SwitchWidget>>;
  enum Side : std::uint32_t { Off = 0, On = 1 };
  static constexpr std::uint32_t kGlideMs = 250;
  // Where a released knob turns an on switch off, and an off switch on.
  static constexpr float kTurnOff = 0.25f, kTurnOn = 0.75f;

  SwitchWidget() = default;

  // A change raises OnSwitched and glides the knob to 1 (on) or 0 (off).
  void SetOn(bool on);
  bool IsOn() const { return on_; }
  // Index 0 the off side's style, 1 the on side's.
  void SetTextStyle(std::uint32_t index, const TextStyle& style);
  // The side texts (index 0 off, right of the knob; 1 on, left of it).
  void SetText(std::uint32_t index, const kiv::String& text);
  const kiv::String& GetText(std::uint32_t index) const { return texts_[index & 1u]; }
  bool IsGliding() const { return animating_; }

  void HandlePointerEvent(PointerEvent& event) override;
  // The slider's value, then the glide.
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The on state.
  bool IsEnabled() const override { return on_; }
  std::shared_ptr<Widget> Clone() const override;

  const std::shared_ptr<Event> OnSwitched = std::make_shared<Event>();
  // Pixels between the knob and each side's text ("DisabledMargin", "EnabledMargin").
  std::array<float, 2> margins{0.0f, 0.0f};
  // The texts' material; while unset the GUI manager's text material draws them.
  kiv::video::Material textMaterial;

 private:
  void Glide(float from, float to);
  void DrawText(kiv::video::Painter& painter, std::uint32_t index);

  std::array<kiv::String, 2> texts_;
  bool on_ = false;
  bool animating_ = false;
  std::uint32_t elapsed_ = 0;
  std::uint32_t duration_ = kGlideMs;
  float from_ = 0.0f, to_ = 0.0f;
  std::array<TextStyle, 2> textStyles_;
  kiv::TextRenderer textContext_;
};
