#pragma once
// AspectRatioContainer: gives every child the same rectangle of a fixed aspect ratio, the largest
// that fits inside the margins, aligned by the horizontal and vertical alignment. The ratio is
// height over width in mode 1 (Vertical) and width over height in mode 0 (Horizontal). A child
// whose minimum exceeds that rectangle widens it for all children. A ratio of 0 makes its
// divisions give 0 (the other side then comes from the children's minimum).
#include <cstdint>

#include "WickLoader/Widgets/WidgetContainer.h"

class AspectRatioContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(AspectRatioContainer, "AspectRatioContainer", WidgetContainer)

 public:
  enum RatioMode : std::int32_t { Horizontal = 0, Vertical = 1 };
  enum Alignment : std::int32_t { Center = 0, TopOrLeft = 1, BottomOrRight = 2 };

  AspectRatioContainer() = default;

  // Each setter stores a changed value and marks the layout stale.
  void SetRatioMode(std::int32_t mode);
  void SetRatio(float ratio);
  void SetHorizontalAlignment(std::int32_t alignment);
  void SetVerticalAlignment(std::int32_t alignment);
  std::int32_t GetRatioMode() const { return ratioMode_; }
  float GetRatio() const { return ratio_; }
  std::int32_t GetHorizontalAlignment() const { return horizontalAlignment_; }
  std::int32_t GetVerticalAlignment() const { return verticalAlignment_; }

  // The width of a rectangle of the ratio for the height, at least the own minimum width.
  float GetWidthForHeight(float height) override;
  // The height of a rectangle of the ratio for the width, at least the own minimum height.
  float GetHeightForWidth(float width) override;
  std::shared_ptr<Widget> Clone() const override;
  void Layout() override;

 private:
  template <class T>
  void Store(T& field, T value);

  std::int32_t ratioMode_ = Vertical;
  float ratio_ = 1.0f;
  std::int32_t verticalAlignment_ = Center;
  std::int32_t horizontalAlignment_ = Center;
};
