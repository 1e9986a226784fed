// Buttons, sensors and button containers driven through the GUI manager: scenarios of touches and
// frames with the events each one raises, the visuals of the states, the container's state
// children by name, and handlers that take the widget out of its tree while it raises an event.
//
// The screen (a plain container on layer 0 covering the GUI):
//   a        button (10, 10)-(30, 20)
//   b        button (50, 10)-(70, 20)
//   s        sensor (10, 30)-(30, 40)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SpriteKit.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"

namespace {

// One-letter aliases keep a touch script short enough to read as a row in the tables below.
constexpr auto D = PointerPhase::Down, M = PointerPhase::Move, U = PointerPhase::Up, C = PointerPhase::Cancel;

// Entries are joined by single spaces, so one string comparison checks which events were raised,
// how often and in what order, for example "a toggled a clicked".
void Append(std::string& log, const std::string& entry) {
  if (!log.empty()) log += " ";
  log += entry;
}

// Builds the whole screen and connects a logging handler to the events under test. Scenarios
// change widget settings through a, b and s, drive the GUI with Touch and Frame, and read the
// outcome from log and the widget states.
struct World {
  World() {
    screen->SetName(kiv::String("screen"));
    screen->SetSize({256, 192});
    a = AddButton("a", {10, 10});
    b = AddButton("b", {50, 10});
    s = std::make_shared<SensorWidget>();
    s->SetName(kiv::String("s"));
    s->SetPosition({10, 30});
    s->SetSize({20, 10});
    // Parallel to names below: the entry at index i is logged under the name at index i, so both
    // arrays and the loop bound of 5 have to change together.
    const std::shared_ptr<SensorWidget::Event> events[] = {s->OnPressed, s->OnMoved, s->OnReleased, s->OnCancelled,
                                                           s->OnCheckedChanged};
    const char* names[] = {"pressed", "moved", "released", "cancelled", "checked"};
    for (int i = 0; i < 5; ++i) {
      // The name is built once and stored in the handler, while log is reached through this, so
      // the World has to stay at its address as long as the handlers can run.
      events[i]->Connect(
          [this, name = std::string("s ") + names[i]](std::shared_ptr<SensorWidget>) { Append(log, name); });
    }
    screen->AddChild(s);
    layers.SetLayerContent(0, screen);
    layers.ShowLayer(0, true, false);
    // One update with no elapsed time runs before a scenario changes any setting.
    gui.Update(0);
  }
  // The handlers hold this, and gui and layers refer into objects. A copy would have widgets that
  // log into the first World.
  World(const World&) = delete;

  // Creates a 20 by 10 button at the given position, connects its four events to the log and adds
  // it to the screen. The screen and the caller then share ownership of it.
  std::shared_ptr<ButtonWidget> AddButton(const char* name, Vec2 at) {
    auto button = std::make_shared<ButtonWidget>();
    button->SetName(kiv::String(name));
    button->SetPosition(at);
    button->SetSize({20, 10});
    // Copied by value into each handler, so the handlers do not depend on the name pointer or on
    // this local after the function returns.
    const std::string prefix = std::string(name) + " ";
    button->OnPressed->Connect([this, prefix](std::shared_ptr<ButtonWidget>) { Append(log, prefix + "pressed"); });
    button->OnClicked->Connect([this, prefix](std::shared_ptr<ButtonWidget>) { Append(log, prefix + "clicked"); });
    button->OnCancelled->Connect([this, prefix](std::shared_ptr<ButtonWidget>) { Append(log, prefix + "cancelled"); });
    button->OnToggled->Connect([this, prefix](std::shared_ptr<ButtonWidget>) { Append(log, prefix + "toggled"); });
    screen->AddChild(button);
    return button;
  }
  // A new video frame (the button's click counter follows it) and a GUI update.
  void Frame() {
    // Touches sent between two calls of Frame belong to the same video frame. The scenario where
    // two lifts click once relies on this: the second lift is silent, and a new click counts again
    // only after a Frame.
    video.driver.BeginFrame();
    video.driver.EndFrame();
    gui.Update(16);
  }
  // Runs no update. Events are raised while the touch is handled, so the log can be checked right
  // after this call, whereas a visual state needs a Frame first.
  void Touch(std::uint32_t id, PointerPhase phase, Vec2 at) { gui.HandlePointerEvent(testkit::Touch(id, phase, at)); }

