// The movie widget: its end and loop events, setting a movie, the aspect it reports to layout,
// fitting, filling and alignment in the painter's recorded commands, clipping and cloning.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"
#include "video/Painter.h"

namespace {

using wick_test::AddModule;
using wick_test::AddMovieShowing;
using wick_test::BankOfSize;
using wick_test::Describe;

// Counts the layout requests its children make.
class CountingContainer : public WidgetContainer {
 public:
  // Counts first, then forwards to the base class, so the parent still handles the request as an
  // ordinary container would.
  void RequestLayout() override {
    ++requests;
    WidgetContainer::RequestLayout();
  }
  int requests = 0;
};

class MovieWidgetTest : public testkit::GuiFixture {
 protected:
  // Tests name the movies by index, and the index is the order of the AddMovieShowing calls, so
  // swapping those calls changes what every test plays. One test appends a movie 2 of its own.
  MovieWidgetTest() {
    bank_ = BankOfSize(64, 64);
    const std::int32_t square = AddModule(*bank_, "square", {0, 0}, {10, 10});
    const std::int32_t wide = AddModule(*bank_, "wide", {0, 0}, {20, 10});
    // Movie 0: a square held for 1000 ms. Movie 1: twice as wide as high.
    AddMovieShowing(*bank_, "square", square);
    // The last key at 999 makes the movie 1000 ms long, with positions 0 to 999: a loop at 950
    // moved on by 60 lands on 10.
    bank_->SetPositionKeys(0, 0, {{0, 0, {0, 0}}, {999, 0, {0, 0}}});
    AddMovieShowing(*bank_, "wide", wide);
  }
  // The listeners capture the fixture and add to counters shared by every widget made here, so a
  // test with several widgets sees their sum.
  std::shared_ptr<MovieWidget> Make(std::uint32_t movie, bool loop) {
    auto w = std::make_shared<MovieWidget>();
    SpriteDesc d = Describe(bank_, movie);
    d.loop = loop ? 1 : 0;
    w->SetMovie(d);
    w->OnFinished->Connect([this](std::shared_ptr<Widget>) { ++finished_; });
    w->OnLoop->Connect([this](std::shared_ptr<Widget>) { ++loops_; });
    return w;
  }
  // The box of what the widget drew, in pixels.
  struct Box {
    float x0, y0, x1, y1;
    // The comparison is exact, without tolerance, so the expected boxes use whole numbers.
    bool operator==(const Box&) const = default;
  };
  // Renders into a fresh painter and joins the bounds of all recorded commands, so earlier draws
  // never count. An empty record fails the test but does not stop it.
  Box Drawn(MovieWidget& w) {
    kiv::video::Painter painter(5000, 100, 100);
    w.Render(painter, 0);
    const testkit::PainterRecord record(painter);
    EXPECT_FALSE(record.commands.empty());
    // Starts inside out, so the first command's bounds replace all four sides.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& c : record.commands) {
      box = {std::min(box.x0, c.MinX()), std::min(box.y0, c.MinY()), std::max(box.x1, c.MaxX()),
             std::max(box.y1, c.MaxY())};
    }
    return box;
  }

  std::shared_ptr<SpriteBank> bank_;
  int finished_ = 0;
  int loops_ = 0;
};

TEST_F(MovieWidgetTest, FinishedFiresOnceWhenTheEndIsReached) {
  auto w = Make(0, false);
  // The running sums are 500, 998 and 999. The last two steps would pass the end, but the position
  // stays at 999 and the event is not raised again.
  const std::uint32_t steps[] = {500, 498, 1, 100, 100};
  const int expected[] = {0, 0, 1, 1, 1};  // the position reaches 999 on the third step
  for (int i = 0; i < 5; ++i) {
    w->Update(steps[i]);
    EXPECT_EQ(finished_, expected[i]) << "after step " << i;
  }
  EXPECT_EQ(w->GetMovie().time, 999u);
  EXPECT_EQ(loops_, 0);
}

TEST_F(MovieWidgetTest, LoopFiresOncePerWrap) {
  auto w = Make(0, true);
  w->GetMovie().time = 950;
  w->Update(60);
  EXPECT_EQ(w->GetMovie().time, 10u);
  EXPECT_EQ(loops_, 1);
  // 10 + 500 = 510 is still inside the movie, so no event is due.
  w->Update(500);
  EXPECT_EQ(loops_, 1);
  w->Update(2500);  // more than one length in one update still wraps once
  EXPECT_EQ(loops_, 2);
  EXPECT_EQ(finished_, 0);
}

