#pragma once
// HVContainer: the row (direction 0) or column (any other direction) of the GUI. It lays its
// children out one after the other with the box layout and answers the measure queries as a row
// or column: along the axis the children's lengths add up, across it the largest one counts,
// each child measured for its stretch share of the length given. GUI files create it as
// "HorizontalContainer" or "VerticalContainer"; the direction is fixed at creation.
#include <cstdint>

#include "WickLoader/Widgets/WidgetContainer.h"

class HVContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(HVContainer, "HVContainer", WidgetContainer)

 public:
  explicit HVContainer(std::int32_t direction = 0) : direction_(direction) {}

  std::int32_t GetDirection() const { return direction_; }

  // A row: the sum of the children's widths for the height. A column: the largest child width for
  // the child's stretch share of the height (equal shares when the factors sum to 0).
  float GetWidthForHeight(float height) override;
  // The mirror of GetWidthForHeight.
  float GetHeightForWidth(float width) override;
  std::shared_ptr<Widget> Clone() const override;
  // The box layout along the direction.
  void Layout() override;

 protected:
  // The sum of the children's measures (`width` true: widths for the length; else heights).
  float SumOfChildren(bool width, float length);
  // The largest child measure for each child's stretch share of the length.
  float LargestShare(bool width, float length);
  void CopyFrom(const HVContainer& other);

  std::int32_t direction_ = 0;
};
