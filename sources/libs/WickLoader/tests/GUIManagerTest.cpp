// Touches through the GUI manager as scenarios over one screen, and the manager's drawing of
// several roots.
//
// The screen (a plain container on layer 0), children in child order, each taking only touches
// inside its rectangle (or the ones it holds):
//   left      (0, 0)-(50, 50)   captures on Down
//   right     (50, 0)-(100, 50) captures on Down, exclusively
//   slider    (0, 50)-(50, 60)  captures on Down and gives the touch up when it moves
//   under     (0, 0)-(100, 60)  asked last; takes a touch that moves (like a scroll list)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/PainterRecord.h"

namespace {

using wick_test::Probe;

// A probe that takes only touches inside its rectangle (or the ones it holds).
class Target : public Probe {
 public:
  using Probe::Probe;
  void HandlePointerEvent(PointerEvent& e) override {
    if (e.capture.lock().get() != this && !HitTest(e.Position())) return;
    Probe::HandlePointerEvent(e);
  }
};

// The fake video, the GUI and the screen above, built fresh for each test or scenario.
struct World {
  World() {
    screen->SetName(kiv::String("screen"));
    left = Add("left", {0, 0}, {50, 50});
    left->onDown = Probe::OnDown::Capture;
    right = Add("right", {50, 0}, {50, 50});
    right->onDown = Probe::OnDown::CaptureExclusively;
    slider = Add("slider", {0, 50}, {50, 10});
    slider->onDown = Probe::OnDown::Capture;
    slider->releaseOnMove = true;
    under = Add("under", {0, 0}, {100, 60});
    under->captureMoves = true;
    layers.SetLayerContent(0, screen);
    layers.ShowLayer(0, true, false);
    gui.Update(0);
  }
  World(const World&) = delete;

  std::shared_ptr<Target> Add(const char* name, Vec2 at, Vec2 size) {
    auto p = std::make_shared<Target>(name, &log);
    p->SetPosition(at);
    p->SetSize(size);
    screen->AddChild(p);
    return p;
  }

  testkit::FakeVideo video;
  testkit::GuiObjects objects;
  GUIManager& gui = objects.gui;
  LayerManager& layers = objects.layers;
  std::string log;
  std::shared_ptr<WidgetContainer> screen = std::make_shared<WidgetContainer>();
  std::shared_ptr<Target> left, right, slider, under;
};

// One step of a scenario: a touch, CancelAllPointers, or the destruction of the "left" probe;
// then what the probes logged, and how many touches are tracked and captured afterwards.
struct Step {
  enum Kind { kTouch, kCancelAll, kDestroyLeft } kind;
  std::uint32_t id;
  PointerPhase phase;
  Vec2 at;
  const char* log;
  std::size_t tracks, captures;
};

Step T(std::uint32_t id, PointerPhase phase, Vec2 at, const char* log, std::size_t tracks, std::size_t captures) {
  return {Step::kTouch, id, phase, at, log, tracks, captures};
}

constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up, C = PointerPhase::Cancel;

TEST(GUIManager, TouchScenarios) {
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  } scenarios[] = {
      {"a captured touch goes to its capturer with the movement since its previous event",
       {T(1, D, {10, 10}, "left D1", 1, 1), T(1, M, {12, 13}, "left M1(2,3)", 1, 1),
        T(1, M, {70, 13}, "left M1(58,0)", 1, 1),  // over another widget: still the capturer's
        T(1, U, {70, 13}, "left U1", 0, 0)}},
      {"an exclusive capture cancels the others and keeps every other touch from the widgets",
       {T(1, D, {10, 10}, "left D1", 1, 1), T(2, D, {60, 10}, "right D2 left C1", 2, 1), T(3, D, {10, 10}, "", 3, 1),
        T(1, M, {11, 10}, "", 3, 1), T(2, U, {60, 10}, "right U2", 2, 0), T(3, U, {10, 10}, "left U3 under U3", 1, 0)}},
      {"cancelling all pointers tells every capturer in ascending touch id",
       {T(7, D, {10, 10}, "left D7", 1, 1),
        T(3, D, {20, 20}, "left D3", 2, 2),
        {Step::kCancelAll, 0, D, {}, "left C3 left C7", 2, 0},
        T(7, M, {11, 10}, "left M7(1,0) under M7(1,0)", 2, 1)}},
      {"a destroyed capturer: the next event goes down the tree",
       {T(1, D, {10, 10}, "left D1", 1, 1),
        {Step::kDestroyLeft, 0, D, {}, "", 1, 1},
        T(1, M, {11, 12}, "under M1(1,2)", 1, 1),
        T(1, U, {11, 12}, "under U1", 0, 0)}},
      {"a widget that gives the touch up passes it on with itself skipped",
       {T(5, D, {10, 55}, "slider D5", 1, 1), T(5, M, {14, 55}, "slider M5(4,0) under M5(0,0)", 1, 1),
        T(5, M, {15, 55}, "under M5(1,0)", 1, 1), T(5, C, {15, 55}, "under C5", 0, 0)}},
      {"a touch nobody captures is tracked until it ends",
       {T(9, D, {99, 59}, "under D9", 1, 0), T(9, M, {98, 59}, "under M9(-1,0)", 1, 1),
        T(9, U, {98, 59}, "under U9", 0, 0)}},
  };
  for (Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    World w;
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      w.log.clear();
      switch (step.kind) {
        case Step::kTouch:
          w.gui.HandlePointerEvent(testkit::Touch(step.id, step.phase, step.at));
          break;
        case Step::kCancelAll:
          w.gui.CancelAllPointers();
          break;
        case Step::kDestroyLeft:
          w.screen->RemoveChild(w.left);
          w.left.reset();
          break;
      }
      EXPECT_EQ(w.log, step.log) << "step " << i;
      EXPECT_EQ(w.gui.Tracks().size(), step.tracks) << "step " << i;
      EXPECT_EQ(w.gui.Captures().size(), step.captures) << "step " << i;
    }
  }
}