TEST_F(MovieWidgetTest, AListenerMayDropTheWidget) {
  // The listener holds the outer pointer, which holds the widget, which holds the listener.
  // Resetting the inner pointer breaks that ring and gives up the test's only owning reference
  // while Update is still running.
  auto holder = std::make_shared<std::shared_ptr<MovieWidget>>(Make(0, true));
  (*holder)->OnLoop->Connect([holder](std::shared_ptr<Widget>) { holder->reset(); });
  // A weak pointer, because an owning one would keep the widget alive and hide the result.
  std::weak_ptr<MovieWidget> watch = *holder;
  (*holder)->GetMovie().time = 990;
  (*holder)->Update(20);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(loops_, 1);
}

TEST_F(MovieWidgetTest, AQueueThatEndsWithoutBankFinishes) {
  auto w = Make(0, true);
  SpriteDesc queued = Describe(bank_, 0);
  // The queued entry has no bank. Only 10 ms pass, far less than the movie's length, so it is this
  // entry that ends play, not the movie's last position. The listeners from Make stay connected
  // when the movie is replaced.
  queued.queue.push_back({SpritePlayCommand::kPlay, nullptr, 0, 0, 0, 0});
  w->SetMovie(queued);
  w->Update(10);
  EXPECT_FALSE(w->GetMovie().bank);
  EXPECT_EQ(finished_, 1);
  w->Update(10);  // without a bank nothing more happens
  EXPECT_EQ(finished_, 1);
}

TEST_F(MovieWidgetTest, SettingAnEqualMovieChangesNothing) {
  auto parent = std::make_shared<CountingContainer>();
  auto w = std::make_shared<MovieWidget>();
  parent->AddChild(w);
  // Before any SetMovie the aspect is 0, and so are both derived sizes. This differs from setting
  // an empty description, which gives 1 at the end of this test.
  EXPECT_EQ(w->GetAspect(), 0.0f);
  EXPECT_EQ(w->GetWidthForHeight(10), 0.0f);
  EXPECT_EQ(w->GetHeightForWidth(10), 0.0f);
  // Clears whatever AddChild caused, so the count covers only the SetMovie calls.
  parent->requests = 0;
  w->SetMovie(Describe(bank_, 0));
  EXPECT_EQ(w->GetAspect(), 1.0f);
  EXPECT_EQ(parent->requests, 1);
  w->Update(300);
  w->SetMovie(SpriteDesc(w->GetMovie()));  // the description it holds: no restart, no layout
  EXPECT_EQ(w->GetMovie().time, 300u);
  w->SetMovie(Describe(bank_, 0));  // the same movie from its start: a restart, the same aspect
  EXPECT_EQ(w->GetMovie().time, 0u);
  EXPECT_EQ(parent->requests, 1);
  SpriteDesc once = Describe(bank_, 0);
  once.loop = 0;  // another play setting counts as a change
  w->SetMovie(once);
  EXPECT_EQ(w->GetMovie().loop, 0);
  w->SetMovie(Describe(bank_, 1));  // another aspect asks for layout
  EXPECT_EQ(w->GetAspect(), 2.0f);
  EXPECT_EQ(parent->requests, 2);
  // Width is height times aspect, 10 x 2, and height is width divided by aspect, 10 / 2.
  EXPECT_EQ(w->GetWidthForHeight(10), 20.0f);
  EXPECT_EQ(w->GetHeightForWidth(10), 5.0f);
  // The movie's own rectangle decides when it has one; a box without height gives 1.
  bank_->movies[0].hasRectangle = 1;
  // Top and bottom are both 5, so the height is 0 and no ratio can be formed.
  const float flat[4] = {0, 5, 30, 5};
  std::copy(flat, flat + 4, bank_->movies[0].rectangle);
  w->SetMovie(Describe(bank_, 0));
  EXPECT_EQ(w->GetAspect(), 1.0f);
  // Brings the aspect back to 2, so the 1 expected next cannot be left over from the flat
  // rectangle.
  w->SetMovie(Describe(bank_, 1));
  w->SetMovie(SpriteDesc());  // no bank: aspect 1
  EXPECT_EQ(w->GetAspect(), 1.0f);
}

