#pragma once
// SensorWidget: an invisible widget that turns touches on its rectangle into events (pressed,
// moved, released, cancelled and, for check boxes, checked-changed). It draws nothing itself but
// raises an update event every frame and a render event with the painter, so the code that owns
// it animates and draws what it stands for. The button container handles its touches through one.
//
// Flags: captureCursor keeps a touch that leaves the rectangle, interceptCursor lets a touch that
// slides in from outside press the sensor, multiTouch makes its capture non-exclusive, isCheckBox
// turns each release into a flip of the checked flag.
//
// The sensor holds itself while it raises an event, so a listener may remove it from its tree.
#include <cstdint>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/Margins.h"
#include "WickLoader/Widgets/Widget.h"

class SensorWidget : public Widget {
  DECLARE_TYPE_IDENTITY(SensorWidget, "SensorWidget", Widget)

 public:
  using Event = WidgetEvent<std::shared_ptr<SensorWidget>>;
  enum State : std::uint32_t { Idle = 0, Pressed = 1, Disabled = 2 };

  SensorWidget();

  // The global rectangle, grown by touchGrow (see GrowTouchArea).
  virtual void GetTouchArea(Vec2& position, Vec2& size) const;

  void HandlePointerEvent(PointerEvent& event) override;
  // The state follows the enabled flag (a pressed sensor stays pressed until its touch ends), then
  // OnUpdate is raised.
  void Update(std::uint32_t ms) override;
  // Raises OnRender; draws nothing.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The base widget and the four flags; new events, positions and state 0, no touch growth.
  std::shared_ptr<Widget> Clone() const override;

  // A rectangle grown by factors of its size: a positive left factor moves the left edge out by
  // width x left, a positive right factor the right edge by width x right, top and bottom alike
  // with the height; factors of 0 or less change nothing.
  static void GrowTouchArea(const Margins& grow, Vec2& position, Vec2& size);

  std::uint32_t GetState() const { return state_; }
  std::uint32_t GetChecked() const { return checked_; }
  // Where the held touch went down and where it is now: global, and relative to the touch area.
  Vec2 GetPressLocal() const { return pressLocal_; }
  Vec2 GetTouchLocal() const { return touchLocal_; }

  const std::shared_ptr<WidgetEvent<std::int32_t>> OnUpdate = std::make_shared<WidgetEvent<std::int32_t>>();
  const std::shared_ptr<WidgetEvent<kiv::video::Painter&>> OnRender =
      std::make_shared<WidgetEvent<kiv::video::Painter&>>();
  const std::shared_ptr<Event> OnPressed = std::make_shared<Event>();
  const std::shared_ptr<Event> OnMoved = std::make_shared<Event>();
  const std::shared_ptr<Event> OnReleased = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCancelled = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCheckedChanged = std::make_shared<Event>();

  bool captureCursor = false;    // "CaptureCursor"
  bool interceptCursor = false;  // "InterceptCursor"
  bool multiTouch = false;       // "MultiTouch"
  bool isCheckBox = false;       // "IsCheckBox"
  // Touch area growth as factors of the size; only the four values are used.
  Margins touchGrow;

 private:
  // Captures the touch and raises OnPressed when the position lies in the area.
  void Press(PointerEvent& event, const std::shared_ptr<SensorWidget>& self, Vec2 at, Vec2 corner, Vec2 size);
  void Track(Vec2 at, Vec2 corner);

  Vec2 pressLocal_;
  Vec2 pressGlobal_;
  Vec2 touchLocal_;
  Vec2 touchGlobal_;
  std::uint32_t state_ = Idle;
  std::uint32_t checked_ = 0;
};