TEST(GUIManager, TrackFillsInThePositionsOfEarlierPhases) {
  class Recorder : public Probe {
   public:
    explicit Recorder(PointerEvent* out) : out_(out) {}
    void HandlePointerEvent(PointerEvent& e) override {
      *out_ = e;
      e.capture = weak_from_this();
    }

   private:
    PointerEvent* out_;
  };
  World w;
  PointerEvent seen;
  auto recorder = std::make_shared<Recorder>(&seen);
  recorder->SetName(kiv::String("recorder"));
  w.screen->RemoveAllChildren();
  w.screen->AddChild(recorder);
  w.gui.HandlePointerEvent(testkit::Touch(1, D, {3, 4}));
  w.gui.HandlePointerEvent(testkit::Touch(1, M, {5, 9}));
  EXPECT_FLOAT_EQ(seen.positions[0].x, 3.0f);  // the Down position, filled in from the track
  EXPECT_FLOAT_EQ(seen.positions[1].y, 9.0f);
  EXPECT_FLOAT_EQ(seen.delta.x, 2.0f);
  EXPECT_FLOAT_EQ(seen.delta.y, 5.0f);
  EXPECT_EQ(seen.capture.lock(), recorder);
  w.gui.HandlePointerEvent(testkit::Touch(1, U, {6, 9}));
  EXPECT_FLOAT_EQ(seen.positions[0].x, 3.0f);
  EXPECT_FLOAT_EQ(seen.positions[1].x, 5.0f);
  EXPECT_FLOAT_EQ(seen.delta.x, 1.0f);
  EXPECT_FLOAT_EQ(seen.delta.y, 0.0f);
}

TEST(GUIManager, WithoutRootsNothingIsTracked) {
  GUIManager alone;
  alone.HandlePointerEvent(testkit::Touch(1, D, {1, 1}));
  EXPECT_TRUE(alone.Tracks().empty());
  // A null root is kept: touches are tracked but reach nobody.
  alone.SetRoot(nullptr);
  alone.HandlePointerEvent(testkit::Touch(1, D, {1, 1}));
  EXPECT_EQ(alone.Tracks().size(), 1u);
  EXPECT_TRUE(alone.Captures().empty());
}

TEST(GUIManager, OnlyTheLastRootTakesTouchesAndTheOthersAreVeiled) {
  World w;
  w.gui.primitiveMaterial = testkit::GuiTestMaterial(5);
  std::string topLog;
  auto top = std::make_shared<StackContainer>();
  top->SetSize({40, 30});
  top->AddChild(Probe::Make("top", {0, 0}, {40, 30}, &topLog));
  w.gui.AddRoot(top);
  w.gui.HandlePointerEvent(testkit::Touch(1, D, {10, 10}));
  EXPECT_EQ(topLog, "top D1");
  EXPECT_EQ(w.log, "");
  // A disabled or hidden last root takes nothing, and the roots below still get nothing.
  topLog.clear();
  top->SetEnabled(false);
  w.gui.HandlePointerEvent(testkit::Touch(2, D, {10, 10}));
  top->SetEnabled(true);
  top->SetVisible(false);
  w.gui.HandlePointerEvent(testkit::Touch(3, D, {10, 10}));
  EXPECT_EQ(topLog + w.log, "");

  kiv::video::Painter painter(5000, 100, 100);
  w.gui.Render(painter, 0);
  const testkit::PainterRecord record(painter);
  // The first root (the layers, screen-sized) is veiled once: 75 % black over its own size.
  std::vector<const testkit::RecordedCommand*> veils;
  for (const auto& c : record.commands) {
    if (c.vertices[0].Argb() == GUIManager::kRootVeilColour) veils.push_back(&c);
  }
  ASSERT_EQ(veils.size(), 1u);
  EXPECT_EQ(record.MaterialOf(*veils[0]).variantKey, 5);
  EXPECT_FLOAT_EQ(veils[0]->MinX(), 0.0f);
  EXPECT_FLOAT_EQ(veils[0]->MinY(), 0.0f);
  EXPECT_FLOAT_EQ(veils[0]->MaxX(), 1024.0f);
  EXPECT_FLOAT_EQ(veils[0]->MaxY(), 768.0f);
}

