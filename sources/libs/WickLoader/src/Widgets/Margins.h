#pragma once
// Inner margins of a container, in layout units or as fractions of the container's size.
#include <cstdint>

#include "WickLoader/Vec2.h"

enum class MarginsUnitType : std::int32_t { Millimeters = 0, Percents = 1 };

struct Margins {
  MarginsUnitType unitType = MarginsUnitType::Millimeters;
  float top = 0.0f;
  float bottom = 0.0f;
  float left = 0.0f;
  float right = 0.0f;

  bool operator==(const Margins&) const = default;

  // The margins in layout units for a container of the given size. Millimetres that do not fit
  // are scaled down pairwise to fill the size exactly; fractions whose pair sums above 1 are
  // divided by their sum, then multiplied by the size. Inline for the common case, no margins in
  // millimetres round a size that is not negative, which a frame asks for several times a widget:
  // nothing scales then, and the margins come out as they are.
  static Margins Resolve(const Margins& margins, Vec2 size) {
    if (margins.unitType == MarginsUnitType::Millimeters && margins.top == 0.0f && margins.bottom == 0.0f &&
        margins.left == 0.0f && margins.right == 0.0f && !(0.0f > size.x) && !(0.0f > size.y)) {
      return margins;
    }
    return ResolveScaled(margins, size);
  }
  // Resolve in full, whatever the margins and the size.
  static Margins ResolveScaled(const Margins& margins, Vec2 size);
  // The margins to add around a content size when computing a minimum. Millimetres are returned
  // as they are. Fractions stay fractions, scaled so that the margins make exactly the given share
  // of the total (total = content / (1 - pair sum)); the caller multiplies them by the content
  // size. A pair that leaves no room for content becomes 0.
  static Margins ForMinimum(const Margins& margins);
  // A content size with the margins of ForMinimum added around it: millimetres add their sums,
  // fractions the content times their sums.
  static Vec2 AroundMinimum(const Margins& margins, Vec2 content);
};
