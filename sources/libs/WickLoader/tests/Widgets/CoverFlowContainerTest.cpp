// The cover flow, driven through the GUI manager with touches and `Update (ms)`: item slots and
// the centred item, the pull towards it, the scale and fade of the items as drawn, the settle
// event, centring by index and the settings that would divide by zero.
//
// The screen (a plain container on layer 0) holds one carousel at (10, 10), 100 x 20, one
// column and a height ratio of 1: items of 20 x 20 whose slots lie 20 apart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "video/Painter.h"

namespace {

using wick_test::Probe;
constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up;

// Remembers the painter's colour multiplier it was drawn with, and the draw order.
class Item : public Probe {
 public:
  Item(const char* name, std::vector<std::string>* order) : Probe(name), order_(order) {}
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override {
    Probe::Render(painter, ms);
    multiplier = static_cast<std::uint32_t>(painter.colourMultiplier);
    order_->push_back(GetName().CStr());
  }
  std::uint32_t multiplier = 0;

 private:
  std::vector<std::string>* order_;
};

class CoverFlowTest : public testkit::GuiFixture {
 protected:
  CoverFlowTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }

  std::shared_ptr<CoverFlowContainer> MakeFlow(int items, Vec2 size = {100, 20}) {
    auto flow = std::make_shared<CoverFlowContainer>();
    flow->SetPosition({10, 10});
    flow->SetSize(size);
    flow->SetColumnCount(1);
    flow->SetItemHeightRatio(1);
    for (int i = 0; i < items; ++i) {
      auto item = std::make_shared<Item>(("i" + std::to_string(i)).c_str(), &drawn_);
      flow->AddChild(item);
      this->items_.push_back(item);
    }
    flow->OnScroll->Connect([this](std::shared_ptr<CoverFlowContainer>) { ++scrolls_; });
    flow->OnSettled->Connect([this](std::shared_ptr<CoverFlowContainer>) { ++settles_; });
    screen_->AddChild(flow);
    gui_.Update(0);
    return flow;
  }
  void Touch(PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(1, phase, at)); }
  void Run(std::uint32_t total, std::uint32_t ms = 10) {
    for (std::uint32_t t = 0; t < total; t += ms) gui_.Update(ms);
  }
  void Draw() {
    drawn_.clear();
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    EXPECT_EQ(painter.colourMultiplier, -1);  // set back after the items
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::vector<std::shared_ptr<Item>> items_;
  std::vector<std::string> drawn_;
  int scrolls_ = 0, settles_ = 0;
};

TEST_F(CoverFlowTest, TheNearestSlotIsCentredAndTheReleasedFlowIsPulledToIt) {
  EXPECT_EQ(MakeFlow(0)->GetCenteredItem(), -1);
  screen_->RemoveAllChildren();
  const auto flow = MakeFlow(3);
  EXPECT_EQ(flow->GetItemSize(), Vec2(20, 20));
  EXPECT_EQ(flow->Slot(1), Vec2(20, 0));
  EXPECT_EQ(flow->Slot(2), Vec2(40, 0));
  EXPECT_EQ(flow->GetScrollRange().x, 40.0f);
  // Drag the content 29 to the left and hold the finger until the velocity is gone.
  Touch(D, {60, 20});
  Touch(M, {55, 20});  // starts the drag
  Touch(M, {26, 20});
  gui_.Update(11);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, 29);
  EXPECT_EQ(flow->GetCenteredItem(), 1);  // slot 20 is 9 away, slot 40 11
  Run(20000);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, 29);
  Touch(U, {26, 20});
  Run(2000);
  EXPECT_NEAR(flow->GetOffset().x, 20, 1e-3);
  EXPECT_EQ(flow->GetCenteredItem(), 1);
  EXPECT_NEAR(flow->GetScrollFraction().x, 0.5f, 1e-4);
}

TEST_F(CoverFlowTest, PastTheFirstItemTheDragIsHalvedAndTheOffsetPullsBack) {
  const auto flow = MakeFlow(3);
  Touch(D, {40, 20});
  Touch(M, {45, 20});
  Touch(M, {55, 20});
  gui_.Update(11);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, -10);  // started at the first item: one to one
  Touch(M, {65, 20});
  gui_.Update(10);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, -15);  // past it: half
  Run(20000);                                 // the held finger lets the velocity die away
  Touch(U, {65, 20});
  const float before = flow->GetOffset().x;
  gui_.Update(10);
  const float after = flow->GetOffset().x;
  EXPECT_NEAR(after, before * 0.9f, 1e-3);  // the velocity is all but gone
  Run(2000);
  EXPECT_NEAR(flow->GetOffset().x, 0, 1e-3);
}