TEST(GUIManager, UpdateReachesEveryRootAndLayerContent) {
  World w;
  auto second = Probe::Make("second", {0, 0}, {1, 1});
  w.gui.AddRoot(nullptr);
  w.gui.AddRoot(second);
  w.gui.Update(16);
  EXPECT_EQ(w.left->updates, 2);  // the world's first update and this one
  EXPECT_EQ(second->updates, 1);
}

}  // namespace

TEST(GUIManager, TouchesNoWidgetHoldsAreReported) {
  World w;
  std::string reported;
  w.gui.unclaimedTouch = [&reported](const PointerEvent& e) {
    static const char kLetters[] = "DMUC";
    reported += std::string(reported.empty() ? "" : " ") + kLetters[static_cast<int>(e.phase)] + std::to_string(e.id);
  };
  // Nobody takes the Down; the move is taken by the widget under it, and so is the rest.
  w.gui.HandlePointerEvent(testkit::Touch(9, D, {99, 59}));
  w.gui.HandlePointerEvent(testkit::Touch(9, M, {98, 59}));
  w.gui.HandlePointerEvent(testkit::Touch(9, U, {98, 59}));
  EXPECT_EQ(reported, "D9");
  // A captured touch is never reported; outside every widget a touch is, phase by phase.
  reported.clear();
  w.gui.HandlePointerEvent(testkit::Touch(1, D, {10, 10}));
  w.gui.HandlePointerEvent(testkit::Touch(1, U, {10, 10}));
  w.gui.HandlePointerEvent(testkit::Touch(2, D, {200, 200}));
  w.gui.HandlePointerEvent(testkit::Touch(2, U, {200, 200}));
  EXPECT_EQ(reported, "D2 U2");
  // An exclusive capture holds every other touch.
  reported.clear();
  w.gui.HandlePointerEvent(testkit::Touch(3, D, {60, 10}));
  w.gui.HandlePointerEvent(testkit::Touch(4, D, {200, 200}));
  EXPECT_EQ(reported, "");
}

TEST(GUIManager, WithoutRootsEveryTouchIsUnclaimed) {
  GUIManager alone;
  std::vector<std::uint32_t> reported;
  alone.unclaimedTouch = [&reported](const PointerEvent& e) { reported.push_back(e.id); };
  alone.HandlePointerEvent(testkit::Touch(5, D, {1, 1}));
  alone.SetRoot(nullptr);
  alone.HandlePointerEvent(testkit::Touch(6, D, {1, 1}));
  EXPECT_EQ(reported, (std::vector<std::uint32_t>{5, 6}));
}

// The scale fits the reference size (160 x 90) into the display: 16:9 windows of every size show
// exactly it, 4:3 and other taller ones the same width with more height, wider ones more width; a
// display without a size keeps the default scale. A second fit to the same size is no change.
TEST(GUIManager, TheScaleFitsTheReferenceSizeIntoTheDisplay) {
  struct Case {
    float width, height, scale, unitsWide, unitsHigh;
  };
  const Case cases[] = {
      {640, 360, 4.0f, 160, 90},
      {1280, 720, 8.0f, 160, 90},
      {1920, 1080, 12.0f, 160, 90},
      {1024, 768, 6.4f, 160, 120},
      {640, 480, 4.0f, 160, 120},
      {2560, 1080, 12.0f, 2560 / 12.0f, 90},
      {0, 0, GUIManager::kDefaultPixelScale, 0, 0},
  };
  for (const Case& c : cases) {
    GUIManager gui;
    gui.FitToDisplay(c.width, c.height);
    EXPECT_FLOAT_EQ(gui.pixelScale, c.scale) << c.width << " x " << c.height;
    EXPECT_FLOAT_EQ(gui.screenSize.x, c.unitsWide) << c.width << " x " << c.height;
    EXPECT_FLOAT_EQ(gui.screenSize.y, c.unitsHigh) << c.width << " x " << c.height;
    EXPECT_FLOAT_EQ(gui.visibleRect.x1, c.unitsWide);
    EXPECT_FLOAT_EQ(gui.visibleRect.y1, c.unitsHigh);
  }
  GUIManager gui;
  EXPECT_TRUE(gui.FitToDisplay(1280, 720));
  EXPECT_FALSE(gui.FitToDisplay(1280, 720));
  EXPECT_TRUE(gui.FitToDisplay(1024, 768)) << "a resized window";
  EXPECT_FLOAT_EQ(gui.screenSize.y, 120.0f);
}
