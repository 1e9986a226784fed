// The timed progress bar: the fill from the two counts, the completion effect fired once per Bind,
// the hide sequence started by the movie's end, and the listener that goes with the bar when it
// is copied, moved or destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GUI/HUD/HUDGoalProgressBar.h"
#include "HudTree.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/GuiFixture.h"

namespace {

using hud_test::Make;

// Handles to the widgets of one bar tree, so a test can drive and read them without looking them
// up again. The root holds the rest of the tree, and the movie sits inside the hide sequence.
struct Panel {
  std::shared_ptr<StackContainer> root;
  std::shared_ptr<Widget> current, spring;
  std::shared_ptr<SequenceContainer> hide;
  std::shared_ptr<MovieWidget> movie, background;

  // Raises the finish event by hand with the movie as its sender, so no test has to play the movie
  // through.
  void EndMovie() const { movie->OnFinished->Raise(movie); }
  // Both halves count: a bound bar keeps its movie hidden until the effect fires, and a shown but
  // paused movie has not started.
  bool Fired() const { return movie->IsVisible() && !movie->GetMovie().paused; }
};

// The bar looks its widgets up by name, so these names are part of the contract and a changed one
// leaves that part unbound.
Panel MakePanel() {
  Panel p;
  p.current = Make<StackContainer>("g_current");
  p.spring = Make<StackContainer>("hs_spring");
  p.movie = Make<MovieWidget>("m1");
  p.hide = Make<SequenceContainer>("sc_hide", {p.movie});
  // A duration other than zero lets the reversed case tell the end, 400, from the start, 0.
  p.hide->SetDuration(400);
  p.background = Make<MovieWidget>("m_bg");
  p.root = Make<StackContainer>("hc_bar", {p.current, p.spring, p.hide, p.background});
  return p;
}

class TimedProgressBarTest : public testkit::GuiFixture {};

TEST_F(TimedProgressBarTest, TheCountsGiveTheFillAndAFullBarFiresTheEffect) {
  // With a total of 0 the elapsed count alone decides: 0 of 0 is an empty bar, while 5 of 0 is a
  // full one that fires. 1 of 3 gives a fill of 33.33 and leaves 66.67 to the spring.
  struct Case {
    std::uint32_t elapsed, total;
    float p;
    bool fires;
  } const cases[] = {
      {0, 0, 0.0f, false},  {5, 0, 100.0f, true}, {1, 3, 100.0f / 3.0f, false},
      {3, 3, 100.0f, true}, {0, 7, 0.0f, false},
  };
  for (const Case& c : cases) {
    // Each case needs its own panel and bar, because a bar that has fired stays spent until the
    // next Bind.
    const Panel panel = MakePanel();
    TimedProgressBar bar;
    bar.Bind(panel.root);
    ASSERT_FALSE(panel.movie->IsVisible()) << "armed: the movie waits hidden";
    ASSERT_FALSE(panel.background->IsVisible());
    bar.elapsed = c.elapsed;
    bar.total = c.total;
    bar.Update();
    EXPECT_NEAR(panel.current->GetStretchFactor(), c.p, 1e-4) << c.elapsed << "/" << c.total;
    EXPECT_NEAR(panel.spring->GetStretchFactor(), 100.0f - c.p, 1e-4) << c.elapsed << "/" << c.total;
    EXPECT_EQ(panel.Fired(), c.fires) << c.elapsed << "/" << c.total;
    EXPECT_EQ(panel.background->IsVisible(), c.fires) << c.elapsed << "/" << c.total;
    EXPECT_TRUE(panel.hide->IsPaused()) << "the hide sequence waits for the movie's end";
  }
}

TEST_F(TimedProgressBarTest, TheEffectFiresOncePerBindAndALowerValueDoesNotReArmIt) {
  const Panel panel = MakePanel();
  TimedProgressBar bar;
  bar.Bind(panel.root);
  bar.total = 4;
  bar.elapsed = 4;
  bar.Update();
  ASSERT_TRUE(panel.Fired());
  // The time serves as a marker: a second start would set it back to 0, so finding 250 later
  // proves that the movie was left alone.
  panel.movie->GetMovie().time = 250;  // the movie plays on
  // Hidden by hand for the same reason, since another firing would show it again.
  panel.background->SetVisible(false);
  bar.elapsed = 1;
  bar.Update();
  EXPECT_NEAR(panel.current->GetStretchFactor(), 25.0f, 1e-4) << "the lower fill shows again";
  // The count goes from 1 to 9 of 4, so the bar becomes full a second time without a Bind in
  // between.
  bar.elapsed = 9;
  bar.Update();
  EXPECT_EQ(panel.movie->GetMovie().time, 250u) << "no second start";
  EXPECT_FALSE(panel.background->IsVisible());

  // Bind re-arms; the counts stay, so the next update fires again.
  bar.Bind(panel.root);
  EXPECT_TRUE(panel.Fired()) << "Bind ends with an update of the kept counts";
  EXPECT_EQ(panel.movie->GetMovie().time, 0u);
  EXPECT_TRUE(panel.background->IsVisible());
}

TEST_F(TimedProgressBarTest, RefreshCopiesTheCountsAndReArmsTheEffect) {
  const Panel panel = MakePanel();
  TimedProgressBar done;
  done.Bind(panel.root);
  done.total = 2;
  done.elapsed = 2;
  done.Update();
  panel.movie->GetMovie().time = 300;
  panel.background->SetVisible(false);

  TimedProgressBar copy;
  // The copy is never bound directly; Refresh alone has to give it the root, the counts and an
  // effect that can fire again.
  copy.Refresh(done);
  EXPECT_EQ(copy.root, panel.root);
  EXPECT_EQ(copy.elapsed, 2u);
  EXPECT_EQ(copy.total, 2u);
  EXPECT_TRUE(panel.Fired());
  EXPECT_EQ(panel.movie->GetMovie().time, 0u) << "the copy started the movie anew";
  EXPECT_TRUE(panel.background->IsVisible());
}

TEST_F(TimedProgressBarTest, TheMovieEndRunsTheHideSequenceOnce) {
  const Panel panel = MakePanel();
  // Hidden first, so that the visibility checked after Bind can only come from Bind.
  panel.hide->SetVisible(false);
  TimedProgressBar bar;
  bar.Bind(panel.root);
  EXPECT_TRUE(panel.hide->IsVisible());
  EXPECT_EQ(panel.hide->GetElapsed(), 0u);
  bar.elapsed = bar.total = 1;
  bar.Update();
  panel.EndMovie();
  EXPECT_FALSE(panel.hide->IsPaused()) << "hiding";
  // Pausing by hand makes a second run of the handler noticeable, as it would set the sequence
  // going again.
  panel.hide->SetPaused(true);
  panel.EndMovie();
  EXPECT_TRUE(panel.hide->IsPaused()) << "the handler ran once";
}

TEST_F(TimedProgressBarTest, AReversedHideSequenceStartsAtItsEnd) {
  const Panel panel = MakePanel();
  panel.hide->SetReverse(true);
  // Set playing first, so that the pause checked below is the work of Bind and not the state it
  // found.
  panel.hide->Play();
  TimedProgressBar bar;
  bar.Bind(panel.root);
  EXPECT_EQ(panel.hide->GetElapsed(), panel.hide->GetDuration());
  EXPECT_TRUE(panel.hide->IsPaused());
}

TEST_F(TimedProgressBarTest, WidgetsOfTheWrongKindOrMissingAreSkipped) {
  // "m1" that is a sequence: no effect, the fill still shows.
  const auto current = Make<StackContainer>("g_current");
  const auto spring = Make<StackContainer>("hs_spring");
  const auto notMovie = Make<SequenceContainer>("m1");
  // Here "m1" is a sequence and "m_bg" a plain container. Both names exist but neither is a movie,
  // so the two movie fields must stay null.
  const auto root = Make<StackContainer>(
      "bar", {current, spring, Make<SequenceContainer>("sc_hide", {notMovie}), Make<StackContainer>("m_bg")});
  TimedProgressBar bar;
  bar.Bind(root);
  EXPECT_EQ(bar.completionMovie, nullptr);
  EXPECT_EQ(bar.backgroundMovie, nullptr);
  bar.elapsed = bar.total = 3;
  bar.Update();
  EXPECT_FLOAT_EQ(current->GetStretchFactor(), 100.0f);

  // Without "hs_spring" nothing is filled; an empty root binds nothing.
  const auto lone = Make<StackContainer>("g_current");
  TimedProgressBar half;
  // 1 of 2 would give a fill of 50, but without the spring the stretch must keep the default of a
  // newly made container.
  half.Bind(Make<StackContainer>("bar", {lone}));
  half.elapsed = 1;
  half.total = 2;
  half.Update();
  EXPECT_FLOAT_EQ(lone->GetStretchFactor(), Make<StackContainer>("fresh")->GetStretchFactor());
  TimedProgressBar none;
  none.Bind(nullptr);
  none.elapsed = 1;
  none.Update();
  EXPECT_EQ(none.current, nullptr);
}

// Run under AddressSanitizer: a bar that moved or died must not be reached by its movie's end.
TEST_F(TimedProgressBarTest, CopiedIntoAGrowingVectorOrDestroyedTheBarLeavesNoDanglingListener) {
  std::vector<Panel> panels;
  for (int i = 0; i < 5; ++i) panels.push_back(MakePanel());
  std::vector<TimedProgressBar> bars;
  for (const Panel& panel : panels) {
    // No capacity is reserved, so growing to five bars reallocates the vector and moves bars that
    // are already connected to their movies.
    bars.emplace_back();
    bars.back().Bind(panel.root);  // every later emplace moves the earlier bars
    bars.back().total = 1;
    bars.back().elapsed = 1;
    bars.back().Update();
  }
  for (const Panel& panel : panels) {
    // A count of 0 would mean that the listener was lost in a move, and 2 that the bar moved from
    // had kept its own.
    EXPECT_EQ(panel.movie->OnFinished->ConnectionCount(), 1u) << "one listener: the living bar's";
    panel.EndMovie();
    EXPECT_FALSE(panel.hide->IsPaused());
  }

  const Panel panel = MakePanel();
  {
    // The inner block ends the bar's life while the panel, and with it the movie, lives on.
    TimedProgressBar gone;
    gone.Bind(panel.root);
    gone.elapsed = gone.total = 1;
    gone.Update();
  }
  EXPECT_EQ(panel.movie->OnFinished->ConnectionCount(), 0u);
  panel.EndMovie();
  EXPECT_TRUE(panel.hide->IsPaused()) << "nobody listens any more";
}

}  // namespace
