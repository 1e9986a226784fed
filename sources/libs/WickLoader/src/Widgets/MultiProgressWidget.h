#pragma once
// MultiProgressWidget: a bar with a background image and stacked fill images. Each fill's value is
// its end position as a fraction of the bar's length (left to right, or top to bottom when
// vertical); a fill covers the part from the previous drawn fill's end to its own, so the values
// are cumulative, and a fill that ends before the previous one draws nothing. The images are
// scaled into their parts, not cut.
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/FloatTween.h"

class MultiProgressWidget : public Widget {
  DECLARE_TYPE_IDENTITY(MultiProgressWidget, "MultiProgressWidget", Widget)

 public:
  static constexpr std::int32_t kValueMs = 1000;

  struct Fill {
    SpriteDesc sprite;
    FloatTween value{0.0f, kValueMs};
  };

  MultiProgressWidget() = default;

  virtual void SetVertical(bool vertical) { vertical_ = vertical; }
  virtual SpriteDesc GetBackground() const { return background_; }
  virtual void SetBackground(const SpriteDesc& description) { background_ = description; }
  // A copy of the fill's image; an empty description for an index past the fills.
  virtual SpriteDesc GetFill(std::uint32_t index) const;
  // Sets the fill's image (its value stays); the fills grow to reach the index.
  virtual void SetFill(std::uint32_t index, const SpriteDesc& description);
  // Eases the fill's end towards `value` over 1000 ms, or sets it at once; the fills grow to
  // reach the index.
  void SetFillValue(std::uint32_t index, bool animate, float value);
  float GetFillValue(std::uint32_t index) const;
  std::uint32_t GetFillCount() const { return static_cast<std::uint32_t>(fills_.size()); }
  bool IsVertical() const { return vertical_; }

  // Advances every fill.
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  std::shared_ptr<Widget> Clone() const override;

 private:
  Fill& FillAt(std::uint32_t index);

  bool vertical_ = false;
  SpriteDesc background_;
  std::vector<Fill> fills_;
};