TEST_F(MovieWidgetTest, MovieBoundsAreMeasuredOncePerBankMovie) {
  // Movie 2: the wide module moving right and up over 600 ms.
  const std::int32_t wide = bank_->FindModule(kiv::String("wide"));
  AddMovieShowing(*bank_, "moving", wide);
  // The 20 x 10 module is centred on its position. It covers x -10 to 10 at the start, y -10 to 0
  // at the middle key and x 50 to 70 at the last, which together give the box (-10, -10, 70, 5).
  bank_->SetPositionKeys(2, 0, {{0, 1, {0, 0}}, {300, 1, {40, -5}}, {599, 0, {60, 0}}});
  const SpriteDesc d = Describe(bank_, 2);
  // Joins the bounds of every millisecond as an independent reference. Asking for single frames
  // must not fill the bank's kept bounds, which is checked before the first widget exists.
  SpriteRect full = d.GetFrameBounds(0, SpriteTransform{});
  for (std::uint32_t t = 1; t < 600; ++t) {
    const SpriteRect frame = d.GetFrameBounds(t, SpriteTransform{});
    full = {std::min(full.minX, frame.minX), std::min(full.minY, frame.minY), std::max(full.maxX, frame.maxX),
            std::max(full.maxY, frame.maxY)};
  }
  ASSERT_EQ(full, (SpriteRect{-10, -10, 70, 5}));
  ASSERT_FALSE(bank_->movies[2].keptBounds);

  auto first = std::make_shared<MovieWidget>();
  first->SetMovie(d);
  ASSERT_TRUE(bank_->movies[2].keptBounds);
  EXPECT_EQ(*bank_->movies[2].keptBounds, full);
  EXPECT_EQ(first->GetAspect(), full.Width() / full.Height());

  // The layer changed behind the bank's back: a widget that measured again would see it.
  bank_->movies[2].layers[0].positions.keys[1].value = {400, -5};
  // Measured again, the box would reach x = 410 and the aspect would be 420 / 15 = 28 instead of
  // 80 / 15.
  auto second = std::make_shared<MovieWidget>();
  second->SetMovie(Describe(bank_, 2));
  EXPECT_EQ(second->GetAspect(), first->GetAspect());
  // New keys through the bank are measured again.
  bank_->SetPositionKeys(2, 0, {{0, 0, {0, 0}}});
  EXPECT_FALSE(bank_->movies[2].keptBounds);
  auto third = std::make_shared<MovieWidget>();
  third->SetMovie(Describe(bank_, 2));
  EXPECT_EQ(third->GetAspect(), 2.0f);
}