TEST_F(CoverFlowTest, SettledIsRaisedOnceEachTimeTheFlowComesToRest) {
  const auto flow = MakeFlow(3);
  Run(1000);
  EXPECT_EQ(settles_, 0);  // never moved
  Touch(D, {60, 20});
  Touch(M, {55, 20});
  Touch(M, {40, 20});
  gui_.Update(11);
  Touch(U, {40, 20});
  Run(3000);
  EXPECT_EQ(settles_, 1);
  EXPECT_GT(scrolls_, 0);
  Run(3000);
  EXPECT_EQ(settles_, 1);
  flow->SetCenteredItem(0, 400);
  Run(1000);
  EXPECT_EQ(settles_, 2);
}

TEST_F(CoverFlowTest, TheCentredItemIsScaledUpAndDrawnOnTop) {
  const auto flow = MakeFlow(3, {200, 20});
  flow->SetItemMainScale(0.5f);
  flow->SetCenteredItem(1, 0);
  Run(1000);
  ASSERT_NEAR(flow->GetOffset().x, 20, 1e-3);
  Draw();
  EXPECT_EQ(items_[1]->GetSize(), Vec2(30, 30));
  EXPECT_EQ(items_[0]->GetSize(), Vec2(20, 20));
  EXPECT_EQ(items_[2]->GetSize(), Vec2(20, 20));
  // Still centred on the container's centre (110 from the left, 10 from the top).
  const Vec2 centred = items_[1]->GetGlobalPosition() + items_[1]->GetSize() * 0.5f;
  EXPECT_NEAR(centred.x, 110, 1e-3);
  EXPECT_NEAR(centred.y, 20, 1e-3);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_.back(), "i1");
  // Half-way between two slots both neighbours grow by half the main scale.
  flow->SetCenteredItem(2, 0);
  Run(1000);
  Touch(D, {110, 20});
  Touch(M, {115, 20});
  Touch(M, {125, 20});
  gui_.Update(11);
  ASSERT_NEAR(flow->GetOffset().x, 30, 1e-3);
  Draw();
  EXPECT_EQ(items_[1]->GetSize(), Vec2(25, 25));
  EXPECT_EQ(items_[2]->GetSize(), Vec2(25, 25));
  EXPECT_EQ(items_[0]->GetSize(), Vec2(20, 20));
  EXPECT_EQ(drawn_.front(), "i0");
  Touch(U, {125, 20});
}

TEST_F(CoverFlowTest, ItemsFadeWithTheirDistanceFromTheCentre) {
  struct Row {
    const char* what;
    float begin, end, floor;
    float distance;  // of item 0's centre from the container's
    std::uint32_t alpha;
  } rows[] = {
      {"inside the begin distance", 0.5f, 1.0f, 0.0f, 40, 255},
      {"half-way through the fade", 0.5f, 1.0f, 0.0f, 75, 127},
      {"at the end", 0.5f, 1.0f, 0.0f, 100, 0},
      {"beyond the end keeps the floor", 0.5f, 1.0f, 0.25f, 120, 63},
      {"half-way above a floor", 0.5f, 1.0f, 0.5f, 75, 191},
      {"no fade range: the floor beyond the begin", 0.5f, 0.5f, 0.2f, 51, 51},
      {"no fade range: full at the begin", 0.5f, 0.5f, 0.2f, 50, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    screen_->RemoveAllChildren();
    items_.clear();
    // Container 200 wide (h = 100); item 0 centred on slot 0, item 1 at the given distance.
    const auto flow = MakeFlow(2, {200, 20});
    flow->SetItemMainScale(0);
    flow->SetSpacingFactor((r.distance - 20) / 200);
    flow->fadeBegin = r.begin;
    flow->fadeEnd = r.end;
    flow->fadeFloor = r.floor;
    gui_.Update(0);
    Draw();
    EXPECT_EQ(items_[0]->multiplier, 0xFFFFFFFFu);
    EXPECT_EQ(items_[1]->multiplier, (r.alpha << 24) | 0x00FFFFFFu);
  }
}

TEST_F(CoverFlowTest, SetCenteredItemJumpsOrAnimatesAndIgnoresTheCentredIndex) {
  const auto flow = MakeFlow(5);  // range 80
  flow->SetCenteredItem(3, 0);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, 60);
  EXPECT_EQ(flow->GetCenteredItem(), 3);
  flow->SetCenteredItem(3, 400);
  EXPECT_FALSE(flow->IsCentring());
  flow->SetCenteredItem(1, 400);
  EXPECT_TRUE(flow->IsCentring());
  gui_.Update(200);  // quartic ease-out: 15/16 of the way at half time
  EXPECT_NEAR(flow->GetOffset().x, 60 - 40 * (15.0f / 16), 1e-3);
  gui_.Update(200);
  EXPECT_FALSE(flow->IsCentring());
  EXPECT_NEAR(flow->GetOffset().x, 20, 1e-3);
  // An index past the end stops at the child count's slot; the pull brings it back.
  flow->SetCenteredItem(9, 0);
  EXPECT_FLOAT_EQ(flow->GetOffset().x, 100);
  Run(2000);
  EXPECT_NEAR(flow->GetOffset().x, 80, 1e-3);
}

