// The sliding transform container's step queue over `Update (ms)`, the drawing transform of
// TransformContainer2 as the painter sees it, and the sequence container's key tracks, timeline,
// events and touch gate.
//
// The screen (a plain container on layer 0, 256 x 192) holds the container under test at
// (20, 30), 100 x 50.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransformContainer.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/EaseCurve.h"
#include "testkit/GuiFixture.h"
#include "video/Painter.h"

namespace {

using wick_test::Probe;
constexpr auto D = PointerPhase::Down, U = PointerPhase::Up;

// Remembers the painter's transform and colour it was drawn with.
class Seen : public Probe {
 public:
  explicit Seen(const char* name) : Probe(name) {}
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override {
    Probe::Render(painter, ms);
    transform = painter.Transform();
    clipTransform = painter.PostClipTransform();
    colour = static_cast<std::uint32_t>(painter.colourMultiplier);
  }
  // Where the painter's transform takes a pixel point.
  Vec2 Map(Vec2 p) const {
    float x = p.x, y = p.y, z = 0;
    transform.Apply(x, y, z);
    return {x, y};
  }
  kiv::video::PainterTransform transform, clipTransform;
  std::uint32_t colour = 0;
};

class TransformTest : public testkit::GuiFixture {
 protected:
  TransformTest() {
    screen_->SetSize({256, 192});
    layers_.SetLayerContent(0, screen_);
    layers_.ShowLayer(0, true, false);
    gui_.Update(0);
  }
  template <class C>
  std::shared_ptr<C> Place(std::shared_ptr<C> c, const char* name = "under test") {
    c->SetName(kiv::String(name));
    c->SetPosition({20, 30});
    c->SetSize({100, 50});
    screen_->AddChild(c);
    return c;
  }
  std::shared_ptr<ButtonWidget> AddButton(WidgetContainer& to) {
    auto b = std::make_shared<ButtonWidget>();
    b->SetName(kiv::String("b"));
    b->OnClicked->Connect([this](std::shared_ptr<ButtonWidget>) { ++clicks_; });
    to.AddChild(b);
    return b;
  }
  // A video frame, then a Down and an Up (a button clicks at most once a frame).
  void Tap(Vec2 at) {
    video_.driver.BeginFrame();
    video_.driver.EndFrame();
    gui_.HandlePointerEvent(testkit::Touch(1, D, at));
    gui_.HandlePointerEvent(testkit::Touch(1, U, at));
  }