TEST_F(MovieWidgetTest, FitFillAndAlignmentPlaceTheFrame) {
  gui_.pixelScale = 1;
  struct Case {
    const char* what;
    std::uint8_t keep;
    std::int32_t fitting, alignment;
    Box box;
  };
  // Fitting scales the 10 x 10 movie by 10, the smaller ratio, leaving 100 spare in x: alignment
  // offsets it by 0, 50 or 100. Filling scales by 20, overflowing by 100 in y: the offset is 0,
  // -50 or -100. Without the kept ratio each axis is scaled by itself, and fitting and alignment
  // have no effect.
  const Case cases[] = {
      {"fit, centred", 1, AspectFit::kFit, AspectFit::kCenter, {50, 0, 150, 100}},
      {"fit, left", 1, AspectFit::kFit, AspectFit::kTopOrLeft, {0, 0, 100, 100}},
      {"fit, right", 1, AspectFit::kFit, AspectFit::kBottomOrRight, {100, 0, 200, 100}},
      {"fill, centred", 1, AspectFit::kFill, AspectFit::kCenter, {0, -50, 200, 150}},
      {"fill, top", 1, AspectFit::kFill, AspectFit::kTopOrLeft, {0, 0, 200, 200}},
      {"fill, bottom", 1, AspectFit::kFill, AspectFit::kBottomOrRight, {0, -100, 200, 100}},
      {"stretched", 0, AspectFit::kFill, AspectFit::kBottomOrRight, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = Make(0, true);  // a square movie in a 200 x 100 widget
    w->SetSize({200, 100});
    w->keepAspectRatio = c.keep;
    w->fitting = c.fitting;
    w->alignment = c.alignment;
    EXPECT_EQ(Drawn(*w), c.box);
  }
  // Placed in a parent, the frame follows the global position.
  auto parent = std::make_shared<WidgetContainer>();
  parent->SetPosition({7, 3});
  auto w = Make(0, true);
  parent->AddChild(w);
  w->SetSize({200, 100});
  // The parent's (7, 3) plus the centred offset of 50 in x.
  EXPECT_EQ(Drawn(*w), (Box{57, 3, 157, 103}));
  EXPECT_EQ(w->GetDrawPosition(), (Vec2{57, 3}));
  EXPECT_EQ(w->GetDrawSize(), (Vec2{100, 100}));
}

TEST_F(MovieWidgetTest, ClipImageCutsAFilledFrameAtTheEdges) {
  gui_.pixelScale = 2;
  auto w = Make(0, true);
  w->SetPosition({10, 10});
  w->SetSize({100, 50});
  w->fitting = AspectFit::kFill;
  // Filling makes a 100 x 100 frame that starts 25 above the widget, so y runs from -15 to 85 in
  // layout units, doubled by the pixel scale.
  EXPECT_EQ(Drawn(*w), (Box{20, -30, 220, 170}));
  w->clipImage = 1;
  kiv::video::Painter painter(5000, 100, 100);
  w->Render(painter, 0);
  EXPECT_EQ(painter.clipStack.depth, 0u);  // popped again
  EXPECT_EQ(painter.clippingEnabled, 0);
  const testkit::PainterRecord record(painter);
  ASSERT_FALSE(record.commands.empty());
  // The widget's rectangle in pixels is (20, 20) to (220, 120). The recorded geometry itself must
  // lie inside it.
  for (const auto& c : record.commands) {
    EXPECT_GE(c.MinX(), 20.0f);
    EXPECT_LE(c.MaxX(), 220.0f);
    EXPECT_GE(c.MinY(), 20.0f);
    EXPECT_LE(c.MaxY(), 120.0f);
  }
}

TEST_F(MovieWidgetTest, NothingIsDrawnOrRaisedWithoutAMovie) {
  auto w = std::make_shared<MovieWidget>();
  w->OnFinished->Connect([this](std::shared_ptr<Widget>) { ++finished_; });
  // A size other than zero, so the empty record comes from the missing movie and not from an empty
  // rectangle.
  w->SetSize({10, 10});
  kiv::video::Painter painter(5000, 100, 100);
  w->Render(painter, 0);
  EXPECT_TRUE(testkit::PainterRecord(painter).commands.empty());
  w->Update(100);
  EXPECT_EQ(finished_, 0);
}

TEST_F(MovieWidgetTest, ClonesKeepSettingsAndPlayStateButNotListeners) {
  auto w = Make(1, false);
  w->SetName(kiv::String("mc_portrait"));
  // These four settings all differ from what a new widget has, so a clone that merely kept its
  // defaults would fail.
  w->fitting = AspectFit::kFill;
  w->alignment = AspectFit::kBottomOrRight;
  w->clipImage = 1;
  w->keepAspectRatio = 0;
  w->Update(40);
  auto copy = std::static_pointer_cast<MovieWidget>(w->Clone());
  EXPECT_STREQ(copy->GetTypeName(), "MovieWidget");
  EXPECT_TRUE(copy->IsKindOf(Widget::StaticTypeId()));
  EXPECT_STREQ(copy->GetName().CStr(), "mc_portrait");
  EXPECT_EQ(copy->fitting, AspectFit::kFill);
  EXPECT_EQ(copy->alignment, AspectFit::kBottomOrRight);
  EXPECT_EQ(copy->clipImage, 1);
  EXPECT_EQ(copy->keepAspectRatio, 0);
  EXPECT_EQ(copy->GetAspect(), 2.0f);
  EXPECT_TRUE(copy->GetMovie().Equals(w->GetMovie()));
  EXPECT_EQ(copy->GetMovie().loop, 0);
  // The clone has an event object of its own, so listeners on the source do not hear the clone.
  EXPECT_EQ(copy->OnFinished->ConnectionCount(), 0u);
  EXPECT_NE(copy->OnFinished, w->OnFinished);
}

}  // namespace
