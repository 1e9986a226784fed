#pragma once
// ProgressBarWidget: the base of the widgets that show one value. The value moves to each new
// target along a quadratic ease-out over 1000 ms (or jumps there), and OnValueChanged is raised on
// every SetValue, also when nothing changed. Values are not clamped.
#include <cstdint>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/FloatTween.h"

class ProgressBarWidget : public Widget {
  DECLARE_TYPE_IDENTITY(ProgressBarWidget, "ProgressBarWidget", Widget)

 public:
  using Event = WidgetEvent<std::shared_ptr<ProgressBarWidget>>;
  static constexpr std::int32_t kValueMs = 1000;

  // Eased towards `value` (a target already set changes nothing), or set at once.
  void SetValue(bool animate, float value);
  // The value shown now.
  float GetValue() const { return value.current; }
  // A value tween eased towards v (SetTarget), or stopped at v.
  static void MoveTween(FloatTween& tween, bool animate, float v);

  // Advances the value.
  void Update(std::uint32_t ms) override;

  // Shared with clones of a circular bar (see CircularProgressBarWidget::Clone).
  std::shared_ptr<Event> OnValueChanged = std::make_shared<Event>();
  FloatTween value{0.0f, kValueMs};

 protected:
  ProgressBarWidget() = default;
};