  // Members are built in this order and destroyed in reverse, so the fake video exists before the
  // GUI objects and outlives them.
  testkit::FakeVideo video;
  testkit::GuiObjects objects;
  GUIManager& gui = objects.gui;
  LayerManager& layers = objects.layers;
  std::string log;
  // Initialized here rather than in the constructor body, because AddButton already adds to the
  // screen there.
  std::shared_ptr<WidgetContainer> screen = std::make_shared<WidgetContainer>();
  std::shared_ptr<ButtonWidget> a, b;
  std::shared_ptr<SensorWidget> s;
};

// A touch, or a frame after which button a's visual state (or -1) and the sensor's state (or -1)
// are checked; then what was raised.
struct Step {
  bool frame;
  std::uint32_t id;
  PointerPhase phase;
  Vec2 at;
  // The exact events expected from this step; an empty string means that nothing may be raised.
  const char* log;
  // Minus one skips the check, so a frame can look at the button, the sensor, both or neither.
  int aState = -1;
  int sState = -1;
};

// Leaves both expected states at their default of -1, so a touch step checks events alone.
Step T(std::uint32_t id, PointerPhase phase, Vec2 at, const char* log) { return {false, id, phase, at, log}; }
// The id, phase and position are fillers that RunScenario does not read for a frame. The empty log
// is checked, so a frame that raises an event fails the step.
Step F(int aState = -1, int sState = -1) { return {true, 0, D, {}, "", aState, sState}; }

struct Scenario {
  const char* name;
  // Changes settings before the first frame; nullptr gives an empty function, and the widgets keep
  // their defaults.
  std::function<void(World&)> setUp;
  std::vector<Step> steps;
};

// Plays one script in a World of its own, so captures, toggles and settings cannot leak from one
// scenario into the next.
void RunScenario(const Scenario& scenario) {
  SCOPED_TRACE(scenario.name);
  World w;
  // The test is needed because calling an empty std::function throws.
  if (scenario.setUp) scenario.setUp(w);
  // Lets the settings take effect before the first step. Whatever this frame logs is dropped by
  // the clear at the start of each step.
  w.Frame();
  int n = 0;
  for (const Step& step : scenario.steps) {
    // Adds the step's index, counted from 0, to a failure message. The checks are of the EXPECT
    // kind, so later steps still run after a mismatch.
    SCOPED_TRACE(testing::Message() << "step " << n++);
    // Each step is compared with its own events, not with the sum of the script so far.
    w.log.clear();
    if (step.frame) {
      w.Frame();
    } else {
      w.Touch(step.id, step.phase, step.at);
    }
    EXPECT_EQ(w.log, step.log);
    // The guard also keeps -1 from being cast to a huge unsigned value.
    if (step.aState >= 0) {
      EXPECT_EQ(w.a->GetState(), static_cast<std::uint32_t>(step.aState));
    }
    if (step.sState >= 0) {
      EXPECT_EQ(w.s->GetState(), static_cast<std::uint32_t>(step.sState));
    }
  }
}

// Copied into int constants because the state parameters of F are int, which leaves room for -1.
constexpr int kDefault = ButtonWidget::Default, kPressed = ButtonWidget::Pressed, kToggled = ButtonWidget::Toggled,
              kDisabled = ButtonWidget::Disabled;

TEST(ButtonScenarios, ThroughTheGuiManager) {
  // Positions sit on and just past the edges of a, which spans x 10 to 30 and y 10 to 20. The
  // corner (30, 20) still counts as inside, and x = 31 is outside. In the grown area, half of the
  // width 20 adds 10 on each side, giving x 0 to 40: 0.5 and 40 hit, 40.5 misses. Where b takes an
  // exclusive capture, "b pressed" comes before "a cancelled", and the later lift of the first
  // touch is silent.
  const Scenario scenarios[] = {
      {"down and up in one frame: pressed and clicked, the visual never Pressed",
       nullptr,
       {T(1, D, {15, 15}, "a pressed"), T(1, U, {15, 15}, "a clicked"), F(kDefault)}},
      {"a held touch shows Pressed; lifting it clicks",
       nullptr,
       {T(1, D, {15, 15}, "a pressed"), F(kPressed), T(1, M, {30, 20}, ""), F(kPressed), T(1, U, {30, 20}, "a clicked"),
        F(kDefault)}},
      {"two touches lifted from a multi-touch button in one frame click once",
       [](World& w) { w.a->multiTouch = true; },
       {T(1, D, {12, 12}, "a pressed"), T(2, D, {25, 15}, "a pressed"), T(1, U, {12, 12}, "a clicked"),
        T(2, U, {25, 15}, ""), F(), T(3, D, {12, 12}, "a pressed"), T(3, U, {12, 12}, "a clicked")}},
      {"sliding out cancels, and the lift clicks nothing",
       nullptr,
       {T(1, D, {15, 15}, "a pressed"), T(1, M, {31, 15}, "a cancelled"), F(kDefault), T(1, U, {31, 15}, "")}},
      {"Autopress: a touch that slides in presses, and lifting it inside clicks",
       [](World& w) { w.a->eventPolicy = ButtonWidget::Autopress; },
       {T(1, D, {5, 5}, ""), T(1, M, {15, 15}, "a pressed"), F(kPressed), T(1, U, {15, 15}, "a clicked")}},
      {"without Autopress a touch that slides in is ignored",
       nullptr,
       {T(1, D, {5, 5}, ""), T(1, M, {15, 15}, ""), T(1, U, {15, 15}, "")}},
      {"toggleable: each click toggles before it clicks; the visual alternates",
       [](World& w) { w.a->SetToggleable(true); },
       {T(1, D, {15, 15}, "a pressed"), T(1, U, {15, 15}, "a toggled a clicked"), F(kToggled),
        T(1, D, {15, 15}, "a pressed"), F(kPressed), T(1, U, {15, 15}, "a toggled a clicked"), F(kDefault)}},
      {"the capture is exclusive: a second finger reaches no widget",
       nullptr,
       {T(1, D, {15, 15}, "a pressed"), T(2, D, {55, 15}, ""), T(2, U, {55, 15}, ""), T(1, U, {15, 15}, "a clicked")}},
      {"with MultiTouch the capture is not exclusive",
       [](World& w) { w.a->multiTouch = w.b->multiTouch = true; },
       {T(1, D, {15, 15}, "a pressed"), T(2, D, {55, 15}, "b pressed"), T(2, U, {55, 15}, "b clicked"),
        T(1, U, {15, 15}, "a clicked")}},
      {"an exclusive capture cancels a multi-touch button's touch",
       [](World& w) { w.a->multiTouch = true; },
       {T(1, D, {15, 15}, "a pressed"), T(2, D, {55, 15}, "b pressed a cancelled"), T(1, U, {15, 15}, ""),
        T(2, U, {55, 15}, "b clicked")}},
      {"touch area grown by half the width on each side",
       [](World& w) { w.a->touchGrow.left = w.a->touchGrow.right = 0.5f; },
       {T(1, D, {0.5f, 15}, "a pressed"), T(1, M, {40, 15}, ""), T(1, U, {40, 15}, "a clicked"),
        T(2, D, {40.5f, 15}, ""), T(2, U, {40.5f, 15}, "")}},
      {"a disabled button takes no touch and shows Disabled",
       [](World& w) { w.a->SetEnabled(false); },
       {F(kDisabled), T(1, D, {15, 15}, ""), T(1, U, {15, 15}, "")}},
      {"a cancelled touch cancels",
       nullptr,
       {T(1, D, {15, 15}, "a pressed"), T(1, C, {15, 15}, "a cancelled"), F(kDefault)}},
  };
  for (const Scenario& scenario : scenarios) RunScenario(scenario);
}

constexpr int kIdle = SensorWidget::Idle, kHeld = SensorWidget::Pressed, kOff = SensorWidget::Disabled;

TEST(SensorScenarios, ThroughTheGuiManager) {
  // The sensor spans x 10 to 30 and y 30 to 40. Unlike the button, it reports moves, and a move
  // that leaves the area raises "moved" before "cancelled". With interceptCursor the move to x = 8
  // is still outside and silent, while the one to x = 12 raises "pressed" and no "moved". In the
  // last scenario the sensor's own multiTouch lets the second finger reach a, but a's exclusive
  // capture then cancels the sensor's touch.
  const Scenario scenarios[] = {
      {"a touch down on the right and bottom edges presses (the area is closed)",
       nullptr,
       {T(1, D, {30, 40}, "s pressed"), F(-1, kHeld), T(1, U, {30, 40}, "s released"), F(-1, kIdle)}},
      {"moving one unit out cancels; the later lift raises nothing",
       nullptr,
       {T(1, D, {15, 35}, "s pressed"), T(1, M, {31, 35}, "s moved s cancelled"), F(-1, kIdle), T(1, U, {31, 35}, "")}},
      {"CaptureCursor keeps the touch: still pressed outside, and a lift outside releases",
       [](World& w) { w.s->captureCursor = true; },
       {T(1, D, {15, 35}, "s pressed"), T(1, M, {80, 80}, "s moved"), F(-1, kHeld), T(1, U, {80, 80}, "s released")}},
      {"InterceptCursor: a touch that slides in presses on its first move inside",
       [](World& w) { w.s->interceptCursor = true; },
       {T(1, D, {5, 35}, ""), T(1, M, {8, 35}, ""), T(1, M, {12, 35}, "s pressed"), T(1, U, {12, 35}, "s released")}},
      {"without InterceptCursor a touch that slides in is ignored",
       nullptr,
       {T(1, D, {5, 35}, ""), T(1, M, {12, 35}, ""), T(1, U, {12, 35}, "")}},
      {"a check box flips on each release, after OnReleased; a cancel does not flip it",
       [](World& w) { w.s->isCheckBox = true; },
       {T(1, D, {15, 35}, "s pressed"), T(1, U, {15, 35}, "s released s checked"), T(2, D, {15, 35}, "s pressed"),
        T(2, C, {15, 35}, "s cancelled"), T(3, D, {15, 35}, "s pressed"), T(3, U, {15, 35}, "s released s checked")}},
      {"the sensor's capture is exclusive unless MultiTouch",
       [](World& w) { w.s->multiTouch = true; },
       {T(1, D, {15, 35}, "s pressed"), T(2, D, {15, 15}, "a pressed s cancelled"), T(2, U, {15, 15}, "a clicked")}},
  };
  for (const Scenario& scenario : scenarios) RunScenario(scenario);

  // Disabled while idle: state 2 at the next update; enabled again: 0.
  World w;
  // Makes the release further down visible through GetChecked, since a check box flips on release
  // and not on cancel.
  w.s->isCheckBox = true;
  w.s->SetEnabled(false);
  w.Frame();
  EXPECT_EQ(w.s->GetState(), static_cast<std::uint32_t>(kOff));
  w.s->SetEnabled(true);
  w.Frame();
  EXPECT_EQ(w.s->GetState(), static_cast<std::uint32_t>(kIdle));
  // Pressed and then disabled: pressed until the touch ends.
  w.Touch(1, D, {15, 35});
  // Disabling does not cancel a touch that is already held: the next frame still reports Pressed,
  // and the lift counts as a release, so the check box goes from 0 to 1.
  w.s->SetEnabled(false);
  w.Frame();
  EXPECT_EQ(w.s->GetState(), static_cast<std::uint32_t>(kHeld));
  w.Touch(1, U, {15, 35});
  EXPECT_EQ(w.s->GetChecked(), 1u);
  // With the touch gone, this update is the first one that can show Disabled.
  w.Frame();
  EXPECT_EQ(w.s->GetState(), static_cast<std::uint32_t>(kOff));
}

// For each event, a handler empties the screen and clears the layer while the widget is still
// raising that event. The test then checks that the widgets are freed, that no capture is left,
// and that the GUI still accepts input.
TEST(ButtonScenarios, AHandlerThatRemovesTheScreenLeavesNothingDangling) {
  struct Case {
    const char* what;
    // Receives the closing action and hooks it to one event. A function is needed for each case
    // because button and sensor events pass different widget types.
    std::function<void(World&, std::function<void()>)> connect;
    std::vector<std::pair<PointerPhase, Vec2>> touches;
  } cases[] = {
      {"a button's click",
       [](World& w, std::function<void()> close) {
         w.a->OnClicked->Connect([close](std::shared_ptr<ButtonWidget>) { close(); });
       },
       {{D, {15, 15}}, {U, {15, 15}}}},
      {"a button's cancel while sliding out",
       [](World& w, std::function<void()> close) {
         // The move to x = 35 passes the right edge of a at 30, which cancels the press and runs
         // the handler. The lift that follows then arrives for a widget that has already left the
         // tree.
         w.a->OnCancelled->Connect([close](std::shared_ptr<ButtonWidget>) { close(); });
       },
       {{D, {15, 15}}, {M, {35, 15}}, {U, {35, 15}}}},
      {"a sensor's release",
       [](World& w, std::function<void()> close) {
         w.s->OnReleased->Connect([close](std::shared_ptr<SensorWidget>) { close(); });
       },
       {{D, {15, 35}}, {U, {15, 35}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    int closed = 0;
    // Both calls matter: the first takes the widgets out of the screen, the second takes the
    // screen out of the GUI. The World still owns the empty screen itself.
    c.connect(w, [&w, &closed] {
      ++closed;
      w.screen->RemoveAllChildren();
      w.layers.SetLayerContent(0, nullptr);
    });
    // Weak pointers observe the widgets without keeping them alive. The World's own pointers are
    // reset next, after connect has used them, because otherwise the expired checks below could
    // not succeed.
    const std::weak_ptr<Widget> button = w.a, sensor = w.s;
    w.a.reset();
    w.b.reset();
    w.s.reset();
    w.Frame();
    for (const auto& [phase, at] : c.touches) w.Touch(1, phase, at);
    // Proves that the handler ran, and that it ran once, before the checks on what it left behind.
    EXPECT_EQ(closed, 1);
    // Checked after the touches have returned, so a reference held just for the duration of the
    // event is allowed, but one that stays behind fails.
    EXPECT_TRUE(button.expired());
    EXPECT_TRUE(sensor.expired());
    EXPECT_TRUE(w.gui.Captures().empty());
    // No expectation follows: a frame and a tap where a used to be have to run through without
    // touching a freed widget.
    w.Frame();
    w.Touch(2, D, {15, 15});
    w.Touch(2, U, {15, 15});
  }
}

// Supplies a bank with four movies, so a test can tell from the movie number which state's visual
// a button shows.
class ButtonVisuals : public testkit::GuiFixture {
 protected:
  ButtonVisuals() {
    bank_ = wick_test::BankOfSize(64, 64);
    // The order matters: the movies get indices 0 to 3 in this order, and the tests use a state's
    // value as its movie index.
    for (const char* name : {"default", "pressed", "toggled", "disabled"}) {
      wick_test::AddMovieShowing(*bank_, name, wick_test::AddModule(*bank_, name, {0, 0}, {8, 8}));
    }
  }
  SpriteDesc Sprite(std::uint32_t movie) const { return wick_test::Describe(bank_, movie); }

  std::shared_ptr<SpriteBank> bank_;
};

// Gives a button backgrounds for some states, brings it into one state and checks which background
// is shown. For example, with backgrounds for 0 and 2, a pressed button has none of its own and
// shows movie 2, the toggled one, rather than the default.
TEST_F(ButtonVisuals, StatesFallBackToEachOtherAndToDefault) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> backgrounds;  // states that have one (movie index = state)
    bool pressed, toggled, enabled;
    // 9 lies outside the movie indices 0 to 3, so it cannot be mistaken for a real one.
    std::uint32_t shown;  // movie shown, or 9 for none
  } cases[] = {
      {"pressed with its own", {0, 1, 2}, true, false, true, 1},
      {"pressed falls back to toggled", {0, 2}, true, false, true, 2},
      {"toggled falls back to pressed", {0, 1}, false, true, true, 1},
      {"disabled falls back to default", {0, 1, 2}, false, false, false, 0},
      {"nothing at all", {}, true, false, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto button = std::make_shared<ButtonWidget>();
    button->SetSize({20, 10});
    for (std::uint32_t state : c.backgrounds) button->SetStateBackground(state, Sprite(state));
    // Only the disabled state gets an icon, so the icon check below also shows that the other
    // states do not borrow it.
    button->SetStateIcon(ButtonWidget::Disabled, Sprite(3));
    // The button has no parent here and gets the event directly; (1, 1) lies inside its 20 by 10
    // area.
    PointerEvent down = testkit::Touch(1, D, {1, 1});
    if (c.pressed) button->HandlePointerEvent(down);
    // The button was not made toggleable, yet a toggled state set from code is still expected to
    // show.
    button->SetToggled(c.toggled);
    button->SetEnabled(c.enabled);
    // The press and the flags reach the visual in this update, so the background is read after it.
    button->Update(16);
    const SpriteDesc& shown = button->GetBackground();
    // The movie number is read only when there is a bank; a description without one counts as
    // showing nothing.
    EXPECT_EQ(shown.bank != nullptr ? shown.movie : 9u, c.shown);
    EXPECT_EQ(button->GetIcon().bank != nullptr, !c.enabled);
  }

  // Setting the current state's visual applies it at once.
  auto button = std::make_shared<ButtonWidget>();
  // No update runs in this part. Movie 2 has to appear at once for the current state, and the
  // visual set for Pressed must leave it alone.
  button->SetStateBackground(ButtonWidget::Default, Sprite(2));
  EXPECT_EQ(button->GetBackground().movie, 2u);
  button->SetStateBackground(ButtonWidget::Pressed, Sprite(1));
  EXPECT_EQ(button->GetBackground().movie, 2u);
}

// Sets values that differ from a new button's, clones it, and checks which of them the copy
// carries over.
TEST_F(ButtonVisuals, CloneKeepsTheVisualsAndSettingsButNotTheListenersOrState) {
  auto button = std::make_shared<ButtonWidget>(kiv::String("OK"));
  button->SetStateBackground(ButtonWidget::Pressed, Sprite(1));
  button->touchGrow.left = 0.25f;
  button->eventPolicy = ButtonWidget::Autopress;
  button->multiTouch = true;
  button->SetToggleable(true);
  button->SetToggled(true);
  int raised = 0;
  button->OnToggled->Connect([&raised](std::shared_ptr<ButtonWidget>) { ++raised; });
  auto copy = std::static_pointer_cast<ButtonWidget>(button->Clone());
  EXPECT_STREQ(copy->GetText().CStr(), "OK");
  // Compares pointers: the copy shares the sprite bank instead of duplicating it.
  EXPECT_EQ(copy->GetStateBackground(ButtonWidget::Pressed).bank, bank_);
  EXPECT_EQ(copy->touchGrow.left, 0.25f);
  EXPECT_EQ(copy->eventPolicy, static_cast<std::uint32_t>(ButtonWidget::Autopress));
  EXPECT_TRUE(copy->multiTouch);
  EXPECT_TRUE(copy->IsToggleable());
  // The original was toggled on before the clone, so the copy carries the ability to toggle but
  // not the current position.
  EXPECT_FALSE(copy->IsToggled());
  EXPECT_EQ(copy->OnToggled->ConnectionCount(), 0u);
  // Toggling the copy must not reach the handler connected to the original, so the count stays 0.
  copy->SetToggled(true);
  EXPECT_EQ(raised, 0);
}

// A container whose state children are plain widgets named after the states.
class ButtonContainers : public testkit::GuiFixture {
 protected:
  static std::shared_ptr<WidgetContainer> Named(const char* name) {
    auto w = std::make_shared<WidgetContainer>();
    w->SetName(kiv::String(name));
    return w;
  }
};

TEST_F(ButtonContainers, StateChildrenAreFoundByNameAlsoAfterARename) {
  auto container = std::make_shared<ButtonContainer>();
  // An ASSERT, because the next lines dereference child 0. A new container already holds its
  // sensor, and that is its one child.
  ASSERT_EQ(container->GetChildCount(), 1u);
  EXPECT_EQ(container->GetChildAt(0), container->GetSensors().front());
  EXPECT_STREQ(container->GetChildAt(0)->GetName().CStr(), "_sensor");

  // The lookup ignores case: "default" here and "PRESSED" below both match their states.
  auto normal = Named("default");
  auto other = Named("other");
  container->AddChild(normal);
  container->AddChild(other);
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Default), normal);
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Pressed), nullptr);
  other->SetName(kiv::String("PRESSED"));
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Pressed), other);
  // A rename works in both directions: the child is found under its new state and no longer under
  // the old one.
  other->SetName(kiv::String("Checked"));
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Pressed), nullptr);
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Checked), other);
  container->RemoveChild(other);
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Checked), nullptr);

  // The sensor stays whatever is removed.
  container->RemoveChild(container->GetSensors().front());
  container->RemoveChildAt(0);
  EXPECT_EQ(container->GetChildCount(), 2u);
  container->RemoveAllChildren();
  ASSERT_EQ(container->GetChildCount(), 1u);
  EXPECT_EQ(container->GetChildAt(0), container->GetSensors().front());
  // Removing a child also ends its role as a state child, so no stale pointer is returned.
  EXPECT_EQ(container->GetStateChild(ButtonContainer::Default), nullptr);
}