  std::shared_ptr<WidgetContainer> screen_ = std::make_shared<WidgetContainer>();
  int clicks_ = 0;
};

// --- TransformContainer ---

TEST_F(TransformTest, EachTransitionStartsJustOffTheScreenOnItsSide) {
  struct Row {
    std::int32_t transition;
    Vec2 full;  // the offset at value 0
  } rows[] = {
      {kTransitionTop, {0, -50 - 30}},     // above the top: -height - y
      {kTransitionBottom, {0, 192 - 30}},  // below the bottom: screen height - y
      {kTransitionLeft, {-100 - 20, 0}},   // past the left: -width - x
      {kTransitionRight, {256 - 20, 0}},   // past the right: screen width - x
      {kTransitionNone, {100, 50}},        // the size
      {77, {100, 50}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.transition);
    screen_->RemoveAllChildren();
    auto c = Place(std::make_shared<TransformContainer>());
    c->AddUniformTween(r.transition, kEaseLinear, 100, 0.0f);
    c->AddTween(r.transition, kEaseLinear, 100, 0.0f, 1.0f);
    gui_.Update(10);
    EXPECT_EQ(c->GetOffset(), r.full);
    gui_.Update(100);  // the hold ends; the tween starts at 0
    EXPECT_EQ(c->GetOffset(), r.full);
    gui_.Update(50);
    EXPECT_NEAR(c->GetOffset().x, r.full.x * 0.5f, 1e-4);
    EXPECT_NEAR(c->GetOffset().y, r.full.y * 0.5f, 1e-4);
    gui_.Update(60);
    EXPECT_EQ(c->GetOffset(), Vec2());
    EXPECT_EQ(c->GetStepCount(), 0u);
  }
}

TEST_F(TransformTest, StepsCompleteOneAnUpdateWithoutCarryingTime) {
  auto c = Place(std::make_shared<TransformContainer>());
  std::vector<std::string> log;
  c->OnFinished->Connect(
      [&](std::shared_ptr<TransformContainer> t) { log.push_back("finished " + std::to_string(t->GetStepCount())); });
  c->AddTween(kTransitionLeft, kEaseLinear, 250, 0.0f, 1.0f);
  c->AddTween(kTransitionLeft, kEaseLinear, 100, 1.0f, 0.0f);
  EXPECT_EQ(c->GetOffset(), Vec2());  // nothing applied before the first update
  struct Frame {
    std::uint32_t ms;
    std::uint32_t steps, elapsed;
    float progress;
  } frames[] = {
      {100, 2, 100, 0.4f}, {100, 2, 200, 0.8f}, {100, 1, 0, 0.0f},  // 300 > 250: done; the 50 left over are dropped
      {100, 1, 100, 1.0f},                                          // equal to the duration: shown at 1, not yet done
      {1, 0, 0, 1.0f},                                              // the next update with time completes it
  };
  for (const Frame& f : frames) {
    gui_.Update(f.ms);
    EXPECT_EQ(c->GetStepCount(), f.steps);
    EXPECT_EQ(c->GetElapsed(), f.elapsed);
    EXPECT_FLOAT_EQ(c->GetProgress(), f.progress);
  }
  EXPECT_EQ(log, std::vector<std::string>{"finished 0"});
  EXPECT_FLOAT_EQ(c->GetOffset().x, -120);  // slid back out
  gui_.Update(100);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TransformTest, ASlideInFromTheLoaderHoldsOneStepAndFinishesOnce) {
  auto c = Place(std::make_shared<TransformContainer>());
  int finished = 0;
  c->OnFinished->Connect([&](std::shared_ptr<TransformContainer>) { ++finished; });
  c->AddTween(kTransitionRight, kEaseQuadraticOut, 300, 0.0f, 1.0f);
  EXPECT_EQ(c->GetStepCount(), 1u);
  EXPECT_EQ(c->GetOffset(), Vec2());
  gui_.Update(16);
  const float v = EaseCurve_Evaluate(kEaseQuadraticOut, 16.0f / 300.0f);
  EXPECT_FLOAT_EQ(c->GetOffset().x, 236 * (1 - v));
  for (int i = 0; i < 17; ++i) gui_.Update(16);  // 288 ms
  EXPECT_EQ(finished, 0);
  gui_.Update(16);  // 304 > 300
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(c->GetOffset(), Vec2());
}

TEST_F(TransformTest, SkippingTheHoldStartsTheSlideOutAtOnce) {
  auto c = Place(std::make_shared<TransformContainer>());
  c->AddTween(kTransitionBottom, kEaseLinear, 100, 0.0f, 1.0f);
  c->AddUniformTween(kTransitionBottom, kEaseLinear, 5000, 1.0f);
  c->AddTween(kTransitionBottom, kEaseLinear, 100, 1.0f, 0.0f);
  for (int i = 0; i < 3; ++i) gui_.Update(60);  // in, and into the hold
  ASSERT_EQ(c->GetStepCount(), 2u);
  EXPECT_EQ(c->GetOffset(), Vec2());
  c->SkipStep();
  EXPECT_EQ(c->GetStepCount(), 1u);
  EXPECT_EQ(c->GetElapsed(), 0u);
  gui_.Update(25);
  EXPECT_FLOAT_EQ(c->GetProgress(), 0.25f);
  EXPECT_FLOAT_EQ(c->GetOffset().y, 162 * 0.25f);
  c->SkipStep();
  c->SkipStep();  // nothing left: no effect
  EXPECT_EQ(c->GetStepCount(), 0u);
}

TEST_F(TransformTest, AListenerQueueingStepsSeesTheFirstAppliedAtZero) {
  auto c = Place(std::make_shared<TransformContainer>());
  c->AddTween(kTransitionTop, kEaseLinear, 50, 0.0f, 1.0f);
  c->OnFinished->Connect([](std::shared_ptr<TransformContainer> t) {
    if (t->GetStepCount() == 0) t->AddTween(kTransitionLeft, kEaseLinear, 100, 0.0f, 1.0f);
  });
  gui_.Update(40);
  gui_.Update(40);
  EXPECT_EQ(c->GetStepCount(), 1u);
  EXPECT_EQ(c->GetProgress(), 0.0f);
  EXPECT_EQ(c->GetOffset(), Vec2(-120, 0));
}

TEST_F(TransformTest, AZeroDurationStepNeverEndsAndShowsZeroUntilTimePasses) {
  auto c = Place(std::make_shared<TransformContainer>());
  c->AddTween(kTransitionLeft, kEaseLinear, 0, 0.0f, 1.0f);
  gui_.Update(0);
  EXPECT_EQ(c->GetProgress(), 0.0f);
  EXPECT_EQ(c->GetOffset(), Vec2(-120, 0));
  gui_.Update(10);
  EXPECT_EQ(c->GetProgress(), 1.0f);
  EXPECT_EQ(c->GetOffset(), Vec2());
  for (int i = 0; i < 100; ++i) gui_.Update(1000);
  EXPECT_EQ(c->GetStepCount(), 1u);
}

TEST_F(TransformTest, QueuedStepsKeepTouchesFromTheContent) {
  auto c = Place(std::make_shared<TransformContainer>());
  AddButton(*c);
  c->AddUniformTween(kTransitionNone, kEaseLinear, 100, 1.0f);
  gui_.Update(10);
  Tap({50, 50});
  EXPECT_EQ(clicks_, 0);
  gui_.Update(200);
  ASSERT_EQ(c->GetStepCount(), 0u);
  Tap({50, 50});
  EXPECT_EQ(clicks_, 1);
}

TEST_F(TransformTest, TheContentMovesWithTheOffsetAndTheCloneKeepsTheSteps) {
  auto c = Place(std::make_shared<TransformContainer>());
  auto p = std::make_shared<Probe>("p");
  c->AddChild(p);
  c->AddTween(kTransitionLeft, kEaseLinear, 100, 0.0f, 1.0f);
  gui_.Update(50);
  EXPECT_FLOAT_EQ(p->GetGlobalPosition().x, 20 - 60);
  EXPECT_EQ(c->GetGlobalPosition(), Vec2(20, 30));  // the container's own rectangle stays
  const auto copy = std::static_pointer_cast<TransformContainer>(c->Clone());
  EXPECT_EQ(copy->GetStepCount(), 1u);
  EXPECT_EQ(copy->GetElapsed(), 0u);
  EXPECT_EQ(copy->GetOffset(), Vec2());
  EXPECT_NE(copy->OnFinished, c->OnFinished);
}

// --- TransformContainer2 ---

TEST_F(TransformTest, TheContentTransformScalesAndTurnsAboutThePivot) {
  gui_.pixelScale = 2.0f;
  auto c = Place(std::make_shared<TransformContainer2>());
  auto seen = std::make_shared<Seen>("seen");
  c->AddChild(seen);
  const float quarter = 3.1415927f / 2;
  struct Row {
    const char* what;
    Vec2 scale;
    float angle;
    std::int32_t h, v;
    Vec2 point, lands;  // a pixel point and where it is drawn
  } rows[] = {
      {"identity", {1, 1}, 0, 0, 0, {57, 81}, {57, 81}},
      // Centre pivot at (40 + 100, 60 + 50): twice as far from it.
      {"scale about the centre", {2, 2}, 0, 0, 0, {150, 110}, {160, 110}},
      {"scale about the top left",
       {2, 3},
       0,
       TransformContainer2::PivotLeft,
       TransformContainer2::PivotTop,
       {50, 70},
       {60, 90}},
      {"scale about the bottom right",
       {0.5f, 0.5f},
       0,
       TransformContainer2::PivotRight,
       TransformContainer2::PivotBottom,
       {140, 110},
       {190, 135}},
      // A quarter turn: right of the pivot goes up the screen (counter-clockwise).
      {"a quarter turn", {1, 1}, quarter, 0, 0, {150, 110}, {140, 100}},
      {"a quarter turn of a point below", {1, 1}, quarter, 0, 0, {140, 120}, {150, 110}},
      {"scale then turn",
       {2, 1},
       quarter,
       TransformContainer2::PivotLeft,
       TransformContainer2::PivotTop,
       {45, 60},
       {40, 50}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    c->contentScale = r.scale;
    c->contentAngle = r.angle;
    c->pivotH = r.h;
    c->pivotV = r.v;
    kiv::video::Painter painter(5000, 100, 100);
    gui_.Render(painter, 0);
    const Vec2 lands = seen->Map(r.point);
    EXPECT_NEAR(lands.x, r.lands.x, 1e-3);
    EXPECT_NEAR(lands.y, r.lands.y, 1e-3);
    // The depth row is zero and the clip transform is the identity while the content draws.
    EXPECT_EQ(seen->transform.matrix[10], 0.0f);
    EXPECT_FALSE(seen->clipTransform.active);
    // Put back after.
    EXPECT_FALSE(painter.Transform().active);
  }
}

TEST_F(TransformTest, TheContentColourMultipliesThePaintersAndIsPutBack) {
  auto c = Place(std::make_shared<TransformContainer2>());
  auto seen = std::make_shared<Seen>("seen");
  c->AddChild(seen);
  struct Row {
    std::int32_t before;
    std::uint32_t content, seen;
  } rows[] = {
      {-1, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {-1, 0x80FF4000u, 0x80FF4000u},
      {static_cast<std::int32_t>(0x80808080u), 0x80FFFFFFu, 0x40808080u},  // 0.502 x 0.502 x 255 = 64.25
      {static_cast<std::int32_t>(0xFF336699u), 0x7F000000u, 0x7F000000u},
  };
  for (const Row& r : rows) {
    c->contentColour = r.content;
    kiv::video::Painter painter(5000, 100, 100);
    painter.colourMultiplier = r.before;
    gui_.Render(painter, 0);
    EXPECT_EQ(seen->colour, r.seen) << std::hex << r.content;
    EXPECT_EQ(painter.colourMultiplier, r.before);
  }
}

// Under no tint the product is looked up: every byte in every channel must come out as the
// arithmetic the header gives (each byte times 1/255, multiplied, times 255, truncated).
TEST_F(TransformTest, TheProductUnderNoTintIsTheArithmeticForEveryByte) {
  const float k = TransformContainer2::kByteToUnit;
  for (std::uint32_t c = 0; c < 256; ++c) {
    const auto expected = static_cast<std::uint32_t>(255.0f * k * (static_cast<float>(c) * k) * 255.0f) & 0xFFu;
    for (const int shift : {0, 8, 16, 24}) {
      const std::uint32_t own = 0x5A5A5A5Au & ~(0xFFu << shift);
      const std::uint32_t colour = own | (c << shift);
      const std::uint32_t product = TransformContainer2::MultiplyColours(0xFFFFFFFFu, colour);
      EXPECT_EQ((product >> shift) & 0xFFu, expected) << c << " at " << shift;
      // The other channels are 0x5A under white whatever this one holds.
      EXPECT_EQ(product & ~(0xFFu << shift),
                TransformContainer2::MultiplyColours(0xFFFFFFFFu, own) & ~(0xFFu << shift));
    }
  }
  // A tint other than white takes the arithmetic in full.
  EXPECT_EQ(TransformContainer2::MultiplyColours(0x80808080u, 0x80FFFFFFu), 0x40808080u);
}

TEST_F(TransformTest, TheContentFactorShiftsLayoutAndTouches) {
  auto c = Place(std::make_shared<TransformContainer2>());
  Margins m;
  m.left = m.right = 10;
  m.top = m.bottom = 5;
  c->SetMargins(m);
  auto b = AddButton(*c);
  c->contentFactor = {0.25f, 0.25f};
  gui_.Update(0);
  // Inner size 80 x 40: shifted by (20, 10) from the inner corner (30, 35).
  EXPECT_EQ(b->GetGlobalPosition(), Vec2(50, 45));
  // Scale and angle change the drawing only: the unscaled corner still takes the touch.
  c->contentScale = {0.1f, 0.1f};
  c->contentAngle = 1.0f;
  Tap({51, 46});
  EXPECT_EQ(clicks_, 1);
  const auto copy = std::static_pointer_cast<TransformContainer2>(c->Clone());
  EXPECT_EQ(copy->contentFactor, Vec2(0.25f, 0.25f));
  EXPECT_EQ(copy->contentScale, Vec2(0.1f, 0.1f));
  EXPECT_EQ(copy->contentAngle, 1.0f);
  EXPECT_EQ(copy->GetMargins(), m);
}

// --- SequenceContainer ---

// A container as the loader builds it from a delay, a duration, an easing and the two states.
std::shared_ptr<SequenceContainer> Sequence(std::uint32_t delay, std::uint32_t duration, Vec2 scale0, Vec2 scale1,
                                            std::uint32_t easing = kEaseLinear) {
  auto s = std::make_shared<SequenceContainer>();
  const auto keys = [&](std::uint32_t at, Vec2 scale) {
    s->AddFactorKey(at, {}, easing);
    s->AddScaleKey(at, scale, easing);
    s->AddAngleKey(at, 0, easing);
    s->AddColourKey(at, {1, 1, 1, 1}, easing);
  };
  if (delay != 0) keys(0, scale0);
  keys(delay, scale0);
  keys(delay + duration, scale1);
  s->SetDuration(delay + duration);
  return s;
}

TEST_F(TransformTest, ASequenceHoldsItsDelayThenPlaysToTheEndAndFinishes) {
  auto s = Place(Sequence(500, 1000, {0.5f, 0.5f}, {1, 1}));
  int finished = 0;
  s->OnFinished->Connect([&](std::shared_ptr<SequenceContainer>) { ++finished; });
  const auto scaleAt = [&] {
    s->Sample();
    return s->contentScale.x;
  };
  // Not played: paused at the start.
  gui_.Update(700);
  EXPECT_EQ(s->GetElapsed(), 0u);
  EXPECT_EQ(scaleAt(), 0.5f);
  s->Play();
  struct Frame {
    std::uint32_t ms;
    float scale;
    int finished;
  } frames[] = {{250, 0.5f, 0}, {250, 0.5f, 0}, {500, 0.75f, 0}, {400, 0.95f, 0}, {100, 1.0f, 1}, {500, 1.0f, 1}};
  for (const Frame& f : frames) {
    gui_.Update(f.ms);
    EXPECT_NEAR(scaleAt(), f.scale, 1e-6) << s->GetElapsed();
    EXPECT_EQ(finished, f.finished);
  }
  EXPECT_TRUE(s->IsPaused());
  EXPECT_EQ(s->GetElapsed(), 1500u);
}

TEST_F(TransformTest, ACycledSequenceWrapsAndRaisesCycleOnce) {
  auto s = Place(Sequence(500, 1000, {0.5f, 0.5f}, {1, 1}));
  int cycles = 0, finished = 0;
  s->OnCycle->Connect([&](std::shared_ptr<SequenceContainer>) { ++cycles; });
  s->OnFinished->Connect([&](std::shared_ptr<SequenceContainer>) { ++finished; });
  s->SetCycled(true);
  s->Play();
  gui_.Update(1400);
  gui_.Update(200);
  EXPECT_EQ(s->GetElapsed(), 100u);
  EXPECT_EQ(cycles, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(s->IsPaused());
  // The last key eases towards the first while cycled.
  auto loop = Place(Sequence(0, 1000, {0, 0}, {1, 1}), "loop");
  loop->AddScaleKey(1000, {1, 1}, kEaseLinear);
  loop->SetDuration(2000);
  loop->SetCycled(true);
  loop->Play();
  gui_.Update(1500);
  loop->Sample();
  EXPECT_FLOAT_EQ(loop->contentScale.x, 0.5f);
}

TEST_F(TransformTest, ReverseAndZeroDuration) {
  auto s = Place(Sequence(500, 1000, {0.5f, 0.5f}, {1, 1}));
  int finished = 0;
  s->OnFinished->Connect([&](std::shared_ptr<SequenceContainer>) { ++finished; });
  s->Play();
  gui_.Update(1000);
  s->Sample();
  EXPECT_FLOAT_EQ(s->contentScale.x, 0.75f);
  s->SetReverse(true);
  EXPECT_EQ(s->GetElapsed(), 500u);
  EXPECT_EQ(s->SequenceTime(), 1000u);  // the same place
  gui_.Update(250);
  s->Sample();
  EXPECT_FLOAT_EQ(s->contentScale.x, 0.625f);  // on its way back
  // Played reversed: sequence time 0 at once, finished by the next update.
  s->Play();
  EXPECT_EQ(s->SequenceTime(), 0u);
  gui_.Update(1);
  EXPECT_EQ(finished, 1);
  // A duration of 0 keeps elapsed at 0 and raises nothing.
  auto zero = Place(Sequence(0, 0, {2, 2}, {3, 3}), "zero");
  int zeroEvents = 0;
  zero->OnFinished->Connect([&](std::shared_ptr<SequenceContainer>) { ++zeroEvents; });
  zero->OnCycle->Connect([&](std::shared_ptr<SequenceContainer>) { ++zeroEvents; });
  zero->Play();
  gui_.Update(100);
  EXPECT_EQ(zero->GetElapsed(), 0u);
  EXPECT_EQ(zeroEvents, 0);
  zero->Sample();  // keys of one time keep their order, and the search stops at the first
  EXPECT_EQ(zero->contentScale, Vec2(2, 2));
}

TEST_F(TransformTest, ColourKeysPackAsGuiColoursAndReachThePainter) {
  auto s = Place(std::make_shared<SequenceContainer>());
  auto seen = std::make_shared<Seen>("seen");
  s->AddChild(seen);
  s->AddColourKey(0, {1, 0.5f, 0, 1}, kEaseLinear);
  s->AddColourKey(100, {0, 0, 1, 0.5f}, kEaseLinear);
  s->SetDuration(200);
  kiv::video::Painter painter(5000, 100, 100);
  gui_.Render(painter, 0);
  EXPECT_EQ(s->contentColour, 0xFFFF7F00u);
  EXPECT_EQ(seen->colour, 0xFFFF7F00u);
  EXPECT_EQ(painter.colourMultiplier, -1);
  // Keys added out of order are sorted before the search.
  s->AddColourKey(50, {0, 1, 0, 1}, kEaseLinear);
  s->Play();
  gui_.Update(50);
  gui_.Render(painter, 0);
  EXPECT_EQ(s->contentColour, 0xFF00FF00u);
  // Without keys the tracks give the defaults.
  auto bare = Place(std::make_shared<SequenceContainer>(), "bare");
  bare->Sample();
  EXPECT_EQ(bare->contentColour, 0xFFFFFFFFu);
  EXPECT_EQ(bare->contentScale, Vec2(1, 1));
  EXPECT_EQ(bare->contentFactor, Vec2());
  EXPECT_EQ(bare->contentAngle, 0.0f);
}

TEST_F(TransformTest, ARunningSequenceKeepsTouchesFromItsContent) {
  auto s = Place(Sequence(0, 300, {1, 1}, {1, 1}));
  AddButton(*s);
  gui_.Update(0);
  Tap({50, 50});
  EXPECT_EQ(clicks_, 1);  // paused
  s->Play();
  gui_.Update(100);
  Tap({50, 50});
  EXPECT_EQ(clicks_, 1);
  gui_.Update(300);
  Tap({50, 50});
  EXPECT_EQ(clicks_, 2);  // finished
  const auto copy = std::static_pointer_cast<SequenceContainer>(s->Clone());
  EXPECT_EQ(copy->GetDuration(), 300u);
  EXPECT_EQ(copy->GetElapsed(), 0u);
  EXPECT_TRUE(copy->IsPaused());
  EXPECT_NE(copy->OnFinished, s->OnFinished);
}

}  // namespace
