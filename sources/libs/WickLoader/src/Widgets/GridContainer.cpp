#include "WickLoader/Widgets/GridContainer.h"

#include <algorithm>

#include "WickLoader/Widgets/LayoutAxis.h"

void GridContainer::SetCellSpacing(Vec2 spacing) {
  if (NearlyEqualSize(spacing, cellSpacing_)) return;
  cellSpacing_ = spacing;
  SetLayoutDirty();
}

void GridContainer::SetDirection(std::int32_t direction) {
  if (direction == direction_) return;
  direction_ = direction;
  SetLayoutDirty();
}

void GridContainer::SetRatioMode(std::int32_t mode) {
  if (mode == ratioMode_) return;
  ratioMode_ = mode;
  SetLayoutDirty();
}

void GridContainer::SetColumnCount(std::uint32_t count) {
  count = std::max(count, 1u);
  if (count == columnCount_) return;
  columnCount_ = count;
  SetLayoutDirty();
}

void GridContainer::SetItemRatio(float ratio) {
  if (ratio == itemRatio_) return;
  itemRatio_ = ratio;
  SetLayoutDirty();
}

Vec2 GridContainer::CellSize(Vec2 available) const {
  const std::uint32_t k = std::max(columnCount_, 1u);
  const auto share = [k](float length, float spacing) {
    return k < 2 ? length : (length - static_cast<float>(k - 1) * spacing) / static_cast<float>(k);
  };
  if (IsVertical(direction_)) {
    const float h = share(available.y, cellSpacing_.y);
    return {ratioMode_ == Vertical ? DivideOrZero(h, itemRatio_) : h * itemRatio_, h};
  }
  const float w = share(available.x, cellSpacing_.x);
  return {w, ratioMode_ == Vertical ? w * itemRatio_ : DivideOrZero(w, itemRatio_)};
}

std::uint32_t GridContainer::ColumnOf(std::uint32_t i) const {
  const std::uint32_t k = std::max(columnCount_, 1u);
  return IsVertical(direction_) ? i / k : i % k;
}

std::uint32_t GridContainer::RowOf(std::uint32_t i) const {
  const std::uint32_t k = std::max(columnCount_, 1u);
  return IsVertical(direction_) ? i % k : i / k;
}

std::uint32_t GridContainer::LineCount(bool rows) const {
  const auto n = static_cast<std::uint32_t>(children_.size());
  const std::uint32_t k = std::max(columnCount_, 1u);
  // The filling axis holds at most k cells; the other has as many lines as it takes.
  const bool filling = rows == IsVertical(direction_);
  return filling ? std::min(k, n) : (n + k - 1) / k;
}

float GridContainer::SumOfLines(const std::vector<float>& lines, float spacing) {
  if (lines.empty()) return 0.0f;
  float sum = 0.0f;
  for (const float line : lines) sum += line + spacing;
  return sum - spacing;
}

void GridContainer::Layout() {
  layoutDirty_ = 0;
  const Margins resolved = Margins::Resolve(margins_, size_);
  const Vec2 cell = CellSize({size_.x - (resolved.left + resolved.right), size_.y - (resolved.top + resolved.bottom)});
  std::vector<float> columns(LineCount(false), 0.0f), rows(LineCount(true), 0.0f);
  const auto n = static_cast<std::uint32_t>(children_.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    Widget& child = *children_[i];
    child.SetSize(cell);
    const Vec2 s = child.GetSize();
    float& column = columns[ColumnOf(i)];
    float& row = rows[RowOf(i)];
    column = std::max(column, s.x);
    row = std::max(row, s.y);
  }
  const float w = SumOfLines(columns, cellSpacing_.x);
  const float h = SumOfLines(rows, cellSpacing_.y);
  Margins around = Margins::ForMinimum(margins_);
  if (around.unitType == MarginsUnitType::Percents) {
    around.top *= h;
    around.bottom *= h;
    around.left *= w;
    around.right *= w;
  }
  // The grid grows along the axis in which lines are added.
  SetChildrenMinSize(IsVertical(direction_) ? Vec2{w + around.left + around.right, 0.0f}
                                            : Vec2{0.0f, h + around.top + around.bottom});
  Vec2 cursor{around.left, around.top};
  std::uint32_t previousColumn = 0, previousRow = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    Widget& child = *children_[i];
    const std::uint32_t column = ColumnOf(i), row = RowOf(i);
    if (column != previousColumn) {
      cursor.x = column == 0 ? around.left : cursor.x + columns[previousColumn] + cellSpacing_.x;
    }
    if (row != previousRow) {
      cursor.y = row == 0 ? around.top : cursor.y + rows[previousRow] + cellSpacing_.y;
    }
    previousColumn = column;
    previousRow = row;
    const Vec2 box{columns[column], rows[row]};
    Vec2 s = child.GetSize();
    if (!NearlyEqualSize(s, box)) {
      child.SetSize(box);
      s = child.GetSize();
    }
    child.SetPosition(cursor + (box - s) * 0.5f);
  }
}

float GridContainer::MeasureLines(bool widths, Vec2 available) {
  const Vec2 cell = CellSize(available);
  std::vector<float> lines(LineCount(!widths), 0.0f);
  const auto n = static_cast<std::uint32_t>(children_.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    const Widget& child = *children_[i];
    const Vec2 lo = child.GetMinSize(), hi = child.GetMaxSize();
    const float length = widths ? std::min(std::max(cell.x, lo.x), hi.x) : std::min(std::max(cell.y, lo.y), hi.y);
    float& line = lines[widths ? ColumnOf(i) : RowOf(i)];
    line = std::max(line, length);
  }
  return SumOfLines(lines, widths ? cellSpacing_.x : cellSpacing_.y);
}

float GridContainer::GetWidthForHeight(float height) {
  float sum = 0.0f;
  if (IsVertical(direction_)) {
    const Margins r = Margins::Resolve(margins_, {0.0f, height});
    sum = MeasureLines(true, {-(r.left + r.right), height - (r.top + r.bottom)});
  }
  return AddMinimumMargins({sum, 0.0f}).x;
}

float GridContainer::GetHeightForWidth(float width) {
  float sum = 0.0f;
  if (!IsVertical(direction_)) {
    const Margins r = Margins::Resolve(margins_, {width, 0.0f});
    sum = MeasureLines(false, {width - (r.left + r.right), -(r.top + r.bottom)});
  }
  return AddMinimumMargins({0.0f, sum}).y;
}

std::shared_ptr<Widget> GridContainer::Clone() const {
  auto copy = std::make_shared<GridContainer>();
  copy->CopyFrom(*this);
  copy->cellSpacing_ = cellSpacing_;
  copy->direction_ = direction_;
  copy->ratioMode_ = ratioMode_;
  copy->columnCount_ = columnCount_;
  copy->itemRatio_ = itemRatio_;
  return copy;
}