// Brings the sensor into a state by real touches and flags, then checks each child's visibility.
// With just Default and Checked present, a pressed sensor shows Checked and hides Default.
TEST_F(ButtonContainers, TheSensorsStateShowsOneChild) {
  struct Case {
    const char* what;
    std::vector<const char*> children;
    bool press, checked, enabled;
    const char* shown;  // null: none
  } cases[] = {
      {"idle", {"Default", "Pressed", "Checked", "Disabled"}, false, false, true, "Default"},
      {"pressed", {"Default", "Pressed", "Checked", "Disabled"}, true, false, true, "Pressed"},
      {"pressed falls back to checked", {"Default", "Checked"}, true, false, true, "Checked"},
      {"checked", {"Default", "Pressed", "Checked"}, false, true, true, "Checked"},
      {"checked falls back to pressed", {"Default", "Pressed"}, false, true, true, "Pressed"},
      {"disabled", {"Default", "Pressed", "Disabled"}, false, false, false, "Disabled"},
      {"disabled falls back to default", {"Default", "Pressed"}, false, false, false, "Default"},
      {"no child to show", {"Pressed"}, false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto container = std::make_shared<ButtonContainer>();
    container->SetSize({20, 10});
    for (const char* name : c.children) container->AddChild(Named(name));
    container->Update(0);  // the sensor fills the container
    const std::shared_ptr<SensorWidget> sensor = container->GetSensors().front();
    sensor->isCheckBox = c.checked;
    // Checks the box by a tap, a down and an up, rather than by setting the value.
    if (c.checked) {
      PointerEvent down = testkit::Touch(1, D, {5, 5}), up = testkit::Touch(1, U, {5, 5});
      container->HandlePointerEvent(down);
      // There is no GUI manager in this test to record who holds the touch, so the capture is
      // filled in by hand for the lift to reach the sensor as its own.
      up.capture = sensor;
      container->HandlePointerEvent(up);
    }
    if (c.press) {
      PointerEvent down = testkit::Touch(2, D, {5, 5});
      container->HandlePointerEvent(down);
    }
    // Comes after the touches, since a disabled widget would not take a new one. The update below
    // then turns flags and touches into visibility.
    container->SetEnabled(c.enabled);
    container->Update(16);
    for (const char* name : c.children) {
      // The null test has to come first: building a std::string from a null pointer is undefined.
      // With no expected child, each one has to be hidden.
      EXPECT_EQ(container->FindChild(kiv::String(name))->IsVisible(), c.shown && std::string(name) == c.shown) << name;
    }
  }
}

TEST_F(ButtonContainers, TouchesGoToTheSensorWhichIsUpdatedTwiceAFrame) {
  auto container = std::make_shared<ButtonContainer>();
  container->SetSize({20, 10});
  container->AddChild(Named("Default"));
  container->AddChild(Named("Pressed"));
  layers_.SetLayerContent(0, container);
  layers_.ShowLayer(0, true, false);
  int updates = 0, presses = 0;
  const std::shared_ptr<SensorWidget> sensor = container->GetSensors().front();
  // Connected before the first update so that the count covers one whole GUI update.
  sensor->OnUpdate->Connect([&updates](std::int32_t) { ++updates; });
  sensor->OnPressed->Connect([&presses](std::shared_ptr<SensorWidget>) { ++presses; });
  gui_.Update(16);
  EXPECT_EQ(updates, 2);

  // Touch 1 is dropped by the container. A new id is used for the second press, so it does not
  // depend on how the first one was treated.
  container->ignoreTouches = true;
  gui_.HandlePointerEvent(testkit::Touch(1, D, {5, 5}));
  EXPECT_EQ(presses, 0);
  container->ignoreTouches = false;
  gui_.HandlePointerEvent(testkit::Touch(2, D, {5, 5}));
  EXPECT_EQ(presses, 1);
  // The press alone does not swap the children; that happens in this update.
  gui_.Update(16);
  EXPECT_TRUE(container->FindChild(kiv::String("Pressed"))->IsVisible());
  EXPECT_FALSE(container->FindChild(kiv::String("Default"))->IsVisible());
  EXPECT_EQ(container->GetState(), static_cast<std::uint32_t>(ButtonContainer::Pressed));

  // With keepVisuals the update leaves the children as they are.
  container->keepVisuals = true;
  // The touch has ended and would normally bring Default back, but Pressed stays visible.
  gui_.HandlePointerEvent(testkit::Touch(2, U, {5, 5}));
  gui_.Update(16);
  EXPECT_TRUE(container->FindChild(kiv::String("Pressed"))->IsVisible());
}

TEST_F(ButtonContainers, CloneRegistersTheStateChildrenAndTakesItsOwnSensor) {
  auto container = std::make_shared<ButtonContainer>();
  container->AddChild(Named("Default"));
  container->AddChild(Named("Pressed"));
  // Marks the sensor, so that a copy made from it can be told from a freshly built one.
  container->GetSensors().front()->captureCursor = true;
  container->keepVisuals = true;
  auto copy = std::static_pointer_cast<ButtonContainer>(container->Clone());
  // The sensor and two state children. If the copy kept the sensor it was built with as well as
  // the cloned one, there would be four.
  ASSERT_EQ(copy->GetChildCount(), 3u);
  ASSERT_EQ(copy->GetSensors().size(), 1u);
  EXPECT_EQ(copy->GetSensors().front(), copy->FindChild(ButtonContainer::SensorName()));
  EXPECT_NE(copy->GetSensors().front(), container->GetSensors().front());
  EXPECT_TRUE(copy->GetSensors().front()->captureCursor);
  EXPECT_EQ(copy->GetStateChild(ButtonContainer::Pressed), copy->FindChild(kiv::String("Pressed")));
  // The copy's state lookup has to lead to its own children; pointers into the original would
  // switch the wrong widgets.
  EXPECT_NE(copy->GetStateChild(ButtonContainer::Pressed), container->GetStateChild(ButtonContainer::Pressed));
  // Unlike the sensor's settings, this flag is not carried over, although it was set on the
  // original.
  EXPECT_FALSE(copy->keepVisuals);
}

TEST_F(ButtonContainers, CloneTakesTheCopyOfARenamedSensor) {
  // A screen names a card's click target after its index before cloning the card for the next.
  auto container = std::make_shared<ButtonContainer>();
  container->AddChild(Named("Default"));
  // With this name a search for the default sensor name finds nothing, so the clone has to
  // recognize its sensor in some other way.
  container->GetSensors().front()->SetName(kiv::String("0"));
  container->GetSensors().front()->captureCursor = true;
  auto copy = std::static_pointer_cast<ButtonContainer>(container->Clone());
  // The renamed sensor and Default. A third child would mean that a second sensor was left beside
  // the cloned one.
  ASSERT_EQ(copy->GetChildCount(), 2u);
  ASSERT_EQ(copy->GetSensors().size(), 1u);
  EXPECT_EQ(copy->GetSensors().front(), copy->FindChild(kiv::String("0")));
  EXPECT_NE(copy->GetSensors().front(), container->GetSensors().front());
  EXPECT_TRUE(copy->GetSensors().front()->captureCursor);
}

}  // namespace
