// The page container, driven through the GUI manager with touches and `Update (ms)`: the flick,
// nearest-page and slow-drag rules, the drag bounds, taps for the pages' children, its events,
// size and direction changes, drawing and a container without pages.
//
// The screen (a plain container on layer 0) holds one pager at (10, 10), 100 x 50, with three
// probe pages "p0" to "p2".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/Widgets/PageContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "video/Painter.h"

namespace {

using wick_test::Probe;
constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up;

class PageTest : public testkit::GuiFixture {
 protected:
  PageTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }

  std::shared_ptr<PageContainer> MakePager(std::int32_t direction, int pages = 3) {
    auto pager = std::make_shared<PageContainer>();
    pager->SetDirection(direction);
    pager->SetPosition({10, 10});
    pager->SetSize({100, 50});
    for (int i = 0; i < pages; ++i) {
      auto p = std::make_shared<Probe>(("p" + std::to_string(i)).c_str(), &log_);
      p->onDown = Probe::OnDown::Capture;
      pager->AddChild(p);
      probes_.push_back(p);
    }
    pager->OnPageScroll->Connect([this](std::shared_ptr<PageContainer>) { ++scrolls_; });
    pager->OnPageSettled->Connect([this](std::shared_ptr<PageContainer>) { ++settled_; });
    screen_->AddChild(pager);
    gui_.Update(0);
    return pager;
  }
  void Touch(PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(1, phase, at)); }
  void Run(std::uint32_t total, std::uint32_t ms = 10) {
    for (std::uint32_t t = 0; t < total; t += ms) gui_.Update(ms);
  }
  // A finger along the axis: down at `from`, then moves to each of `to` (other coordinate 30 for
  // a horizontal pager, 60 for a vertical one), released at the last.
  void Swipe(std::int32_t direction, float from, const std::vector<float>& to) {
    const auto at = [direction](float a) { return direction == 0 ? Vec2{a, 30} : Vec2{60, a}; };
    Touch(D, at(from));
    for (const float a : to) Touch(M, at(a));
    Touch(U, at(to.empty() ? from : to.back()));
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::vector<std::shared_ptr<Probe>> probes_;
  std::string log_;
  int scrolls_ = 0, settled_ = 0;
};

// Finger positions from 60 moving by `step` until `travel` is covered, then `last` further.
std::vector<float> Moves(float travel, float step, float last) {
  std::vector<float> to;
  float at = 60;
  const float sign = travel < 0 ? -1.0f : 1.0f;
  while (std::fabs(at - 60) + 1e-3f < std::fabs(travel)) {
    at += sign * std::fabs(step);
    to.push_back(at);
  }
  if (last != 0) to.push_back(at + last);
  return to;
}

