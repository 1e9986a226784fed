// The scroll container, driven through the GUI manager with touches and `Update (ms)`: taps
// against drags, the 10 ms physics with its carry, inertia, the pull-back past the ends, snapping,
// eased scrolling to a fraction or a child, wrapped content, the three auto-scroll modes (and the
// settings that would never end them), the scroll bar, culling and a list of buttons.
//
// The screen (a plain container on layer 0) holds one list at (10, 10); its rows are probes of one
// length along the axis that keep it (stretch factor 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "testkit/WickWriter.h"
#include "text/Locale.h"
#include "video/Painter.h"

namespace {

using wick_test::Probe;
constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up;

void Append(std::string& log, const std::string& entry) {
  if (!log.empty()) log += " ";
  log += entry;
}

// The log without the probes' movement figures.
std::string Phases(const std::string& log) {
  std::string out;
  bool inFigures = false;
  for (const char c : log) {
    if (c == '(') inFigures = true;
    if (!inFigures) out += c;
    if (c == ')') inFigures = false;
  }
  return out;
}

// Counts its physics steps.
class CountingScroll : public ScrollContainer {
 public:
  void Step() override {
    ++steps;
    ScrollContainer::Step();
  }
  int steps = 0;
};

class ScrollTest : public testkit::GuiFixture {
 protected:
  ScrollTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }

  // A list at (10, 10) with `rows` probes "r0", "r1" ... of length `row` along the direction.
  template <class List = ScrollContainer>
  std::shared_ptr<List> MakeList(std::int32_t direction, Vec2 size, int rows, float row, float spacing = 0) {
    auto list = std::make_shared<List>();
    list->SetName(kiv::String("list"));
    list->SetDirection(direction);
    list->SetPosition({10, 10});
    list->SetSize(size);
    list->SetSpacing(spacing);
    for (int i = 0; i < rows; ++i) {
      auto p = std::make_shared<Probe>(("r" + std::to_string(i)).c_str(), &log_);
      p->onDown = Probe::OnDown::Capture;
      p->onlyInside = true;
      p->SetStretchFactor(0);
      p->contentMin = direction == 0 ? Vec2{row, 0} : Vec2{0, row};
      list->AddChild(p);
      probes_.push_back(p);
    }
    list->OnTouchBegin->Connect([this](std::shared_ptr<ScrollContainer>) { Append(log_, "begin"); });
    list->OnTouchEnd->Connect([this](std::shared_ptr<ScrollContainer>) { Append(log_, "end"); });
    list->OnTouchCancel->Connect([this](std::shared_ptr<ScrollContainer>) { Append(log_, "cancel"); });
    list->OnScroll->Connect([this](std::shared_ptr<ScrollContainer>) { ++scrolls_; });
    list->OnScrollStop->Connect([this](std::shared_ptr<ScrollContainer>) { ++stops_; });
    screen_->AddChild(list);
    gui_.Update(0);
    return list;
  }
  void Touch(std::uint32_t id, PointerPhase phase, Vec2 at) { gui_.HandlePointerEvent(testkit::Touch(id, phase, at)); }
  // Frames of `ms` until `total` milliseconds have passed.
  void Run(std::uint32_t total, std::uint32_t ms = 10) {
    for (std::uint32_t t = 0; t < total; t += ms) gui_.Update(ms);
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  std::vector<std::shared_ptr<Probe>> probes_;
  std::string log_;
  int scrolls_ = 0, stops_ = 0;
};

TEST_F(ScrollTest, TouchesAreTapsUntilTheFingerMovesMoreThan4AlongTheAxis) {
  struct Finger {
    std::uint32_t id;
    PointerPhase phase;
    Vec2 at;
  };
  struct Row {
    const char* what;
    std::int32_t direction;
    std::vector<Finger> touches;
    const char* log;
    bool dragged;
  } rows[] = {
      {"a move of 4.0 is a tap",
       1,
       {{1, D, {20, 20}}, {1, M, {20, 24}}, {1, U, {20, 24}}},
       "begin r0 D1 r0 M1 end r0 U1",
       false},
      {"a move of 4.01 drags and cancels the child",
       1,
       {{1, D, {20, 20}}, {1, M, {20, 24.01f}}, {1, M, {20, 40}}, {1, U, {20, 40}}},
       "begin r0 D1 r0 C1 end",
       true},
      {"upwards counts as well",
       1,
       {{1, D, {20, 20}}, {1, M, {20, 15}}, {1, U, {20, 15}}},
       "begin r0 D1 r0 C1 end",
       true},
      {"a vertical list ignores movement across",
       1,
       {{1, D, {20, 20}}, {1, M, {40, 21}}, {1, U, {40, 21}}},
       "begin r0 D1 r0 M1 end r0 U1",
       false},
      {"a horizontal list drags along x",
       0,
       {{1, D, {20, 20}}, {1, M, {25, 20}}, {1, U, {25, 20}}},
       "begin r0 D1 r0 C1 end",
       true},
      {"any direction but 0 counts as vertical",
       5,
       {{1, D, {20, 20}}, {1, M, {40, 20}}, {1, M, {40, 25}}, {1, U, {40, 25}}},
       "begin r0 D1 r0 M1 r0 C1 end",
       true},
      {"a move outside the list is not passed on",
       1,
       {{1, D, {20, 20}}, {1, M, {5, 21}}, {1, U, {20, 21}}},
       "begin r0 D1 end r0 U1",
       false},
      {"a Down outside the list is ignored", 1, {{1, D, {5, 5}}, {1, U, {5, 5}}}, "", false},
      {"a second finger is ignored while one is down",
       1,
       {{1, D, {20, 20}}, {2, D, {20, 50}}, {2, U, {20, 50}}, {1, U, {20, 20}}},
       "begin r0 D1 end r0 U1",
       false},
      {"the row under the finger gets it", 1, {{1, D, {20, 35}}, {1, U, {20, 35}}}, "begin r1 D1 end r1 U1", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    screen_->RemoveAllChildren();
    probes_.clear();
    const auto list = MakeList(r.direction, r.direction == 0 ? Vec2{100, 50} : Vec2{50, 100}, 10, 20);
    log_.clear();
    bool dragged = false;
    for (const Finger& t : r.touches) {
      Touch(t.id, t.phase, t.at);
      dragged = dragged || list->IsDragging();
    }
    EXPECT_EQ(Phases(log_), r.log);
    EXPECT_EQ(dragged, r.dragged);
    EXPECT_FALSE(list->IsPressed());
    EXPECT_FALSE(list->IsDragging());
  }
}

TEST_F(ScrollTest, TheContentFollowsTheFingerAndKeepsMovingAfterRelease) {
  const auto list = MakeList(1, {50, 100}, 10, 30);  // content 300, range 200
  EXPECT_EQ(list->GetContentSize(), Vec2(0, 300));   // the rows' minimum sizes
  EXPECT_EQ(list->GetMinSize().y, 0.0f);             // the viewport follows the content across the axis only
  Touch(1, D, {20, 60});
  Touch(1, M, {20, 50});  // starts the drag
  Touch(1, M, {20, 40});
  gui_.Update(11);  // one step
  EXPECT_FLOAT_EQ(list->GetOffset().y, 10);
  EXPECT_FLOAT_EQ(list->GetVelocity().y, -1000);
  EXPECT_EQ(scrolls_, 1);
  EXPECT_NEAR(list->GetScrollFraction().y, 0.05f, 1e-6);
  // The children are shifted with the content.
  EXPECT_FLOAT_EQ(probes_[1]->GetGlobalPosition().y, 10 + 30 - 10);
  // A finger held still lets the velocity die away.
  gui_.Update(10);
  EXPECT_FLOAT_EQ(list->GetVelocity().y, -990);
  EXPECT_FLOAT_EQ(list->GetOffset().y, 10);
  Touch(1, U, {20, 40});
  // Released: each step moves velocity / 100 and keeps 0.9 of the velocity.
  gui_.Update(10);
  EXPECT_NEAR(list->GetOffset().y, 19.9f, 1e-4);
  EXPECT_NEAR(list->GetVelocity().y, -891, 1e-3);
  gui_.Update(10);
  EXPECT_NEAR(list->GetOffset().y, 19.9f + 8.91f, 1e-4);
  EXPECT_EQ(scrolls_, 3);
}

TEST_F(ScrollTest, PhysicsRunsIn10MsStepsAndCarriesTheRest) {
  struct Row {
    std::vector<std::uint32_t> frames;
    std::vector<int> steps;  // after each frame
  } rows[] = {
      {{25, 6}, {2, 3}},                     // 25 runs two steps and keeps 5; 5 + 6 reaches 11
      {{10, 10}, {0, 1}},                    // 10 alone runs none
      {{11, 9}, {1, 1}},                     // 11 runs one and keeps 1; 1 + 9 is 10
      {{5, 5, 1}, {0, 0, 1}}, {{100}, {9}},  // the last 10 wait for the next frame
  };
  for (const Row& r : rows) {
    screen_->RemoveAllChildren();
    const auto list = MakeList<CountingScroll>(1, {50, 100}, 10, 30);
    list->steps = 0;
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
      gui_.Update(r.frames[i]);
      EXPECT_EQ(list->steps, r.steps[i]) << "frame " << i << " of " << r.frames[0];
    }
  }
}

TEST_F(ScrollTest, PastTheEndsTheDragIsHalvedAndTheOffsetPullsBack) {
  const auto list = MakeList(1, {50, 100}, 10, 30);
  Touch(1, D, {20, 20});
  Touch(1, M, {20, 30});  // starts the drag
  Touch(1, M, {20, 40});
  gui_.Update(11);
  EXPECT_FLOAT_EQ(list->GetOffset().y, -10);  // was at the start: followed one to one
  Touch(1, M, {20, 50});
  gui_.Update(10);
  EXPECT_FLOAT_EQ(list->GetOffset().y, -15);  // past the start: half the finger's movement
  Touch(1, U, {20, 50});
  list->ScrollToFraction(0, 0.0f);  // stops the inertia's source: offset 0
  // A jump out of range is pulled back by 10 % of the remaining distance per step.
  struct Row {
    float fraction;
    float first, second;
  } rows[] = {{-0.2f, -36, -32.4f}, {1.5f, 290, 281}};
  for (const Row& r : rows) {
    // Let the velocity of the release die away first.
    Run(3000);
    list->ScrollToFraction(0, r.fraction);  // not clamped
    gui_.Update(10);
    EXPECT_NEAR(list->GetOffset().y, r.first, 0.01) << r.fraction;
    gui_.Update(10);
    EXPECT_NEAR(list->GetOffset().y, r.second, 0.01) << r.fraction;
    Run(2000);
    EXPECT_NEAR(list->GetOffset().y, r.fraction < 0 ? 0 : 200, 0.01) << r.fraction;
  }
}

TEST_F(ScrollTest, SnappingRestsOnTheNearestChild) {
  for (const bool snap : {false, true}) {
    screen_->RemoveAllChildren();
    const auto list = MakeList(1, {50, 100}, 10, 30);
    list->SetSnapAtChildren(snap ? 1 : 0);
    Touch(1, D, {20, 80});
    Touch(1, M, {20, 70});
    Touch(1, M, {20, 63});
    gui_.Update(11);
    Touch(1, U, {20, 63});
    Run(5000);
    const float offset = list->GetOffset().y;
    EXPECT_GT(offset, 30.0f);
    EXPECT_LT(offset, 200.0f);
    const float fromChild = std::fabs(offset - 30.0f * std::round(offset / 30.0f));
    if (snap) {
      EXPECT_LT(fromChild, 0.01f) << offset;
    } else {
      EXPECT_GT(fromChild, 1.0f) << offset;  // inertia alone stops between rows (at 7 + 63)
    }
  }
}

TEST_F(ScrollTest, ScrollingToAFractionOrAChildEasesInAndOut) {
  const auto list = MakeList(1, {50, 100}, 10, 30);  // range 200
  list->ScrollToFraction(0, 1.0f);
  EXPECT_FLOAT_EQ(list->GetOffset().y, 200);  // at once
  list->ScrollToFraction(0, 0.0f);
  stops_ = 0;
  // 200 ms: eases in for 100 and out for 100.
  list->ScrollToFraction(200, 1.0f);
  EXPECT_TRUE(list->IsAnimating());
  const float expected[] = {25, 100, 175, 200};
  for (const float e : expected) {
    gui_.Update(50);
    EXPECT_NEAR(list->GetOffset().y, e, 1e-3);
  }
  EXPECT_FALSE(list->IsAnimating());
  EXPECT_EQ(stops_, 1);
  // To a child: clamped to the range with a duration, not without one (the pull-back follows).
  list->ScrollToChild(probes_[9], 100);  // at 270
  Run(100);
  EXPECT_NEAR(list->GetOffset().y, 200, 1e-3);
  list->ScrollToChild(probes_[1], 0);
  EXPECT_FLOAT_EQ(list->GetOffset().y, 30);
  list->ScrollToChild(probes_[9], 0);
  EXPECT_FLOAT_EQ(list->GetOffset().y, 270);
  gui_.Update(10);
  EXPECT_NEAR(list->GetOffset().y, 263, 1e-3);
  // Content shorter than the viewport scrolls to 0.
  screen_->RemoveAllChildren();
  const auto shortList = MakeList(1, {50, 100}, 2, 30);
  shortList->ScrollToFraction(100, 1.0f);
  Run(100);
  EXPECT_EQ(shortList->GetOffset().y, 0.0f);
}

TEST_F(ScrollTest, WrappedContentRepeatsEndlesslyAndTouchesFindTheRepeatedChildren) {
  // Three children of 30 with spacing 5 in a viewport of 50: 100 plus one spacing.
  const auto list = MakeList(0, {50, 20}, 3, 30, 5);
  list->wrapContent = true;
  list->RequestLayout();
  gui_.Update(0);
  EXPECT_EQ(list->GetContentSize().x, 105.0f);
  Touch(1, D, {50, 20});
  Touch(1, M, {45, 20});
  // A drag step wraps the offset before it moves it by the finger's 17.
  float x = 45;
  for (int i = 0; i < 30; ++i) {
    x -= 17;
    Touch(1, M, {x, 20});
    gui_.Update(10);
    EXPECT_GE(list->GetOffset().x, 0.0f);
    EXPECT_LT(list->GetOffset().x, 105.0f + 17.0f);
  }
  Touch(1, U, {x, 20});
  for (int i = 0; i < 200; ++i) {
    gui_.Update(10);
    ASSERT_GE(list->GetOffset().x, 0.0f);
    ASSERT_LT(list->GetOffset().x, 105.0f);
  }
  EXPECT_GT(scrolls_, 30);

  // At offset 70 the viewport (10 to 60) shows r2 (70 to 100 in the content) and then the start
  // again: r0 repeated at 105.
  list->ScrollToChild(probes_[2], 0);
  Run(20);
  ASSERT_NEAR(list->GetOffset().x, 70, 1e-3);
  log_.clear();
  Touch(2, D, {50, 20});  // content 110: r0 of the second copy
  Touch(2, U, {50, 20});
  EXPECT_EQ(Phases(log_), "begin r0 D2 end r0 U2");
  // Drawn: r2 in the first pass, r0 in the second; r1 not at all.
  for (const auto& p : probes_) p->renders = 0;
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  EXPECT_EQ(probes_[0]->renders, 1);
  EXPECT_EQ(probes_[1]->renders, 0);
  EXPECT_EQ(probes_[2]->renders, 1);
}

TEST_F(ScrollTest, OnlyChildrenOverlappingTheViewportAreDrawn) {
  const auto list = MakeList(1, {50, 100}, 10, 30);
  list->ScrollToFraction(0, 0.5f);  // offset 100: rows 3 (90 to 120) to 6 (180 to 210)
  gui_.Update(0);
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(probes_[i]->renders, i >= 3 && i <= 6 ? 1 : 0) << "row " << i;
}

TEST_F(ScrollTest, PauseAtStartTravelsToTheFarEndWaitsAndReturns) {
  const auto list = MakeList(1, {50, 100}, 4, 50);  // range 100
  list->autoScrollEnabled = true;
  list->autoScrollMode = ScrollContainer::PauseAtStart;
  list->autoScrollSpeed = 50;
  list->autoScrollDelay = 300;
  list->autoScrollAccelTime = 500;
  // The first update starts the trip (a fresh list has no delay to wait); each trip takes 2000 ms:
  // 500 speeding up, 1000 at speed, 500 slowing down.
  gui_.Update(10);
  ASSERT_TRUE(list->IsAnimating());
  Run(1000);
  EXPECT_NEAR(list->GetOffset().y, 50, 1e-3);  // half-way at the middle of the linear part
  Run(1000);
  EXPECT_NEAR(list->GetOffset().y, 100, 1e-3);
  EXPECT_FALSE(list->IsAnimating());
  EXPECT_EQ(stops_, 1);
  // It rests for the delay (300 ms counted from the trip's end), then returns home.
  Run(280);
  EXPECT_FALSE(list->IsAnimating());
  gui_.Update(10);
  EXPECT_TRUE(list->IsAnimating());
  Run(2000);
  EXPECT_NEAR(list->GetOffset().y, 0, 1e-3);
  EXPECT_EQ(stops_, 2);
  Run(300);
  Run(2000);
  EXPECT_NEAR(list->GetOffset().y, 100, 1e-3);
  EXPECT_EQ(stops_, 3);
  // A touch ends the animation and starts the wait again.
  Run(300);
  ASSERT_TRUE(list->IsAnimating());
  Touch(1, D, {20, 20});
  EXPECT_FALSE(list->IsAnimating());
  EXPECT_EQ(stops_, 4);
  EXPECT_FALSE(list->HasAutoScrollStarted());
}

TEST_F(ScrollTest, ContinuousLoopsWrappedContentWithoutPause) {
  const auto list = MakeList(0, {50, 20}, 3, 30, 5);  // content 105
  list->wrapContent = true;
  list->autoScrollEnabled = true;
  list->autoScrollMode = ScrollContainer::Continuous;
  list->autoScrollSpeed = 105;  // one loop a second
  list->autoScrollDelay = 500;
  list->autoScrollAccelTime = 200;
  list->RequestLayout();
  for (int frame = 0; frame < 350; ++frame) {
    gui_.Update(10);
    ASSERT_GE(list->GetOffset().x, 0.0f) << frame;
    ASSERT_LT(list->GetOffset().x, 105.0f) << frame;
  }
  EXPECT_EQ(stops_, 3);  // loops end at 1010, 2010 and 3010 ms, each starting the next at once
  EXPECT_TRUE(list->IsAnimating());
}

TEST_F(ScrollTest, PauseAtItemMovesFromChildToChild) {
  const auto list = MakeList(0, {50, 20}, 3, 30, 5);  // children at 0, 35 and 70; content 105
  list->wrapContent = true;
  list->autoScrollEnabled = true;
  list->autoScrollMode = ScrollContainer::PauseAtItem;
  list->autoScrollSpeed = 1000;
  list->autoScrollDelay = 100;
  list->RequestLayout();
  std::vector<float> rests;
  list->OnScrollStop->Connect([&](std::shared_ptr<ScrollContainer> l) { rests.push_back(l->GetOffset().x); });
  Run(1000);
  ASSERT_GE(rests.size(), 4u);
  EXPECT_NEAR(rests[0], 35, 1e-3);
  EXPECT_NEAR(rests[1], 70, 1e-3);
  EXPECT_NEAR(rests[2], 105, 1e-3);  // the first child of the next lap, which wraps to 0
  EXPECT_NEAR(rests[3], 35, 1e-3);

  // Right to left the children are mirrored (r2 at 0, r1 at 35, r0 at 70) and the steps go
  // backwards; from r0 to the last child of the lap before, right-aligned in the viewport:
  // 0 - 105 + 30 - 50 = -125, which wraps to 85.
  objects_.SetLanguage(kiv::locales::kArabic);
  list->SetLocalizeLayout(true);
  list->autoScrollEnabled = false;
  gui_.Update(0);
  ASSERT_FLOAT_EQ(probes_[0]->GetPosition().x, 70);
  list->ScrollToChild(probes_[0], 0);
  Run(100);
  rests.clear();
  list->autoScrollEnabled = true;
  Run(300);
  ASSERT_FALSE(rests.empty());
  EXPECT_NEAR(rests[0], -125, 1e-3);
  EXPECT_NEAR(list->GetOffset().x, 85, 1e-3);
}

TEST_F(ScrollTest, AutoScrollThatCouldNeverEndStartsNothing) {
  struct Row {
    const char* what;
    float speed;
    std::uint32_t mode;
    float viewport, row, spacing;
  } rows[] = {
      {"speed 0", 0, ScrollContainer::PauseAtStart, 50, 30, 5},
      {"a negative speed", -20, ScrollContainer::Continuous, 50, 30, 5},
      {"speed NaN", std::nanf(""), ScrollContainer::PauseAtItem, 50, 30, 5},
      // Content of 0.36: two laps of items reach no target a whole unit away.
      {"PauseAtItem over content shorter than 0.5", 40, ScrollContainer::PauseAtItem, 0.2f, 0.1f, 0.02f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    screen_->RemoveAllChildren();
    const auto list = MakeList(0, {r.viewport, 20}, 3, r.row, r.spacing);
    list->wrapContent = true;
    list->autoScrollEnabled = true;
    list->autoScrollMode = r.mode;
    list->autoScrollSpeed = r.speed;
    list->RequestLayout();
    Run(200);
    EXPECT_GT(list->GetContentSize().x, r.viewport);  // there was something to scroll
    EXPECT_TRUE(list->HasAutoScrollStarted());
    EXPECT_FALSE(list->IsAnimating());
    EXPECT_EQ(list->GetOffset().x, 0.0f);
  }
}

TEST_F(ScrollTest, TheBarFadesInWhileTheContentMovesAndOutAfterItsDisplayTime) {
  const auto list = MakeList(1, {50, 100}, 10, 30);
  list->barVisible = true;
  list->barDisplayTime = 1000;
  Run(600);
  EXPECT_EQ(list->GetBarOpacity(), 0.0f);
  Touch(1, D, {20, 20});
  Run(250);
  EXPECT_NEAR(list->GetBarOpacity(), 0.5f, 1e-6);  // half of the 500 ms smooth step
  Run(250);
  EXPECT_EQ(list->GetBarOpacity(), 1.0f);
  Touch(1, U, {20, 20});
  // The display time counts down from the release; the frame that reaches it starts the fade.
  Run(990);
  EXPECT_EQ(list->GetBarOpacity(), 1.0f);
  Run(10);
  EXPECT_LT(list->GetBarOpacity(), 1.0f);
  Run(500);
  EXPECT_EQ(list->GetBarOpacity(), 0.0f);
  // A display time of 0 keeps it shown.
  list->barDisplayTime = 0;
  Run(500);
  EXPECT_EQ(list->GetBarOpacity(), 1.0f);
  Run(5000);
  EXPECT_EQ(list->GetBarOpacity(), 1.0f);
  list->barVisible = false;
  Run(500);
  EXPECT_EQ(list->GetBarOpacity(), 0.0f);
}

TEST_F(ScrollTest, TheBarIsDrawnAlongTheEdgeWithAKnobForTheVisibleShare) {
  testkit::WickNode module("Module", "px");
  module.properties.Numbers("Size", {4, 4});
  testkit::WickMovie movie("m");
  movie.layers.push_back(testkit::WickLayer::Showing("px"));
  testkit::WickNode bank("SpriteBank", "bar");
  bank.children = {module.Bytes(), movie.Bytes()};
  gui_.loader.LoadSprites(wick_test::StreamOf(testkit::WickFile({bank.Bytes()}, "sprites")));
  const SpriteDesc sprite = gui_.loader.GetSprite(wick_test::PathOf("Sprites/bar/m"));
  ASSERT_TRUE(sprite.Movie());

  const auto list = MakeList(1, {50, 100}, 10, 30);  // content 300: the knob is a third
  list->barVisible = true;
  list->barDisplayTime = 0;
  list->barWidth = 2;
  list->barBackground = sprite;
  list->barKnob = sprite;
  list->ScrollToFraction(0, 0.5f);
  Run(250);  // the fade half-way
  for (const auto& p : probes_) p->colour = 0;
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  const testkit::PainterRecord record(painter);
  ASSERT_EQ(record.commands.size(), 4u);  // two triangles a sprite
  const float s = gui_.pixelScale;
  struct Box {
    float x0, y0, x1, y1;
  } boxes[] = {
      {57.5f, 10, 59.5f, 110},  // background: the right edge, 0.5 inside
      {57.5f, 10 + 0.5f * (100 - 100.0f / 3), 59.5f, 10 + 0.5f * (100 - 100.0f / 3) + 100.0f / 3},  // knob
  };
  // The sprite drawn by itself in white at trunc(0.5 x 255) alpha, for its vertex colour.
  SpriteDesc half = sprite;
  half.colour = 0x7FFFFFFFu;
  kiv::video::Painter reference(5000, 100, 100);
  GUIManager::RenderSpriteFrame(half, reference, {0, 0}, {4, 4});
  const std::uint32_t halfWhite = testkit::PainterRecord(reference).commands.at(0).vertices[0].colour;
  for (int i = 0; i < 2; ++i) {
    const testkit::RecordedCommand& a = record.commands[static_cast<std::size_t>(2 * i)];
    const testkit::RecordedCommand& b = record.commands[static_cast<std::size_t>(2 * i + 1)];
    EXPECT_NEAR(std::min(a.MinX(), b.MinX()), boxes[i].x0 * s, 1e-3) << i;
    EXPECT_NEAR(std::min(a.MinY(), b.MinY()), boxes[i].y0 * s, 1e-3) << i;
    EXPECT_NEAR(std::max(a.MaxX(), b.MaxX()), boxes[i].x1 * s, 1e-3) << i;
    EXPECT_NEAR(std::max(a.MaxY(), b.MaxY()), boxes[i].y1 * s, 1e-3) << i;
    EXPECT_EQ(a.vertices[0].colour, halfWhite) << i;
  }
}

TEST_F(ScrollTest, CloneKeepsTheSettingsButNoMotion) {
  const auto list = MakeList(1, {50, 100}, 10, 30);
  list->SetSnapAtChildren(1);
  list->wrapContent = true;
  list->autoScrollEnabled = true;
  list->autoScrollMode = ScrollContainer::Continuous;
  list->autoScrollSpeed = 30;
  list->autoScrollDelay = 700;
  list->autoScrollAccelTime = 90;
  list->barVisible = true;
  list->barWidth = 3;
  list->barDisplayTime = 40;
  list->ScrollToFraction(100, 0.5f);
  gui_.Update(20);
  const auto copy = std::static_pointer_cast<ScrollContainer>(list->Clone());
  EXPECT_EQ(copy->GetDirection(), 1);
  EXPECT_EQ(copy->GetSnapAtChildren(), 1u);
  EXPECT_TRUE(copy->wrapContent && copy->autoScrollEnabled && copy->barVisible);
  EXPECT_EQ(copy->autoScrollMode, ScrollContainer::Continuous);
  EXPECT_EQ(copy->autoScrollSpeed, 30.0f);
  EXPECT_EQ(copy->autoScrollDelay, 700);
  EXPECT_EQ(copy->autoScrollAccelTime, 90);
  EXPECT_EQ(copy->barWidth, 3.0f);
  EXPECT_EQ(copy->barDisplayTime, 40u);
  EXPECT_EQ(copy->GetContentSize(), list->GetContentSize());
  EXPECT_EQ(copy->GetOffset(), Vec2());
  EXPECT_FALSE(copy->IsAnimating());
  EXPECT_FALSE(copy->HasAutoScrollStarted());
  EXPECT_EQ(copy->GetChildCount(), 10u);
  EXPECT_NE(copy->OnScroll, list->OnScroll);
  // The clone waits the delay before its first auto-scroll.
  copy->Update(690);
  EXPECT_FALSE(copy->HasAutoScrollStarted());
  copy->Update(10);
  EXPECT_TRUE(copy->HasAutoScrollStarted());
}

TEST(ScrollButtons, ATapClicksTheButtonUnderTheFingerAndADragScrollsAndCancelsIt) {
  testkit::FakeVideo video;
  testkit::GuiObjects objects;
  GUIManager& gui = objects.gui;
  auto screen = std::make_shared<WidgetContainer>();
  screen->SetSize({256, 192});
  objects.layers.SetLayerContent(0, screen);
  objects.layers.ShowLayer(0, true, false);
  auto list = std::make_shared<ScrollContainer>();
  list->SetDirection(1);
  list->SetPosition({10, 10});
  list->SetSize({60, 100});
  std::string log;
  std::vector<std::shared_ptr<ButtonWidget>> buttons;
  for (int i = 0; i < 10; ++i) {
    auto b = std::make_shared<ButtonWidget>();
    b->SetName(kiv::String::Format("b%d", i));
    b->SetMinSize({0, 30});
    b->SetStretchFactor(0);
    const std::string name = "b" + std::to_string(i);
    b->OnPressed->Connect([&log, name](std::shared_ptr<ButtonWidget>) { Append(log, name + " pressed"); });
    b->OnClicked->Connect([&log, name](std::shared_ptr<ButtonWidget>) { Append(log, name + " clicked"); });
    b->OnCancelled->Connect([&log, name](std::shared_ptr<ButtonWidget>) { Append(log, name + " cancelled"); });
    list->AddChild(b);
    buttons.push_back(b);
  }
  screen->AddChild(list);
  const auto frame = [&](std::uint32_t ms) {
    video.driver.BeginFrame();
    video.driver.EndFrame();
    gui.Update(ms);
  };
  const auto touch = [&](PointerPhase phase, Vec2 at) { gui.HandlePointerEvent(testkit::Touch(1, phase, at)); };
  frame(0);

  touch(D, {30, 45});  // b1: 40 to 70
  touch(M, {31, 48});
  touch(U, {31, 48});
  EXPECT_EQ(log, "b1 pressed b1 clicked");

  log.clear();
  frame(16);
  touch(D, {30, 45});
  touch(M, {30, 40});  // more than 4 up: a drag
  EXPECT_EQ(log, "b1 pressed b1 cancelled");
  touch(M, {30, 20});
  frame(16);
  touch(U, {30, 20});
  frame(16);
  EXPECT_EQ(log, "b1 pressed b1 cancelled");
  EXPECT_GT(list->GetOffset().y, 20.0f);
  for (int i = 0; i < 100; ++i) frame(16);  // inertia dies away

  log.clear();
  const Vec2 finger{30, 45};
  int under = -1;
  for (int i = 0; i < 10; ++i) {
    if (buttons[static_cast<std::size_t>(i)]->HitTest(finger)) under = i;
  }
  ASSERT_GT(under, 1);
  touch(D, finger);
  touch(U, finger);
  const std::string name = "b" + std::to_string(under);
  EXPECT_EQ(log, name + " pressed " + name + " clicked");
}

}  // namespace
