/*
 * Keeps a growing list of fills, each an image with an eased end value, and draws them over the
 * background in index order. Setters create the fills they name, getters never do; Update eases
 * the values that Render then reads.
 */
#include "WickLoader/Widgets/MultiProgressWidget.h"

#include <algorithm>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ProgressBarWidget.h"

MultiProgressWidget::Fill& MultiProgressWidget::FillAt(std::uint32_t index) {
  if (index >= fills_.size()) fills_.resize(static_cast<std::size_t>(index) + 1);
  return fills_[index];
}

SpriteDesc MultiProgressWidget::GetFill(std::uint32_t index) const {
  return index < fills_.size() ? fills_[index].sprite : SpriteDesc();
}

void MultiProgressWidget::SetFill(std::uint32_t index, const SpriteDesc& description) {
  FillAt(index).sprite = description;
}

void MultiProgressWidget::SetFillValue(std::uint32_t index, bool animate, float v) {
  ProgressBarWidget::MoveTween(FillAt(index).value, animate, v);
}

float MultiProgressWidget::GetFillValue(std::uint32_t index) const {
  return index < fills_.size() ? fills_[index].value.current : 0.0f;
}

void MultiProgressWidget::Update(std::uint32_t ms) {
  // Capped before the cast so that a huge step cannot turn negative.
  const auto dt = static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max()));
  for (Fill& fill : fills_) fill.value.Advance(dt);
}

void MultiProgressWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const Vec2 p = GetGlobalPosition();
  if (background_.bank) gui->DrawSprite(painter, background_, p, size_);
  float c = 0.0f;
  for (Fill& fill : fills_) {
    const float d = fill.value.current;
    // With ends 0.3, 0.2 and 0.7 on a bar 100 long, the first covers 0 to 30, the second is
    // skipped and the third covers 30 to 70.
    if (d <= c) continue;
    if (fill.sprite.bank) {
      if (vertical_) {
        gui->DrawSprite(painter, fill.sprite, {p.x, p.y + c * size_.y}, {size_.x, (d - c) * size_.y});
      } else {
        gui->DrawSprite(painter, fill.sprite, {p.x + c * size_.x, p.y}, {(d - c) * size_.x, size_.y});
      }
    }
    // The end moves on even without an image, which leaves the background showing in that part.
    c = d;
  }
}

std::shared_ptr<Widget> MultiProgressWidget::Clone() const {
  auto copy = std::make_shared<MultiProgressWidget>();
  copy->CopyBase(*this);
  copy->vertical_ = vertical_;
  copy->background_ = background_;
  copy->fills_ = fills_;
  return copy;
}