TEST_F(PageTest, ReleaseChoosesThePageByFlickLongDragOrNearest) {
  struct Row {
    const char* what;
    std::int32_t direction;
    int from;               // page shown before the swipe
    std::vector<float> to;  // finger positions after the Down at 60
    int page;               // page shown after the animation
  } rows[] = {
      {"a flick to the left goes to the next page", 0, 0, {55, 49}, 1},
      {"a flick to the left on the last page stays there", 0, 2, {55, 49}, 2},
      {"a flick to the right on the first page stays there", 0, 0, {65, 71}, 0},
      {"a flick to the right goes to the page before", 0, 2, {65, 71}, 1},
      {"a flick upwards in a vertical pager", 1, 0, {55, 49}, 1},
      {"a vertical pager ignores a flick across", 1, 1, {}, 1},
      {"a slow drag of 30 to the left, still moving left", 0, 0, Moves(-30, 1, 0), 1},
      {"a slow drag of 30 to the left, last moving right", 0, 0, Moves(-31, 1, 1), 0},
      {"a slow drag of 30 to the right, still moving right", 0, 1, Moves(30, 1, 0), 0},
      {"a slow drag of 30 to the right, last moving left", 0, 1, Moves(31, 1, -1), 1},
      {"a drag of 15 returns to the nearest page", 0, 0, Moves(-15, 1, 0), 0},
      {"a slow drag of 60 then back to 15 returns to the nearest page", 0, 1,
       [] {
         std::vector<float> v = Moves(-60, 1, 0);
         for (float a = 1; a <= 45; ++a) v.push_back(v.back() + 1);
         return v;
       }(),
       1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    screen_->RemoveAllChildren();
    probes_.clear();
    const auto pager = MakePager(r.direction);
    // Reach the starting page with flicks.
    for (int i = 0; i < r.from; ++i) {
      Swipe(r.direction, 60, {55, 49});
      Run(1000);
    }
    ASSERT_NEAR(pager->GetPagePosition(), r.from / 3.0f, 1e-5);
    if (std::string(r.what).find("across") != std::string::npos) {
      Touch(D, {60, 30});
      Touch(M, {40, 30});
      Touch(M, {20, 31});
      EXPECT_FALSE(pager->IsDragging());
      Touch(U, {20, 31});
    } else {
      Swipe(r.direction, 60, r.to);
    }
    scrolls_ = settled_ = 0;
    Run(1000);
    EXPECT_FALSE(pager->IsPageAnimating());
    EXPECT_NEAR(pager->GetPagePosition(), r.page / 3.0f, 1e-5);
    const Vec2 base = pager->GetBaseOffset();
    EXPECT_NEAR(r.direction == 0 ? base.x : base.y, -r.page * (r.direction == 0 ? 100.0f : 50.0f), 1e-3);
    EXPECT_EQ(pager->GetShownDragOffset(), Vec2());
    // The page shown stands where the pager stands.
    const Vec2 shown = probes_[static_cast<std::size_t>(r.page)]->GetGlobalPosition();
    EXPECT_NEAR(shown.x, 10, 1e-3);
    EXPECT_NEAR(shown.y, 10, 1e-3);
  }
}

TEST_F(PageTest, TheAnimationRaisesScrollEveryUpdateAndSettledOnce) {
  const auto pager = MakePager(0);
  Swipe(0, 60, {55, 49});
  EXPECT_TRUE(pager->IsPageAnimating());
  EXPECT_NEAR(pager->GetPageTarget(), 1 / 3.0f, 1e-6);
  gui_.Update(500);
  // Quartic ease-out from -11 (the released strip) to -100: at half time 15/16 of the way.
  EXPECT_NEAR(pager->GetBaseOffset().x, -11 - 89 * (15.0f / 16), 1e-3);
  Run(490);
  EXPECT_EQ(scrolls_, 50);
  EXPECT_EQ(settled_, 0);
  gui_.Update(10);
  EXPECT_EQ(scrolls_, 51);
  EXPECT_EQ(settled_, 1);
  Run(1000);
  EXPECT_EQ(scrolls_, 51);
  EXPECT_EQ(settled_, 1);
}

TEST_F(PageTest, DraggingKeepsTheStripBetweenItsFirstAndLastPage) {
  const auto pager = MakePager(0);
  EXPECT_EQ(pager->GetStripExtent(), Vec2(300, 0));
  Touch(D, {60, 30});
  Touch(M, {55, 30});
  for (const float x : {40.0f, 0.0f, -100.0f, -300.0f, -1000.0f, 200.0f, 1000.0f, 30.0f}) {
    Touch(M, {x, 30});
    Run(1000);  // the shown drag reaches the finger
    const float strip = pager->GetBaseOffset().x + pager->GetShownDragOffset().x;
    EXPECT_GE(strip, -200.0f) << x;
    EXPECT_LE(strip, 0.0f) << x;
    EXPECT_NEAR(strip, std::clamp(x - 60, -200.0f, 0.0f), 1e-3) << x;
  }
  Touch(U, {30, 30});
}

TEST_F(PageTest, ATouchThatMovesAtMost4IsATapForThePage) {
  const auto pager = MakePager(0);
  log_.clear();
  // The pages' copy of the touch keeps the movement of its Down (none).
  Swipe(0, 60, {64});
  EXPECT_EQ(log_, "p0 D1 p0 M1(0,0) p0 U1");
  EXPECT_FALSE(pager->IsPageAnimating());
  log_.clear();
  Swipe(0, 60, {64.01f, 70});
  EXPECT_EQ(log_, "p0 D1 p0 C1");
}

TEST_F(PageTest, ASizeOrDirectionChangeKeepsThePageShown) {
  const auto pager = MakePager(0);
  Swipe(0, 60, {55, 49});
  Run(1000);
  pager->SetSize({200, 40});
  gui_.Update(0);
  EXPECT_NEAR(pager->GetBaseOffset().x, -200, 1e-3);
  EXPECT_NEAR(probes_[1]->GetGlobalPosition().x, 10, 1e-3);
  pager->SetDirection(1);
  gui_.Update(0);
  EXPECT_NEAR(pager->GetBaseOffset().x, 0, 1e-3);
  EXPECT_NEAR(pager->GetBaseOffset().y, -40, 1e-3);
  EXPECT_NEAR(probes_[1]->GetGlobalPosition().x, 10, 1e-3);
  EXPECT_NEAR(probes_[1]->GetGlobalPosition().y, 10, 1e-3);
  EXPECT_EQ(pager->GetStripExtent(), Vec2(0, 120));
}

TEST_F(PageTest, PagesOverlappingThePagerAreDrawnVisibleOrNot) {
  const auto pager = MakePager(0);
  probes_[0]->SetVisible(false);
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  EXPECT_EQ(probes_[0]->renders, 1);
  EXPECT_EQ(probes_[1]->renders, 1);  // touches the right edge
  EXPECT_EQ(probes_[2]->renders, 0);
}

TEST_F(PageTest, APagerWithoutPagesStaysAtZero) {
  const auto pager = MakePager(0, 0);
  pager->SetSize({80, 60});
  pager->SetDirection(1);
  Swipe(1, 40, {30, 10});
  Run(1000);
  EXPECT_EQ(pager->GetBaseOffset(), Vec2());
  EXPECT_EQ(pager->GetPagePosition(), 0.0f);
  EXPECT_EQ(pager->GetStripExtent(), Vec2());
  EXPECT_EQ(scrolls_, 0);
}

TEST_F(PageTest, CloneKeepsTheDirectionButNoTouchOrOffsets) {
  const auto pager = MakePager(1);
  Swipe(1, 40, {35, 29});
  Run(1000);
  const auto copy = std::static_pointer_cast<PageContainer>(pager->Clone());
  EXPECT_EQ(copy->GetDirection(), 1);
  EXPECT_EQ(copy->GetChildCount(), 3u);
  EXPECT_EQ(copy->GetBaseOffset(), Vec2());
  EXPECT_EQ(copy->GetPagePosition(), 0.0f);
  EXPECT_NE(copy->OnPageSettled, pager->OnPageSettled);
}

}  // namespace
