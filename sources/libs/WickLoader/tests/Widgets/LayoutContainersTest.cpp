// The layout containers: rows and columns (HVContainer) and their measures, auto-size shares and
// undersize margins, aspect-ratio items, fixed sizes from the screen per mode, and grids (cells,
// positions, a child that widens its column, the minimum that grows with the lines). Every table
// includes the settings that divide by zero, which must leave finite results.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Probe.h"
#include "WickLoader/Widgets/AspectRatioContainer.h"
#include "WickLoader/Widgets/AutoSizeContainer.h"
#include "WickLoader/Widgets/FixedSizeContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "testkit/GuiFixture.h"

namespace {

using wick_test::Probe;

using LayoutTest = testkit::GuiFixture;

// The temporary string lives until the end of the full expression, so the pointer from c_str()
// stays valid for the whole Probe constructor call.
std::shared_ptr<Probe> Child(int i) { return std::make_shared<Probe>(("c" + std::to_string(i)).c_str()); }

// std::isfinite is false for NaN as well as for both infinities, so 0 / 0 and x / 0 are both
// caught. A plain comparison with an expected value covers one child; this check lets a test cover
// the others too.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Position first, then size, in the parent's coordinates, so a table can state a child's whole
// placement as {x, y, w, h}.
struct Rect {
  float x, y, w, h;
};

// The EXPECT macros do not stop the test, so one wrong placement reports all its differing sides
// together, labelled with the table row. The float comparison forgives rounding of a few units in
// the last place, not a real layout difference.
void ExpectRect(const Widget& w, Rect r, const char* what) {
  EXPECT_FLOAT_EQ(w.GetPosition().x, r.x) << what;
  EXPECT_FLOAT_EQ(w.GetPosition().y, r.y) << what;
  EXPECT_FLOAT_EQ(w.GetSize().x, r.w) << what;
  EXPECT_FLOAT_EQ(w.GetSize().y, r.h) << what;
}

// The expected values come from the two child formulas. At height 40 with factors 1:3 the column's
// shares are 10 and 30, giving widths 20 and 15, so 20 wins. At width 40 the row's shares give
// heights 10 + 10 = 20 and 3 x 30 = 90, so 90 wins. With both factors 0 the shares are 20 and 20:
// widths 40 and 10 for the column, heights 30 and 60 for the row.
TEST_F(LayoutTest, RowsAndColumnsMeasureBySumAlongAndLargestShareAcross) {
  // Two children: widths 2 x height and 0.5 x height, heights 10 + width and 3 x width.
  struct Row {
    const char* what;
    std::int32_t direction;
    float factors[2];
    bool widthForHeight;  // else height for width
    // The given side: a height when widthForHeight is true, otherwise a width.
    float length;
    float expected;
  } rows[] = {
      {"column: the largest width for each share (10 and 30 of 40)", 1, {1, 3}, true, 40, 20},
      {"column: heights add up", 1, {1, 3}, false, 10, 20 + 30},
      {"row: widths add up", 0, {1, 3}, true, 10, 20 + 5},
      {"row: the largest height for each share (10 and 30 of 40)", 0, {1, 3}, false, 40, 90},
      {"column, factors summing to 0: equal shares", 1, {0, 0}, true, 40, 40},
      {"row, factors summing to 0: equal shares", 0, {0, 0}, false, 40, 60},
      {"direction 2 counts as a column", 2, {1, 3}, true, 40, 20},
  };
  for (const Row& r : rows) {
    HVContainer box(r.direction);
    for (int i = 0; i < 2; ++i) {
      auto c = Child(i);
      // Child 0 is the larger one when a width is asked for and child 1 when a height is asked for
      // with these shares, so a measure that looks at one child alone cannot satisfy both kinds of
      // row.
      c->widthPerHeight = i == 0 ? 2.0f : 0.5f;
      c->natural.y = i == 0 ? 10.0f : 0.0f;
      c->heightPerWidth = i == 0 ? 1.0f : 3.0f;
      c->SetStretchFactor(r.factors[i]);
      box.AddChild(c);
    }
    const float got = r.widthForHeight ? box.GetWidthForHeight(r.length) : box.GetHeightForWidth(r.length);
    EXPECT_FLOAT_EQ(got, r.expected) << r.what;
  }
  // Without children there is no share to measure, and the result must be exactly 0, hence the
  // exact comparison.
  EXPECT_EQ(HVContainer(1).GetWidthForHeight(40), 0.0f);
}

// Two children with equal factors halve the 100 along the axis, so the second starts at 50.
// Direction 7 stands for values outside 0 and 1 and must act as a column, yet be reported
// unchanged by the clone.
TEST_F(LayoutTest, RowsAndColumnsLayOutAlongTheirDirectionAndCloneIt) {
  for (const std::int32_t direction : {0, 1, 7}) {
    auto box = std::make_shared<HVContainer>(direction);
    box->SetSize({100, 100});
    for (int i = 0; i < 2; ++i) box->AddChild(Child(i));
    // The clone is taken before any layout has run, so the positions checked on it below come from
    // its own UpdateLayout and not from places carried over from the source.
    const auto clone = std::static_pointer_cast<HVContainer>(box->Clone());
    EXPECT_EQ(clone->GetDirection(), direction);
    for (const auto& b : {box, clone}) {
      b->UpdateLayout(false);
      // Reading child 1 of the clone also requires that Clone brought the children along, not just
      // the direction.
      const Vec2 second = b->GetChildAt(1)->GetPosition();
      EXPECT_EQ(second, direction == 0 ? Vec2(50, 0) : Vec2(0, 50)) << "direction " << direction;
    }
  }
}

TEST_F(LayoutTest, AGrownMinimumInsideANestedRowReachesTheOuterRowInOneUpdate) {
  // outer row 100 wide: [inner row | spacer], equal factors; the inner row holds a and b. Growing
  // b's minimum to 70 makes the inner row's content 70 wide, more than its 50 share: in one update
  // from the top the outer row must hand the inner row 70 and the inner row must place a and b
  // inside those 70. The sharing stops within 0.1 of the room, hence the tolerance.
  auto outer = std::make_shared<HVContainer>(0);
  outer->SetSize({100, 20});
  auto inner = std::make_shared<HVContainer>(0);
  const auto a = Child(0), b = Child(1), spacer = Child(2);
  inner->AddChild(a);
  inner->AddChild(b);
  outer->AddChild(inner);
  outer->AddChild(spacer);
  // The first layout settles the equal split: 100 / 2 = 50 for the inner row, then 50 / 2 = 25 for
  // a and b. The change below is therefore made to a tree that has already been laid out.
  outer->UpdateLayout(false);
  ExpectRect(*inner, {0, 0, 50, 20}, "inner before");
  ExpectRect(*b, {25, 0, 25, 20}, "b before");

  // The change is made two levels below the widget that gets updated. The outer row learns of it
  // only if the new minimum travels up through the inner row before the outer row shares out its
  // 100.
  b->SetMinSize({70, 0});
  outer->UpdateLayout(false);
  constexpr float kTolerance = 0.1f;
  // The side held by a minimum is compared as a float equality, while the side that receives what
  // is left over gets the tolerance.
  EXPECT_FLOAT_EQ(inner->GetSize().x, 70.0f);
  EXPECT_FLOAT_EQ(spacer->GetPosition().x, 70.0f);
  EXPECT_NEAR(spacer->GetSize().x, 30.0f, kTolerance);
  EXPECT_FLOAT_EQ(b->GetSize().x, 70.0f);
  EXPECT_NEAR(a->GetSize().x, 0.0f, kTolerance);
  // b must begin where a ends. a may keep a remainder of up to the tolerance, so the comparison
  // uses its actual width instead of 0.
  EXPECT_FLOAT_EQ(b->GetPosition().x, a->GetSize().x);
  // Both flags must be down after the single update; a flag still up would mean that the new sizes
  // had left another layout pending.
  EXPECT_FALSE(outer->IsLayoutDirty());
  EXPECT_FALSE(inner->IsLayoutDirty());
}

// The box is 100 long along its axis. Natural lengths 30 and 20 leave 50, which is 0.5 of the
// length: AlignTopLeft puts it after the children, AlignBottomRight before them, and AlignCenter
// splits it into 0.25 and 0.25, so the first child starts at 25 and the second at 25 + 30 = 55.
// Distribute keeps no margin and scales the children to 60 and 40.
TEST_F(LayoutTest, AutoSizeSharesByNaturalLengthAndPutsTheRestInMargins) {
  struct Row {
    const char* what;
    std::int32_t direction;
    AutoSizeContainer::UndersizeMode mode;
    // Lengths along the axis: widths for a row, heights for a column.
    float natural[2];
    float start, end;  // margin fractions before and after the children along the axis
    // Each factor is the child's part of the summed natural length, 30 / 50 = 0.6 and 20 / 50 =
    // 0.4. A sum of 0 gives 0.5 each instead of a division by 0.
    float factors[2];
    // When the children need more than there is, they keep their natural lengths and run past the
    // box: 70 + 50 ends at 120 in a box of 100.
    float along[2], length[2];  // the children's places and lengths along the axis
  } rows[] = {
      {"AlignTopLeft: the rest after",
       0,
       AutoSizeContainer::AlignTopLeft,
       {30, 20},
       0,
       0.5f,
       {0.6f, 0.4f},
       {0, 30},
       {30, 20}},
      {"AlignCenter: half on each side",
       0,
       AutoSizeContainer::AlignCenter,
       {30, 20},
       0.25f,
       0.25f,
       {0.6f, 0.4f},
       {25, 55},
       {30, 20}},
      {"AlignBottomRight: the rest before",
       0,
       AutoSizeContainer::AlignBottomRight,
       {30, 20},
       0.5f,
       0,
       {0.6f, 0.4f},
       {50, 80},
       {30, 20}},
      {"Distribute: the children share it 3:2",
       0,
       AutoSizeContainer::Distribute,
       {30, 20},
       0,
       0,
       {0.6f, 0.4f},
       {0, 60},
       {60, 40}},
      {"vertical AlignTopLeft: the rest below",
       1,
       AutoSizeContainer::AlignTopLeft,
       {30, 20},
       0,
       0.5f,
       {0.6f, 0.4f},
       {0, 30},
       {30, 20}},
      {"children needing more than the length: no margins",
       0,
       AutoSizeContainer::AlignCenter,
       {70, 50},
       0,
       0,
       {70.0f / 120, 50.0f / 120},
       {0, 70},
       {70, 50}},
      {"natural lengths summing to 0, Distribute: equal shares",
       0,
       AutoSizeContainer::Distribute,
       {0, 0},
       0,
       0,
       {0.5f, 0.5f},
       {0, 50},
       {50, 50}},
      {"natural lengths summing to 0, AlignCenter: all margin",
       0,
       AutoSizeContainer::AlignCenter,
       {0, 0},
       0.5f,
       0.5f,
       {0.5f, 0.5f},
       {50, 50},
       {0, 0}},
  };
  for (const Row& r : rows) {
    const bool vertical = r.direction != 0;
    AutoSizeContainer box;
    box.SetDirection(r.direction);
    box.SetUndersizeMode(r.mode);
    // Margins given beforehand are replaced by the first layout.
    box.SetMargins({MarginsUnitType::Millimeters, 3, 3, 3, 3});
    // The cross side must not be 0, because without it the container leaves margins and factors
    // alone and the table would check nothing of the sharing.
    box.SetSize(vertical ? Vec2{20, 100} : Vec2{100, 20});
    std::vector<std::shared_ptr<Probe>> children;
    for (int i = 0; i < 2; ++i) {
      children.push_back(Child(i));
      (vertical ? children[i]->natural.y : children[i]->natural.x) = r.natural[i];
      box.AddChild(children[i]);
    }
    box.UpdateLayout(false);
    const Margins m = box.GetMargins();
    // The margins are given in millimetres above, so the changed unit shows that the layout wrote
    // them itself.
    EXPECT_EQ(m.unitType, MarginsUnitType::Percents) << r.what;
    EXPECT_FLOAT_EQ(vertical ? m.top : m.left, r.start) << r.what;
    EXPECT_FLOAT_EQ(vertical ? m.bottom : m.right, r.end) << r.what;
    // The margins across the axis must be gone as well; a leftover from the 3 mm given above would
    // make this sum 6.
    EXPECT_EQ(vertical ? m.left + m.right : m.top + m.bottom, 0.0f) << r.what;
    const float needed = r.natural[0] + r.natural[1];
    // The minimum along the axis is the plain sum of the natural lengths in all modes, even where
    // Distribute makes the children longer, and it stays 0 across the axis.
    EXPECT_EQ(box.GetChildrenMinSize(), vertical ? Vec2(0, needed) : Vec2(needed, 0)) << r.what;
    for (int i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(children[i]->GetStretchFactor(), r.factors[i]) << r.what;
      const Vec2 p = children[i]->GetPosition(), s = children[i]->GetSize();
      // Places and lengths are worked out from fractions such as 70 / 120 that a float cannot hold
      // exactly, so they are compared with an absolute tolerance.
      EXPECT_NEAR(vertical ? p.y : p.x, r.along[i], 1e-4) << r.what << " child " << i;
      EXPECT_NEAR(vertical ? s.y : s.x, r.length[i], 1e-4) << r.what << " child " << i;
    }
  }
}

// A box with height 0 has no cross size to measure its children by. The layout must then keep what
// the caller set: margins in their own unit, the child's factor of 5 and a children's minimum of
// 0, although the child has a natural width of 30.
TEST_F(LayoutTest, AutoSizeWithoutCrossSizeLeavesMarginsAndFactors) {
  AutoSizeContainer box;
  // Four different numbers, so that a sum tells which sides went into it. The order is top and
  // bottom, then left and right, as the 3 + 4 in the width measure below shows.
  const Margins given{MarginsUnitType::Millimeters, 1, 2, 3, 4};
  box.SetMargins(given);
  box.SetSize({100, 0});
  auto c = Child(0);
  c->natural.x = 30;
  c->SetStretchFactor(5);
  box.AddChild(c);
  box.UpdateLayout(false);
  EXPECT_EQ(box.GetMargins(), given);
  EXPECT_EQ(c->GetStretchFactor(), 5.0f);
  EXPECT_EQ(box.GetChildrenMinSize(), Vec2(0, 0));
  // Measures: a row sums its children's widths, a column uses the generic container measure.
  EXPECT_FLOAT_EQ(box.GetWidthForHeight(10), 30);
  box.SetDirection(1);
  c->natural.y = 8;
  // The height along the column is the child's 8 alone; the 1 and 2 of the top and bottom margins
  // are not added.
  EXPECT_FLOAT_EQ(box.GetHeightForWidth(10), 8);
  // Across the column the generic measure does add the side margins, unlike the row's width of 30
  // above.
  EXPECT_FLOAT_EQ(box.GetWidthForHeight(10), 30 + 3 + 4);
}

// In the Vertical mode the ratio is height to width, in the Horizontal mode width to height. The
// item is the largest such rectangle in the box: ratio 2 in 100 x 100 gives 100 x 50 in the
// Horizontal mode. Alignment 0 centres, 1 goes to the left and 2 to the right or bottom.
TEST_F(LayoutTest, AspectRatioItemsFitTheirRatioAndAlignment) {
  struct Row {
    const char* what;
    Vec2 size;
    std::int32_t mode;
    float ratio;
    std::int32_t horizontal, vertical;
    float margin;   // millimetres on every side
    // A minimum overrides the ratio on the side that is too small: the 50 x 50 item becomes 70 x
    // 50 and is centred again at (100 - 70) / 2 = 15.
    Vec2 childMin;  // of the first child
    Rect item;
  } rows[] = {
      {"mode 1, centred", {100, 50}, AspectRatioContainer::Vertical, 1, 0, 0, 0, {}, {25, 0, 50, 50}},
      {"mode 1, Right", {100, 50}, AspectRatioContainer::Vertical, 1, 2, 0, 0, {}, {50, 0, 50, 50}},
      {"mode 1, Left", {100, 50}, AspectRatioContainer::Vertical, 1, 1, 0, 0, {}, {0, 0, 50, 50}},
      {"mode 0, ratio 2, centred", {100, 100}, AspectRatioContainer::Horizontal, 2, 0, 0, 0, {}, {0, 25, 100, 50}},
      {"mode 0, ratio 2, Bottom", {100, 100}, AspectRatioContainer::Horizontal, 2, 0, 2, 0, {}, {0, 50, 100, 50}},
      {"a child's minimum widens the item",
       {100, 50},
       AspectRatioContainer::Vertical,
       1,
       0,
       0,
       0,
       {70, 10},
       {15, 0, 70, 50}},
      // The free length subtracts the larger of the item and the minimum with margins.
      {"margins of 10", {100, 50}, AspectRatioContainer::Vertical, 1, 0, 0, 10, {}, {45, 20, 30, 30}},
      {"ratio 0, mode 1: no height", {100, 50}, AspectRatioContainer::Vertical, 0, 0, 0, 0, {}, {0, 25, 100, 0}},
      {"ratio 0, mode 0: no width", {100, 50}, AspectRatioContainer::Horizontal, 0, 0, 0, 0, {}, {50, 0, 0, 50}},
  };
  for (const Row& r : rows) {
    AspectRatioContainer box;
    box.SetSize(r.size);
    box.SetRatioMode(r.mode);
    box.SetRatio(r.ratio);
    box.SetHorizontalAlignment(r.horizontal);
    box.SetVerticalAlignment(r.vertical);
    // Millimetres equal layout units in these tables. With margins of 10 the height left is 50 -
    // 20 = 30, so the item is 30 x 30. Its place is the margin plus half the free length: 10 +
    // (100 - 30) / 2 = 45 across and 10 + (50 - 30) / 2 = 20 down.
    box.SetMargins({MarginsUnitType::Millimeters, r.margin, r.margin, r.margin, r.margin});
    auto first = Child(0), second = Child(1);
    // Only the first child has the minimum, yet both are checked against the same rectangle: the
    // item is worked out once for the container, not for each child.
    first->contentMin = r.childMin;
    box.AddChild(first);
    box.AddChild(second);
    box.UpdateLayout(false);
    ExpectRect(*first, r.item, r.what);
    ExpectRect(*second, r.item, r.what);  // children overlap exactly
  }
}

// For a length of 10 and ratio 2, Vertical gives width 10 / 2 = 5 and height 10 x 2 = 20, and
// Horizontal gives the reverse. The minimum is applied after the ratio, so 5 and 20 both rise to
// 30, and a ratio of 0 falls back to the minimum, such as 4 and 6, or to 0.
TEST_F(LayoutTest, AspectRatioMeasuresKeepTheRatioAndTheMinimum) {
  struct Row {
    std::int32_t mode;
    float ratio;
    Vec2 minimum;
    float widthFor10, heightFor10;
  } rows[] = {
      {AspectRatioContainer::Vertical, 2, {}, 5, 20},        {AspectRatioContainer::Horizontal, 2, {}, 20, 5},
      {AspectRatioContainer::Vertical, 2, {30, 30}, 30, 30}, {AspectRatioContainer::Vertical, 0, {}, 0, 0},
      {AspectRatioContainer::Horizontal, 0, {4, 6}, 4, 6},
  };
  for (const Row& r : rows) {
    AspectRatioContainer box;
    box.SetRatioMode(r.mode);
    box.SetRatio(r.ratio);
    box.SetMinSize(r.minimum);
    EXPECT_FLOAT_EQ(box.GetWidthForHeight(10), r.widthFor10) << "mode " << r.mode << " ratio " << r.ratio;
    EXPECT_FLOAT_EQ(box.GetHeightForWidth(10), r.heightFor10) << "mode " << r.mode << " ratio " << r.ratio;
  }
}

// The fixed width is the screen width times the factor, 100 x 0.5 = 50. Fixed uses it as both
// bounds, Min as the lower bound with no upper limit, and Max as the upper bound while the child's
// own minimum of 5 remains the lower one.
TEST_F(LayoutTest, FixedSizeActsByModeAsExactSizeLowerOrUpperBound) {
  gui_.screenSize = {100, 100};
  constexpr float kFree = Widget::kMaxExtent;
  struct Row {
    const char* what;
    std::uint32_t mode;
    float offered;
    float childMin;
    // The box's final width, its maximum width, and the minimum width it reports for its content.
    float width, maximum, childrenMin;
  } rows[] = {
      {"Fixed, offered more", FixedSizeContainer::Fixed, 80, 5, 50, 50, 50},
      {"Fixed, offered less", FixedSizeContainer::Fixed, 30, 5, 50, 50, 50},
      {"Min, offered more: grows", FixedSizeContainer::Min, 80, 5, 80, kFree, 50},
      {"Min, offered less", FixedSizeContainer::Min, 30, 5, 50, kFree, 50},
      {"Max, offered more", FixedSizeContainer::Max, 80, 5, 50, 50, 5},
      {"Max, offered less: the content decides", FixedSizeContainer::Max, 30, 5, 30, 50, 5},
  };
  for (const Row& r : rows) {
    auto box = std::make_shared<FixedSizeContainer>();
    box->SetFixedWidthEnabled(true);
    box->SetWidthFactor(0.5f);
    box->SetWidthMode(r.mode);
    auto c = Child(0);
    c->contentMin = {r.childMin, r.childMin};
    box->AddChild(c);
    // As a parent would: offer a size, lay out, offer it again.
    for (int pass = 0; pass < 2; ++pass) {
      // The second round repeats the offer after a layout has already run, so the values checked
      // below are the settled ones and must not drift when a parent lays out again.
      box->SetSize({r.offered, 40});
      box->UpdateLayout(false);
    }
    EXPECT_FLOAT_EQ(box->GetSize().x, r.width) << r.what;
    EXPECT_FLOAT_EQ(box->GetMaxSize().x, r.maximum) << r.what;
    EXPECT_FLOAT_EQ(box->GetChildrenMinSize().x, r.childrenMin) << r.what;
    // The child gets the fixed width and not the box's. In Min mode with 80 offered the box grows
    // to 80 but the child stays at 50; in Max mode with 30 offered the child shrinks to 30 along
    // with the box.
    EXPECT_FLOAT_EQ(c->GetSize().x, std::min(r.width, 50.0f)) << r.what;
  }
}

// The height is 100 x 0.2 = 20 and the width follows as 20 x 2 = 40, whatever size is offered.
// Only the centring depends on the offer: 100 x 80 places the rectangle at (30, 30), 60 x 50 at
// (10, 15).
TEST_F(LayoutTest, FixedHeightWithAspectRatioGivesEveryChildOneCentredRectangle) {
  gui_.screenSize = {100, 100};
  for (const Vec2 offered : {Vec2{100, 80}, Vec2{60, 50}}) {
    FixedSizeContainer box;
    box.SetFixedHeightEnabled(true);
    box.SetHeightFactor(0.2f);
    box.SetAspectRatioEnabled(true);
    box.SetAspectRatio(2);
    // Only the height was enabled, but the aspect ratio derives a width from it, so the width
    // counts as fixed too.
    EXPECT_TRUE(box.IsWidthFixed());
    // Three children show that the rectangle is not divided among them: all get the same 40 x 20
    // at the same place.
    std::vector<std::shared_ptr<Probe>> children{Child(0), Child(1), Child(2)};
    for (const auto& c : children) box.AddChild(c);
    box.SetSize(offered);
    box.UpdateLayout(false);
    for (const auto& c : children) {
      ExpectRect(*c, {(offered.x - 40) / 2, (offered.y - 20) / 2, 40, 20}, "screen height x 0.2, width x 2");
    }
  }
}

// The fixed width is again 100 x 0.5 = 50. Max returns the smaller of content and fixed width, so
// 20 stays 20 and 70 becomes 50.
TEST_F(LayoutTest, FixedSizeMeasuresTakeTheFixedWidthOrTheContent) {
  gui_.screenSize = {100, 100};
  struct Row {
    const char* what;
    bool fixed;
    std::uint32_t mode;
    float childWidth;
    float expected;
  } rows[] = {
      {"not fixed: the content's measure", false, FixedSizeContainer::Min, 30, 30},
      {"Fixed: the fixed width", true, FixedSizeContainer::Fixed, 30, 50},
      {"Max: the content when narrower", true, FixedSizeContainer::Max, 20, 20},
      {"Max: the fixed width when the content is wider", true, FixedSizeContainer::Max, 70, 50},
  };
  for (const Row& r : rows) {
    FixedSizeContainer box;
    box.SetFixedWidthEnabled(r.fixed);
    // The factor is set in the row that is not fixed as well, so that row shows that the enabled
    // flag decides, not the presence of a factor or a mode.
    box.SetWidthFactor(0.5f);
    box.SetWidthMode(r.mode);
    auto c = Child(0);
    c->natural.x = r.childWidth;
    box.AddChild(c);
    EXPECT_FLOAT_EQ(box.GetWidthForHeight(10), r.expected) << r.what;
  }
}

// Direction 0 fills rows, so column = index % count and row = index / count; direction 1 swaps the
// two. Child 6 with 3 per row lands in column 0, row 2, at y = 2 x 30 = 60.
TEST_F(LayoutTest, GridPlacesChildrenInCellsFilledAlongItsDirection) {
  struct Row {
    const char* what;
    std::int32_t direction;
    // Cells per line along the filling direction: columns in a row for direction 0, rows in a
    // column for direction 1.
    std::uint32_t count;
    int children;
    Vec2 size;
    // Spacing is taken off before the cells are divided: (100 - 2 x 5) / 3 = 30. Child 4 in column
    // 1, row 1 then starts at 30 + 5 = 35 and 30 + 2 = 32.
    Vec2 spacing;
    std::int32_t ratioMode;
    // Mode 0 takes it as width to height and mode 1 as height to width, so a cell 40 wide with
    // ratio 0.5 in mode 1 is 20 high.
    float ratio;
    // Index of the child whose cell is compared in full; it must be less than children.
    int probe;
    std::uint32_t column, row;
    Rect cell;
  } rows[] = {
      {"horizontal, 3 per row, 7 children: child 6 starts row 2",
       0,
       3,
       7,
       {90, 200},
       {},
       1,
       1,
       6,
       0,
       2,
       {0, 60, 30, 30}},
      {"vertical, 2 per column, 5 children: child 3 in column 1, row 1",
       1,
       2,
       5,
       {200, 60},
       {},
       1,
       1,
       3,
       1,
       1,
       {30, 30, 30, 30}},
      {"spacing between columns and rows", 0, 3, 6, {100, 200}, {5, 2}, 1, 1, 4, 1, 1, {35, 32, 30, 30}},
      {"ratio mode 0: height = width / ratio", 0, 3, 6, {90, 200}, {}, 0, 2, 4, 1, 1, {30, 15, 30, 15}},
      {"count 0 counts as 1", 0, 0, 3, {40, 200}, {}, 1, 0.5f, 2, 0, 2, {0, 40, 40, 20}},
      {"ratio 0, mode 0: cells without height", 0, 3, 4, {90, 200}, {}, 0, 0, 3, 0, 1, {0, 0, 30, 0}},
      {"ratio 0, vertical mode 1: cells without width", 1, 2, 4, {90, 60}, {}, 1, 0, 3, 1, 1, {0, 30, 0, 30}},
  };
  for (const Row& r : rows) {
    GridContainer grid;
    grid.SetDirection(r.direction);
    grid.SetColumnCount(r.count);
    grid.SetCellSpacing(r.spacing);
    grid.SetRatioMode(r.ratioMode);
    grid.SetItemRatio(r.ratio);
    grid.SetSize(r.size);
    std::vector<std::shared_ptr<Probe>> children;
    for (int i = 0; i < r.children; ++i) {
      children.push_back(Child(i));
      grid.AddChild(children.back());
    }
    grid.UpdateLayout(false);
    EXPECT_EQ(grid.ColumnOf(static_cast<std::uint32_t>(r.probe)), r.column) << r.what;
    EXPECT_EQ(grid.RowOf(static_cast<std::uint32_t>(r.probe)), r.row) << r.what;
    ExpectRect(*children[static_cast<std::size_t>(r.probe)], r.cell, r.what);
    // The exact check covers one child, so this one looks for a division by 0 in the cells of all
    // the others.
    for (const auto& c : children) EXPECT_TRUE(Finite(c->GetPosition()) && Finite(c->GetSize())) << r.what;
  }
}

TEST_F(LayoutTest, AChildThatCannotShrinkWidensItsWholeColumn) {
  GridContainer grid;
  // The grid keeps its defaults here, which give 3 square cells per row: 90 / 3 = 30.
  grid.SetSize({90, 200});
  std::vector<std::shared_ptr<Probe>> children;
  for (int i = 0; i < 6; ++i) {
    children.push_back(Child(i));
    grid.AddChild(children.back());
  }
  // Child 1 needs 40 where its cell offers 30. The other columns give nothing up: column 2 still
  // is 30 wide, starts at 30 + 40 = 70 and ends at 100, beyond the grid's width of 90. The rows
  // stay 30 high, so the widened cells are no longer square.
  children[1]->contentMin = {40, 0};
  grid.UpdateLayout(false);
  // Column 1 is 40 wide in both rows; column 2 moves right.
  ExpectRect(*children[1], {30, 0, 40, 30}, "the wide child");
  ExpectRect(*children[4], {30, 30, 40, 30}, "its column below it");
  ExpectRect(*children[2], {70, 0, 30, 30}, "the next column");
  ExpectRect(*children[5], {70, 30, 30, 30}, "the next column below");
}

// The lines grow across the filling direction, so the minimum grows there too and stays 0 along
// it, where the cells adapt to the size given.
TEST_F(LayoutTest, GridMinimumAndMeasuresFollowTheLinesItAdds) {
  for (const std::int32_t direction : {0, 1}) {
    GridContainer grid;
    grid.SetDirection(direction);
    grid.SetColumnCount(2);
    // Top and bottom take 5 each, left and right 1 and 3. The two sums, 10 and 4, differ, so a
    // margin added to the wrong axis shows up.
    grid.SetMargins({MarginsUnitType::Millimeters, 5, 5, 1, 3});
    grid.SetSize(direction == 0 ? Vec2{64, 100} : Vec2{100, 70});  // inner 60 along the filling axis
    for (int i = 0; i < 5; ++i) grid.AddChild(Child(i));
    grid.UpdateLayout(false);
    // 5 children, 2 per line: 3 lines of 30.
    if (direction == 0) {
      // Five children at 2 per line need a third, partly filled line, which counts in full: 3 x 30
      // = 90, plus 5 + 5 for the margins.
      EXPECT_EQ(grid.GetChildrenMinSize(), Vec2(0, 90 + 10));
      EXPECT_FLOAT_EQ(grid.GetHeightForWidth(64), 90 + 10);
      EXPECT_FLOAT_EQ(grid.GetWidthForHeight(64), 4);  // only the margins
    } else {
      EXPECT_EQ(grid.GetChildrenMinSize(), Vec2(90 + 4, 0));
      EXPECT_FLOAT_EQ(grid.GetWidthForHeight(70), 90 + 4);
      // Along the filling direction the measure has no cell length to add and returns just the top
      // and bottom margins.
      EXPECT_FLOAT_EQ(grid.GetHeightForWidth(70), 10);
    }
  }
}

TEST_F(LayoutTest, ClonesKeepTheirSettings) {
  gui_.screenSize = {100, 100};
  AutoSizeContainer autoSize;
  autoSize.SetDirection(1);
  autoSize.SetUndersizeMode(AutoSizeContainer::Distribute);
  // static_pointer_cast makes no run-time check, so the reads below depend on Clone creating the
  // same container type as its source.
  const auto a = std::static_pointer_cast<AutoSizeContainer>(autoSize.Clone());
  EXPECT_EQ(a->GetDirection(), 1);
  EXPECT_EQ(a->GetUndersizeMode(), AutoSizeContainer::Distribute);

  AspectRatioContainer aspect;
  aspect.SetRatioMode(AspectRatioContainer::Horizontal);
  aspect.SetRatio(3);
  aspect.SetHorizontalAlignment(2);
  aspect.SetVerticalAlignment(1);
  const auto b = std::static_pointer_cast<AspectRatioContainer>(aspect.Clone());
  EXPECT_EQ(b->GetRatioMode(), AspectRatioContainer::Horizontal);
  EXPECT_EQ(b->GetRatio(), 3.0f);
  EXPECT_EQ(b->GetHorizontalAlignment(), 2);
  EXPECT_EQ(b->GetVerticalAlignment(), 1);

  FixedSizeContainer fixed;
  fixed.SetFixedHeightEnabled(true);
  fixed.SetHeightFactor(0.3f);
  fixed.SetAspectRatioEnabled(true);
  fixed.SetAspectRatio(2);
  fixed.SetHeightMode(FixedSizeContainer::Max);
  const auto c = std::static_pointer_cast<FixedSizeContainer>(fixed.Clone());
  // One number covers several settings: 100 x 0.3 = 30 for the height, times ratio 2 is 60. Losing
  // the height factor, the enabled flags or the ratio in the clone would change it.
  EXPECT_FLOAT_EQ(c->FixedWidth(0), 60);
  EXPECT_EQ(c->GetHeightMode(), FixedSizeContainer::Max);

  GridContainer grid;
  // The values differ from what a new grid uses, so a clone that merely kept its defaults would
  // fail the checks.
  grid.SetCellSpacing({1, 2});
  grid.SetDirection(1);
  grid.SetColumnCount(4);
  grid.SetItemRatio(0.5f);
  const auto d = std::static_pointer_cast<GridContainer>(grid.Clone());
  EXPECT_EQ(d->GetCellSpacing(), Vec2(1, 2));
  EXPECT_EQ(d->GetDirection(), 1);
  EXPECT_EQ(d->GetColumnCount(), 4u);
  EXPECT_EQ(d->GetItemRatio(), 0.5f);
}

}  // namespace