TEST_F(CoverFlowTest, AResizedFlowKeepsItsCentredItemCentred) {
  const auto flow = MakeFlow(9);
  flow->SetCenteredItem(6, 0);
  for (const Vec2 size : {Vec2{50, 10}, Vec2{160, 40}}) {
    flow->SetSize(size);
    gui_.Update(0);
    EXPECT_EQ(flow->GetCenteredItem(), 6) << size.x;
    EXPECT_FLOAT_EQ(flow->GetOffset().x, 6 * (flow->GetItemSize().x + size.x * flow->GetSpacingFactor())) << size.x;
    Run(1000);
    EXPECT_EQ(flow->GetCenteredItem(), 6) << "it rests there";
  }
}

TEST_F(CoverFlowTest, ZeroDivisorsGiveFiniteLayouts) {
  // A single item has a scroll range of 0: centring it by index rests at offset 0.
  const auto single = MakeFlow(1);
  EXPECT_EQ(single->GetScrollRange().x, 0.0f);
  single->SetCenteredItem(0, 0);
  single->SetCenteredItem(1, 0);
  EXPECT_EQ(single->GetOffset().x, 0.0f);
  single->SetCenteredItem(1, 300);
  Run(400);
  EXPECT_EQ(single->GetOffset().x, 0.0f);
  EXPECT_EQ(single->GetScrollFraction().x, 0.0f);
  // A column count of 0 counts as 1; a height ratio of 0 gives items of no width.
  screen_->RemoveAllChildren();
  items_.clear();
  const auto flow = MakeFlow(3);
  flow->SetColumnCount(0);
  EXPECT_EQ(flow->GetColumnCount(), 1u);
  flow->SetItemHeightRatio(0);
  gui_.Update(0);
  EXPECT_EQ(flow->GetItemSize(), Vec2(0, 20));
  Draw();
  for (const auto& item : items_) {
    EXPECT_TRUE(std::isfinite(item->GetPosition().x));
    EXPECT_TRUE(std::isfinite(item->GetSize().x));
  }
  Run(100);
  EXPECT_TRUE(std::isfinite(flow->GetOffset().x));
}

TEST_F(CoverFlowTest, ATapReachesTheItemUnderTheFinger) {
  std::string log;
  auto flow = std::make_shared<CoverFlowContainer>();
  flow->SetPosition({10, 10});
  flow->SetSize({100, 20});
  flow->SetColumnCount(1);
  flow->SetItemHeightRatio(1);
  for (const char* name : {"a", "b"}) {
    auto p = std::make_shared<Probe>(name, &log);
    p->onDown = Probe::OnDown::Capture;
    p->onlyInside = true;
    flow->AddChild(p);
  }
  screen_->AddChild(flow);
  gui_.Update(0);
  // Item "a" is centred at 50..70; "b" follows at 70..90. The items' copy of the touch keeps the
  // movement of its Down (none).
  Touch(D, {75, 20});
  Touch(M, {79, 20});
  Touch(U, {79, 20});
  EXPECT_EQ(log, "b D1 b M1(0,0) b U1");
  log.clear();
  Touch(D, {60, 20});
  Touch(M, {64.01f, 20});
  Touch(U, {64.01f, 20});
  EXPECT_EQ(log, "a D1 a C1");
}

TEST_F(CoverFlowTest, CloneKeepsTheSettings) {
  const auto flow = MakeFlow(3);
  flow->SetDirection(1);
  flow->SetSpacingFactor(0.25f);
  flow->SetItemMainScale(0.3f);
  flow->fadeBegin = 0.1f;
  flow->fadeEnd = 0.8f;
  flow->fadeFloor = 0.2f;
  flow->SetSpacing(7);  // no effect on a cover flow
  EXPECT_EQ(flow->GetSpacing(), 0.0f);
  const auto copy = std::static_pointer_cast<CoverFlowContainer>(flow->Clone());
  EXPECT_EQ(copy->GetDirection(), 1);
  EXPECT_EQ(copy->GetSpacingFactor(), 0.25f);
  EXPECT_EQ(copy->GetColumnCount(), 1u);
  EXPECT_EQ(copy->GetItemMainScale(), 0.3f);
  EXPECT_EQ(copy->GetItemHeightRatio(), 1.0f);
  EXPECT_EQ(copy->fadeBegin, 0.1f);
  EXPECT_EQ(copy->fadeEnd, 0.8f);
  EXPECT_EQ(copy->fadeFloor, 0.2f);
  EXPECT_EQ(copy->GetOffset(), Vec2());
  EXPECT_NE(copy->OnSettled, flow->OnSettled);
}

}  // namespace
