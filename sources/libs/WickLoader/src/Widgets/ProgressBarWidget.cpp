#include "WickLoader/Widgets/ProgressBarWidget.h"

#include <algorithm>
#include <limits>

void ProgressBarWidget::MoveTween(FloatTween& tween, bool animate, float v) {
  if (animate) {
    tween.SetTarget(v);
    return;
  }
  tween.from = tween.current = tween.target = v;
  tween.elapsed = 0;
  tween.running = false;
}

void ProgressBarWidget::SetValue(bool animate, float v) {
  MoveTween(value, animate, v);
  const auto self = std::static_pointer_cast<ProgressBarWidget>(weak_from_this().lock());
  OnValueChanged->Raise(self);
}

void ProgressBarWidget::Update(std::uint32_t ms) {
  value.Advance(static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())));
}
