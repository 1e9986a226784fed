// The widget base: defaults, the size-limit setters and their clamping, stretch factors, renaming
// among siblings, hit and on-screen tests, render layers and cloning.
#include <gtest/gtest.h>

#include <memory>

#include "Probe.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"

namespace {

using wick_test::Probe;

using WidgetTest = testkit::GuiFixture;

void ExpectSize(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

TEST_F(WidgetTest, NewWidgetDefaults) {
  Probe w;
  EXPECT_EQ(w.GetStretchFactor(), 2.0f);
  ExpectSize(w.GetMaxSize(), {3.4028235e38f, 3.4028235e38f}, "max");
  ExpectSize(w.GetMinSize(), {0, 0}, "min");
  EXPECT_TRUE(w.IsVisible());
  EXPECT_TRUE(w.IsEnabled());
  EXPECT_EQ(w.GetRenderLayer(), 0u);
  EXPECT_EQ(w.GetParent(), nullptr);
  EXPECT_STREQ(w.GetTypeName(), "Widget");
}

// Each row starts from a fresh widget with the given limits and size, then makes one call.
TEST_F(WidgetTest, SizeSettersClampToTheLimits) {
  enum Call { kSize, kMin, kMax, kFixed };
  struct Row {
    const char* what;
    Vec2 min, max, size;
    Call call;
    Vec2 arg;
    Vec2 wantSize, wantMin, wantMax;
  } rows[] = {
      {"size below the minimum stores the minimum",
       {5, 5},
       {50, 50},
       {10, 10},
       kSize,
       {1, 20},
       {5, 20},
       {5, 5},
       {50, 50}},
      {"size above the maximum stores the maximum", {0, 0}, {8, 20}, {1, 1}, kSize, {30, 30}, {8, 20}, {0, 0}, {8, 20}},
      {"minimum beyond the maximum is cut to it and re-clamps the size",
       {0, 0},
       {8, 20},
       {5, 5},
       kMin,
       {10, 10},
       {8, 10},
       {8, 10},
       {8, 20}},
      {"maximum below the minimum is raised to it", {6, 2}, {50, 50}, {10, 10}, kMax, {3, 3}, {6, 3}, {6, 2}, {6, 3}},
      {"maximum below the size shrinks the size", {0, 0}, {50, 50}, {10, 10}, kMax, {4, 40}, {4, 10}, {0, 0}, {4, 40}},
      {"fixed size sets both limits and the size", {0, 0}, {50, 50}, {10, 10}, kFixed, {7, 9}, {7, 9}, {7, 9}, {7, 9}},
      {"fixed size is clamped like a size", {2, 2}, {5, 5}, {3, 3}, kFixed, {9, 1}, {5, 2}, {5, 2}, {5, 2}},
  };
  for (const Row& r : rows) {
    Probe w;
    w.SetMaxSize(r.max);
    w.SetMinSize(r.min);
    w.SetSize(r.size);
    switch (r.call) {
      case kSize:
        w.SetSize(r.arg);
        break;
      case kMin:
        w.SetMinSize(r.arg);
        break;
      case kMax:
        w.SetMaxSize(r.arg);
        break;
      case kFixed:
        w.SetFixedSize(r.arg);
        break;
    }
    ExpectSize(w.GetSize(), r.wantSize, r.what);
    ExpectSize(w.GetMinSize(), r.wantMin, r.what);
    ExpectSize(w.GetMaxSize(), r.wantMax, r.what);
  }
}

TEST_F(WidgetTest, CrossedLimitsLetTheMaximumWin) {
  // The layer root stores its limits as given, so they can cross.
  LayerStackContainer w;
  w.SetMinSize({5, 5});
  w.SetMaxSize({3, 3});
  ExpectSize(w.GetMinSize(), {5, 5}, "min kept");
  w.SetSize({4, 4});
  ExpectSize(w.GetSize(), {3, 3}, "size");
}

TEST_F(WidgetTest, ContentMinimumRaisesTheMinimum) {
  Probe w;
  w.contentMin = {12, 3};
  w.SetMinSize({4, 8});
  ExpectSize(w.GetMinSize(), {12, 8}, "min");
  w.SetSize({0, 0});
  ExpectSize(w.GetSize(), {12, 8}, "size");
}

TEST_F(WidgetTest, StretchFactorIsNeverNegativeAndUnchangedFactorsAskNoLayout) {
  auto parent = std::make_shared<WidgetContainer>();
  auto w = Probe::Make("w", {0, 0}, {1, 1});
  parent->AddChild(w);
  parent->UpdateLayout(false);
  ASSERT_FALSE(parent->IsLayoutDirty());
  w->SetStretchFactor(-1.0f);
  EXPECT_EQ(w->GetStretchFactor(), 0.0f);
  EXPECT_TRUE(parent->IsLayoutDirty());
  parent->UpdateLayout(false);
  w->SetStretchFactor(0.0f);
  EXPECT_FALSE(parent->IsLayoutDirty());
  w->SetStretchFactor(1.5f);
  EXPECT_EQ(w->GetStretchFactor(), 1.5f);
  EXPECT_TRUE(parent->IsLayoutDirty());
  parent->UpdateLayout(false);
  // Identical limits and sizes cost no layout either; position, visibility and enabling never do.
  w->SetMinSize({0, 0});
  w->SetSize({1, 1});
  w->SetPosition({9, 9});
  w->SetVisible(false);
  w->SetEnabled(false);
  EXPECT_FALSE(parent->IsLayoutDirty());
}

TEST_F(WidgetTest, RenamingAmongSiblings) {
  auto parent = std::make_shared<WidgetContainer>();
  auto a = std::make_shared<Probe>("Alpha");
  auto b = std::make_shared<Probe>("beta");
  ASSERT_EQ(parent->AddChild(a), 0);
  ASSERT_EQ(parent->AddChild(b), 1);
  b->SetName(kiv::String("ALPHA"));  // a sibling's name in other letter case
  EXPECT_STREQ(b->GetName().CStr(), "beta");
  a->SetName(kiv::String("alpha"));  // its own name in other letter case: nothing changes
  EXPECT_STREQ(a->GetName().CStr(), "Alpha");
  b->SetName(kiv::String("gamma"));
  EXPECT_STREQ(b->GetName().CStr(), "gamma");
  EXPECT_EQ(parent->FindChild(kiv::String("GAMMA")), b);
  Probe detached("x");
  detached.SetName(kiv::String("Alpha"));
  EXPECT_STREQ(detached.GetName().CStr(), "Alpha");
}

TEST_F(WidgetTest, HitTestIncludesTheLeftAndTopEdgesOnly) {
  auto parent = std::make_shared<WidgetContainer>();
  parent->SetPosition({100, 200});
  auto w = Probe::Make("w", {0, 0}, {10, 10});
  parent->AddChild(w);
  struct Row {
    Vec2 point;
    bool hit;
  } rows[] = {{{100, 200}, true},  {{109.99f, 209.99f}, true}, {{110, 205}, false},
              {{105, 210}, false}, {{99.99f, 205}, false},     {{0, 0}, false}};
  for (const Row& r : rows) EXPECT_EQ(w->HitTest(r.point), r.hit) << r.point.x << "," << r.point.y;
}

TEST_F(WidgetTest, OnScreenNeedsARealOverlapWithTheVisibleRectangle) {
  gui_.visibleRect = {10, 20, 110, 120};
  struct Row {
    Vec2 position, size;
    bool onScreen;
  } rows[] = {
      {{0, 50}, {10, 10}, false},    // right edge on the left edge
      {{0, 50}, {10.5f, 10}, true},  // overlaps by half a unit
      {{110, 50}, {10, 10}, false},  // left edge on the right edge
      {{50, 10}, {10, 10}, false},   // bottom edge on the top edge
      {{50, 120}, {10, 10}, false},  // top edge on the bottom edge
      {{50, 50}, {0, 0}, true},      // an empty rectangle inside
      {{-100, -100}, {500, 500}, true},
  };
  for (const Row& r : rows) {
    auto w = Probe::Make("w", r.position, r.size);
    EXPECT_EQ(w->IsOnScreen(), r.onScreen) << r.position.x << "," << r.position.y;
  }
}

TEST_F(WidgetTest, RenderLayerChangeResortsTheParentWithoutLayout) {
  auto parent = std::make_shared<WidgetContainer>();
  auto a = std::make_shared<Probe>("a");
  auto b = std::make_shared<Probe>("b");
  parent->AddChild(a);
  parent->AddChild(b);
  parent->UpdateLayout(false);
  ASSERT_EQ(parent->GetSortedChildren().front(), a);
  a->SetRenderLayer(5);
  EXPECT_FALSE(parent->IsLayoutDirty());
  EXPECT_EQ(parent->GetSortedChildren().front(), b);
  EXPECT_EQ(parent->GetSortedChildren().back(), a);
}

TEST_F(WidgetTest, CloneOfAnAttachedWidgetIsDetachedAndKeepsItsSettings) {
  auto parent = std::make_shared<WidgetContainer>();
  auto w = Probe::Make("original", {1, 2}, {30, 40});
  w->SetMinSize({3, 4});
  w->SetMaxSize({50, 60});
  w->SetRenderLayer(7);
  w->SetStretchFactor(0.5f);
  w->SetVisible(false);
  w->SetEnabled(false);
  w->SetUserValue(0x1234567890ull);
  parent->AddChild(w);
  const std::shared_ptr<Widget> copy = w->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetParentPointer(), nullptr);
  EXPECT_EQ(w->GetParent(), parent);
  EXPECT_STREQ(copy->GetName().CStr(), "original");
  ExpectSize(copy->GetPosition(), {1, 2}, "position");
  ExpectSize(copy->GetSize(), {30, 40}, "size");
  ExpectSize(copy->GetMinSize(), {3, 4}, "min");
  ExpectSize(copy->GetMaxSize(), {50, 60}, "max");
  EXPECT_EQ(copy->GetRenderLayer(), 7u);
  EXPECT_EQ(copy->GetStretchFactor(), 0.5f);
  EXPECT_FALSE(copy->IsVisible());
  EXPECT_FALSE(copy->IsEnabled());
  EXPECT_EQ(copy->GetUserValue(), 0x1234567890ull);
}

TEST_F(WidgetTest, GetParentIsEmptyOnceTheParentIsGone) {
  auto w = std::make_shared<Probe>("w");
  {
    auto parent = std::make_shared<WidgetContainer>();
    parent->AddChild(w);
    EXPECT_EQ(w->GetParent(), parent);
  }
  EXPECT_EQ(w->GetParent(), nullptr);
  EXPECT_EQ(w->GetParentPointer(), nullptr);
}

}  // namespace
