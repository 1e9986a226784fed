/*
 * Turns margins into layout units for a known container size, or into shares of the content when
 * only a minimum content size is known. Both paths first cut fraction pairs that sum above 1, each
 * axis on its own.
 */
#include "WickLoader/Widgets/Margins.h"

#include <algorithm>
#include <cmath>

#include "core/FloatCompare.h"

namespace {

// Divides a pair of fractions by their sum when it exceeds 1.
void NormalisePair(float& a, float& b) {
  const float sum = a + b;
  if (sum > 1.0f) {
    a /= sum;
    b /= sum;
  }
}

// a / (1 - h) and b / (1 - h) for the pair's sum h; 0 when 1 - h is nearly zero.
void ShareOfTotal(float& a, float& b) {
  // Fractions 0.1 and 0.1 leave room 0.8 and become 0.125 each: content of 80 gets 10 on either
  // side, a tenth of the total 100.
  const float room = 1.0f - (a + b);
  if (std::fabs(room) <= std::max(std::fabs(room), 1.0f) * kiv::kFloatEpsilon) {
    a = b = 0.0f;
    return;
  }
  a /= room;
  b /= room;
}

}  // namespace

Margins Margins::ResolveScaled(const Margins& margins, Vec2 size) {
  Margins r = margins;
  // The result is in layout units on both paths; the branch below tests the untouched argument.
  r.unitType = MarginsUnitType::Millimeters;
  if (margins.unitType == MarginsUnitType::Percents) {
    NormalisePair(r.left, r.right);
    NormalisePair(r.top, r.bottom);
    r.left *= size.x;
    r.right *= size.x;
    r.top *= size.y;
    r.bottom *= size.y;
    return r;
  }
  const float horizontal = r.left + r.right;
  if (horizontal > size.x) {
    // Margins 30 and 10 in a width of 20 give k = 0.5, so 15 and 5.
    const float k = size.x / horizontal;
    r.left *= k;
    r.right *= k;
  }
  const float vertical = r.top + r.bottom;
  if (vertical > size.y) {
    const float k = size.y / vertical;
    r.top *= k;
    r.bottom *= k;
  }
  return r;
}

Margins Margins::ForMinimum(const Margins& margins) {
  Margins m = margins;
  if (margins.unitType != MarginsUnitType::Percents) return m;
  NormalisePair(m.left, m.right);
  NormalisePair(m.top, m.bottom);
  ShareOfTotal(m.left, m.right);
  ShareOfTotal(m.top, m.bottom);
  return m;
}

Vec2 Margins::AroundMinimum(const Margins& margins, Vec2 c) {
  const Margins k = ForMinimum(margins);
  const bool percents = k.unitType == MarginsUnitType::Percents;
  return {c.x + (k.left + k.right) * (percents ? c.x : 1.0f), c.y + (k.top + k.bottom) * (percents ? c.y : 1.0f)};
}
