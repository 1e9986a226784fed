/*
 * Feeds hand-made SDL events to the event pump and checks which touches, lifecycle calls and typed
 * text come out. The pump tests share one pattern: the fixture's helpers queue events for its
 * window, Pump() handles them, and the results are read from what the touch handler and the
 * lifecycle recorder stored. Nothing is delivered at push time, so expectations come after a
 * Pump(). The touch handler and view environment are set outside the fixture object and have to be
 * cleared after each test. The last two tests do without the fixture: one drives a text field with
 * no SDL, the other a whole desktop window.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/DesktopWindow.h"
#include "host/EventPump.h"
#include "host/HostTextField.h"
#include "ios/EAGLView.h"
#include "ios/GameBridge.h"
#include "text/TextInput.h"

namespace {

// One touch as the handler received it, copied so that it can be checked after Pump() returns; x
// and y are already multiplied by the touch scale.
struct Got {
  std::uint64_t id;
  ios::TouchPhase phase;
  std::int32_t x, y;
};

// Appends a word and a space per call to one string, so a single comparison checks which calls
// came, how often and in what order.
struct Lifecycle final : host::LifecycleHandler {
  void OnResignActive() override { calls += "resign "; }
  void OnEnterBackground() override { calls += "background "; }
  void OnBecomeActive() override { calls += "active "; }
  void OnQuit() override { calls += "quit "; }
  void OnBack() override { calls += "back "; }
  bool OnPressMainButton() override {
    // Counts the question, not the success: a call that answers false raises presses too.
    ++presses;
    return hasButton;
  }
  std::string calls;
  int presses = 0;
  bool hasButton = false;
};

// SDL with its dummy video driver (no display needed), one 400x300 window, the engine view and a
// recording touch handler with a touch scale of 2.
class EventPumpSmoke : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL reads the driver hint when its video subsystem starts, so it has to be set before
    // SDL_Init.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    window_ = SDL_CreateWindow("test", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    // Creating the window can queue events of its own; they are dropped so that a test's pump sees
    // just what the test pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pump_ = std::make_unique<host::EventPump>(window_);
    pump_->SetLifecycleHandler(&lifecycle_);
    ios::SetViewEnvironment({[] { return true; }, [] { return 2.0f; }});
    GameBridge::SetTouchHandler([this](const ios::Touch& t, std::int32_t x, std::int32_t y) {
      got_.push_back({t.id, t.phase, x, y});
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must not stay set once the fixture is gone.
    GameBridge::SetTouchHandler({});
    ios::SetViewEnvironment({});
    // The pump goes before the window and the lifecycle handler it was given. Left to the
    // destructor it would outlive lifecycle_, which is declared after it and so destroyed first.
    pump_.reset();
    SDL_DestroyWindow(window_);
  }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // SDL gives finger positions as fractions of the window, 0 to 1, whereas the mouse helpers below
  // take window points.
  void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    Push(e);
  }
  void PushMouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(window_);
    Push(e);
  }
  void PushMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    // The state claims a held left button in every motion pushed here, even when no press came
    // before.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.windowID = SDL_GetWindowID(window_);
    Push(e);
  }
  void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window_);
    Push(e);
  }
  void PushKey(SDL_Keycode key, Uint32 type = SDL_KEYDOWN, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    e.key.windowID = SDL_GetWindowID(window_);
    Push(e);
  }
  void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array; a longer string would be cut to fit, still
    // NUL-terminated.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    Push(e);
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<host::EventPump> pump_;
  Lifecycle lifecycle_;
  ios::EAGLView view_;
  std::vector<Got> got_;
};

// The first x is 0.25 of 400 points, 100, times the scale of 2: 200. The y is 0.5 of 300, 150,
// doubled to 300.
TEST_F(EventPumpSmoke, FingersBecomeScaledTouches) {
  PushFinger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);   // (100, 150) points
  PushFinger(SDL_FINGERMOTION, 3, 0.5f, 0.5f);  // (200, 150)
  PushFinger(SDL_FINGERUP, 3, 0.5f, 0.5f);
  EXPECT_TRUE(pump_->Pump());
  ASSERT_EQ(got_.size(), 3u);
  EXPECT_EQ(got_[0].id, 3u);
  EXPECT_EQ(got_[0].phase, ios::TouchPhase::kBegan);
  EXPECT_EQ(got_[0].x, 200);
  EXPECT_EQ(got_[0].y, 300);
  EXPECT_EQ(got_[1].phase, ios::TouchPhase::kMoved);
  EXPECT_EQ(got_[1].x, 400);
  EXPECT_EQ(got_[2].phase, ios::TouchPhase::kEnded);
}

// Seven events leave three touches. The first motion gives none although its state names the left
// button, so a touch starts from the press itself. Positions are only scaled: 10 becomes 20 and 13
// becomes 26.
TEST_F(EventPumpSmoke, LeftMouseButtonIsOneFinger) {
  PushMotion(5, 5);  // no button held: nothing
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT);  // other buttons: nothing
  PushMotion(11, 21);
  PushMotion(12, 22, SDL_TOUCH_MOUSEID);  // made up from a touch: already a finger
  PushMouseButton(SDL_MOUSEBUTTONUP, 13, 23);
  PushMouseButton(SDL_MOUSEBUTTONUP, 13, 23);  // a second release: nothing
  pump_->Pump();
  ASSERT_EQ(got_.size(), 3u);
  for (const Got& g : got_) EXPECT_EQ(g.id, host::EventPump::kMouseTouchId);
  EXPECT_EQ(got_[0].phase, ios::TouchPhase::kBegan);
  EXPECT_EQ(got_[0].x, 20);
  EXPECT_EQ(got_[0].y, 40);
  EXPECT_EQ(got_[1].phase, ios::TouchPhase::kMoved);
  EXPECT_EQ(got_[2].phase, ios::TouchPhase::kEnded);
  EXPECT_EQ(got_[2].x, 26);
}

TEST_F(EventPumpSmoke, LifecycleFromWindowEvents) {
  PushMouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  // Pump() returns false once a quit was handled, and the events queued before it are still
  // delivered in their order.
  EXPECT_FALSE(pump_->Pump());
  EXPECT_TRUE(pump_->QuitRequested());
  EXPECT_EQ(lifecycle_.calls, "resign background active quit ");
  ASSERT_EQ(got_.size(), 2u);  // the held button's touch is cancelled when focus goes
  EXPECT_EQ(got_[1].phase, ios::TouchPhase::kCancelled);
}

TEST_F(EventPumpSmoke, KeyboardTextReachesTextInput) {
  TextInput input;
  host::HostTextField field(true);
  field.Install();
  int returns = 0;
  // The last argument is the maximum length, counted in UTF-16 units, not characters: the emoji
  // takes two of the four.
  input.Begin(
      {}, [&] { ++returns; }, 4);
  ASSERT_TRUE(field.Shown());
  EXPECT_TRUE(SDL_IsTextInputActive());
  PushText("ab");
  PushText("\xF0\x9F\x98\x80");  // 2 units: 4 in all
  PushText("c");                 // over the maximum: refused
  PushKey(SDLK_BACKSPACE);       // removes the pair
  PushText("d");
  PushKey(SDLK_RETURN);
  pump_->Pump();
  EXPECT_EQ(input.Text(), "abd");
  EXPECT_EQ(field.Text(), u"abd");
  EXPECT_EQ(returns, 1);
  // This Escape needs a pump of its own, because the text and the active state before it are
  // checked first.
  PushKey(SDLK_ESCAPE);  // dismissing the keyboard ends input
  pump_->Pump();
  EXPECT_FALSE(input.active);
  EXPECT_FALSE(field.Shown());
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_EQ(lifecycle_.calls, "") << "the Escape that hid the keyboard is not the back key";
  PushText("zz");  // no field shown: typing goes nowhere
  pump_->Pump();
  EXPECT_TRUE(input.codePoints.empty());
}

// Two presses count: the first Escape and the browser key. The event flagged as a repeat and the
// release add nothing.
TEST_F(EventPumpSmoke, EscapeAndTheBrowserBackKeyAreTheBackKeyOncePerPress) {
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_ESCAPE, SDL_KEYDOWN, 1);  // held: a repeat
  PushKey(SDLK_ESCAPE, SDL_KEYUP);
  PushKey(SDLK_AC_BACK);
  pump_->Pump();
  EXPECT_EQ(lifecycle_.calls, "back back ");
  EXPECT_TRUE(got_.empty()) << "the back key is no finger";
}

TEST_F(EventPumpSmoke, EnterSpaceAndUpPressTheMainButtonWhenThereIsOneElseTheyAreAFinger) {
  lifecycle_.hasButton = true;
  PushKey(SDLK_RETURN);
  // Pushed with a repeat flag of 0, so the pump has to remember that Return is down to ignore it;
  // Return and Space then make two presses, not three.
  PushKey(SDLK_RETURN);  // a repeat
  PushKey(SDLK_RETURN, SDL_KEYUP);
  PushKey(SDLK_SPACE);
  PushKey(SDLK_SPACE, SDL_KEYUP);
  pump_->Pump();
  EXPECT_EQ(lifecycle_.presses, 2);
  EXPECT_TRUE(got_.empty()) << "a pressed button takes the key: no finger";
  // No main button (a run): Enter is a finger at the window's middle, like the space bar.
  lifecycle_.hasButton = false;
  // The handler is asked first, which brings presses to 3; its false answer turns the key into a
  // finger.
  PushKey(SDLK_KP_ENTER);
  PushKey(SDLK_KP_ENTER, SDL_KEYUP);
  pump_->Pump();
  EXPECT_EQ(lifecycle_.presses, 3);
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0].phase, ios::TouchPhase::kBegan);
  EXPECT_EQ(got_[0].id, host::EventPump::kKeyTouchId);
  EXPECT_EQ(got_[0].x, 400);
  EXPECT_EQ(got_[1].phase, ios::TouchPhase::kEnded);
}

// The finger lasts while at least one of its keys is down. Releasing Space leaves Up held, so the
// touch ends only at Up's release; the later Up begins a second touch, which makes four records in
// all.
TEST_F(EventPumpSmoke, SpaceAndUpArrowAreOneFingerAtTheWindowsMiddle) {
  PushKey(SDLK_SPACE);
  PushKey(SDLK_SPACE);  // a repeat
  PushKey(SDLK_UP);     // held together: still one finger
  PushKey(SDLK_SPACE, SDL_KEYUP);
  PushKey(SDLK_DOWN);  // other keys: nothing
  PushKey(SDLK_UP, SDL_KEYUP);
  PushKey(SDLK_UP, SDL_KEYUP);  // a second release: nothing
  PushKey(SDLK_UP);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // a held key's finger is cancelled
  // The focus loss already finished this touch, so the release must not add an ended phase after
  // the cancelled one.
  PushKey(SDLK_UP, SDL_KEYUP);
  pump_->Pump();
  ASSERT_EQ(got_.size(), 4u);
  for (const Got& g : got_) EXPECT_EQ(g.id, host::EventPump::kKeyTouchId);
  EXPECT_EQ(got_[0].phase, ios::TouchPhase::kBegan);
  EXPECT_EQ(got_[0].x, 400);  // (200, 150) points at the touch scale 2
  EXPECT_EQ(got_[0].y, 300);
  EXPECT_EQ(got_[1].phase, ios::TouchPhase::kEnded);
  EXPECT_EQ(got_[1].x, 400);
  EXPECT_EQ(got_[2].phase, ios::TouchPhase::kBegan);
  EXPECT_EQ(got_[3].phase, ios::TouchPhase::kCancelled);
}

TEST_F(EventPumpSmoke, AShownTextFieldKeepsTheSpaceBarForTyping) {
  TextInput input;
  host::HostTextField field(true);
  field.Install();
  input.Begin(
      {}, [] {}, 8);
  ASSERT_TRUE(field.Shown());
  PushKey(SDLK_SPACE);
  // A real space bar press yields both a key event and a text event; only the text may count here,
  // or the space would also tap the game.
  PushText(" ");
  PushKey(SDLK_SPACE, SDL_KEYUP);
  pump_->Pump();
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(input.Text(), " ");
  // Ends the input while the field and the input, both locals, still exist.
  PushKey(SDLK_ESCAPE);
  pump_->Pump();
}

// Text goes straight in through InsertText, with no event queue; closing the input hides the field
// and leaves no keyboard field registered.
TEST(HostTextFieldHeadless, WorksWithoutSdl) {
  TextInput input;
  host::HostTextField field(false);
  field.Install();
  input.Begin();
  ASSERT_TRUE(field.Shown());
  EXPECT_TRUE(field.InsertText("hi"));
  EXPECT_EQ(input.Text(), "hi");
  input.Close();
  EXPECT_FALSE(field.Shown());
  EXPECT_EQ(ios::RegisteredKeyboardTextField(), nullptr);
}

}  // namespace

namespace {

TEST(DesktopWindowSmoke, WindowViewAndPumpWorkTogether) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  host::DesktopWindow window;
  // Where the offscreen driver can't start, the test is skipped, before any handler is set that
  // would need clearing.
  if (!window.Open("test", 320, 200)) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  ASSERT_NE(window.Window(), nullptr);
  EXPECT_EQ(ios::EAGLView::SharedInstance(), window.View());
  ios::EAGLViewController controller;
  window.AttachController(controller);
  EXPECT_EQ(controller.View(), window.View());
  std::vector<std::int32_t> xs;
  ios::SetViewEnvironment({[] { return true; }, [] { return 1.0f; }});
  // Captures the local xs by reference, so it is cleared before the test returns.
  GameBridge::SetTouchHandler([&](const ios::Touch&, std::int32_t x, std::int32_t) { xs.push_back(x); });
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.x = 0.5f;
  e.tfinger.windowID = SDL_GetWindowID(window.Window());
  SDL_PushEvent(&e);
  EXPECT_TRUE(window.PumpEvents());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window.PumpEvents());
  GameBridge::SetTouchHandler({});
  ios::SetViewEnvironment({});
  // Half of 320 points at a scale of 1 is 160; a single entry also shows that the quit event made
  // no touch.
  EXPECT_EQ(xs, std::vector<std::int32_t>{160});
}

}  // namespace
