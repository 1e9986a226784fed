#pragma once
// ButtonWidget: a label that reacts to touches. It keeps a background, an icon and a text style for
// each of four visual states (Default, Pressed, Toggled, Disabled), shows the visual of the state
// it is in (switched at each update), and raises OnPressed, OnClicked, OnCancelled and OnToggled
// from its touch handler.
//
// A touch that goes down inside the touch area (the rectangle grown by touchGrow) presses the
// button; sliding out of it cancels; lifting it clicks, at most once per video frame. With the
// Autopress policy a touch that slides in from outside presses it too. Its capture is exclusive
// unless multiTouch is set. The button holds itself while it raises an event, so a listener may
// close the screen it is on.
#include <array>
#include <cstdint>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/LabelWidget.h"

class ButtonWidget : public LabelWidget {
  DECLARE_TYPE_IDENTITY(ButtonWidget, "ButtonWidget", LabelWidget)

 public:
  using Event = WidgetEvent<std::shared_ptr<ButtonWidget>>;
  enum State : std::uint32_t { Default = 0, Pressed = 1, Toggled = 2, Disabled = 3 };
  static constexpr std::uint32_t kStateCount = 4;
  enum EventPolicy : std::uint32_t { Normal = 1, Autopress = 2 };

  explicit ButtonWidget(const kiv::String& text = kiv::String());

  // The visuals of a state (0..3; others are ignored); the current state's visual is applied to
  // the label at once. A state without its own visual shows Toggled's for Pressed, Pressed's for
  // Toggled, and else Default's.
  void SetStateBackground(std::uint32_t state, const SpriteDesc& background);
  void SetStateIcon(std::uint32_t state, const SpriteDesc& icon);
  void SetStateTextStyle(std::uint32_t state, const TextStyle& style);
  // A change raises OnToggled.
  virtual void SetToggled(bool toggled);
  virtual void SetToggleable(bool toggleable);
  virtual void GetTouchArea(Vec2& position, Vec2& size) const;

  void HandlePointerEvent(PointerEvent& event) override;
  // The label's update, then the visual of the state (disabled, pressed, toggled or default).
  void Update(std::uint32_t ms) override;
  // Advances every state's sprites, then draws as a label.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The label part and the per-state visuals and touch settings; new events, released, not
  // toggled, state Default.
  std::shared_ptr<Widget> Clone() const override;

  std::uint32_t GetState() const { return state_; }
  bool IsPressed() const { return pressed_; }
  bool IsToggled() const { return toggled_; }
  bool IsToggleable() const { return toggleable_; }
  const SpriteDesc& GetStateBackground(std::uint32_t state) const { return backgrounds_[state % kStateCount]; }

  const std::shared_ptr<Event> OnPressed = std::make_shared<Event>();
  const std::shared_ptr<Event> OnClicked = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCancelled = std::make_shared<Event>();
  const std::shared_ptr<Event> OnToggled = std::make_shared<Event>();

  // How far the touch area reaches beyond the button, as factors of its height (top, bottom) and
  // width (left, right); only the four values are used.
  Margins touchGrow;
  std::uint32_t eventPolicy = Normal;
  bool multiTouch = false;

 private:
  std::shared_ptr<ButtonWidget> Self();
  // Points the touch at this button (exclusively unless multiTouch).
  void Capture(PointerEvent& event);

  std::array<SpriteDesc, kStateCount> backgrounds_;
  std::array<SpriteDesc, kStateCount> icons_;
  std::array<TextStyle, kStateCount> textStyles_;
  std::uint32_t lastClickFrame_ = 0;
  std::uint32_t state_ = Default;
  bool pressed_ = false;
  bool toggled_ = false;
  bool toggleable_ = false;
};
