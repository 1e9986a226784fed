#pragma once
// GridContainer: arranges its children in a grid of cells of one proportion, filled row by row
// (horizontal: the column count is the cells per row) or column by column (vertical: the count is
// the cells per column). The cell length along the filling axis divides the inner length among
// the count (minus the spacings between cells); the item ratio gives the other side. A child that
// cannot take the cell size widens (or heightens) its whole column (row), which moves the later
// ones. The grid grows as lines are added: its children-minimum follows its rows (horizontal) or
// columns (vertical); the other axis takes the container's size.
#include <cstdint>
#include <vector>

#include "WickLoader/Widgets/WidgetContainer.h"

class GridContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(GridContainer, "GridContainer", WidgetContainer)

 public:
  enum RatioMode : std::int32_t { Horizontal = 0, Vertical = 1 };

  GridContainer() = default;

  // Each setter stores a changed value and marks the layout stale.
  // Spacing between columns (x) and between rows (y); it takes the place of the one-value spacing.
  void SetCellSpacing(Vec2 spacing);
  void SetDirection(std::int32_t direction);
  void SetRatioMode(std::int32_t mode);
  // 0 counts as 1.
  void SetColumnCount(std::uint32_t count);
  // In ratio mode 1 cell height / width, in mode 0 width / height; a 0 makes the divisions give 0.
  void SetItemRatio(float ratio);
  Vec2 GetCellSpacing() const { return cellSpacing_; }
  std::int32_t GetDirection() const { return direction_; }
  std::int32_t GetRatioMode() const { return ratioMode_; }
  std::uint32_t GetColumnCount() const { return columnCount_; }
  float GetItemRatio() const { return itemRatio_; }

  // The cell size for an inner area.
  Vec2 CellSize(Vec2 available) const;
  // Column and row of child i.
  std::uint32_t ColumnOf(std::uint32_t i) const;
  std::uint32_t RowOf(std::uint32_t i) const;

  // A vertical grid: the sum of its column widths (children clamped to their limits) plus the
  // margins; a horizontal grid answers only the margins. GetHeightForWidth mirrors it.
  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;
  std::shared_ptr<Widget> Clone() const override;
  void Layout() override;

 private:
  // Column (vertical false) or row (true) count for the children.
  std::uint32_t LineCount(bool rows) const;
  // Σ (line + spacing) - spacing; 0 without lines.
  static float SumOfLines(const std::vector<float>& lines, float spacing);
  // The measure of GetWidthForHeight / GetHeightForWidth along the grid's growing axis.
  float MeasureLines(bool widths, Vec2 available);

  Vec2 cellSpacing_;
  std::int32_t direction_ = 0;
  std::int32_t ratioMode_ = Vertical;
  std::uint32_t columnCount_ = 3;
  float itemRatio_ = 1.0f;
};
