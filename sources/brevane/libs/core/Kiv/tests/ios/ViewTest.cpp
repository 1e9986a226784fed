/*
 * Checks the view layer's handling of rotation, touches and keyboard text, with recording fakes
 * standing in for the platform. In the rotation tests a change of the allowed list can travel
 * through the provider to the controller and on to the listener within one call. The touch tests
 * capture what a view forwards, and the text tests type into a field and compare it with the
 * input's own buffer. Providers, handlers and hooks are process-wide, so the fixtures remove
 * theirs in TearDown, and tests that run without them depend on that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KivSystem/ObserverList.h"
#include "KivSystem/System.h"
#include "ios/EAGLView.h"
#include "ios/GameBridge.h"
#include "ios/KeyboardTextField.h"
#include "ios/Orientation.h"
#include "../KivSystem/Fakes.h"
#include "text/TextInput.h"

namespace {

using ios::EAGLView;
using ios::EAGLViewController;

// A device whose interface follows the device orientation when the controller allows it, as the
// platform does when asked to attempt a rotation.
class FakeDevice final : public ios::OrientationProvider {
 public:
  int InterfaceOrientation() override { return interface; }
  void AttemptRotationToDeviceOrientation() override {
    // Nothing is reported when the interface already matches, when no controller is attached, or
    // when the controller refuses the new orientation.
    if (device == interface || !controller || !controller->ShouldAutorotateToInterfaceOrientation(device)) return;
    const int previous = interface;
    // The new value is stored before the callback, because the controller is told only the old one
    // and asks the provider for the current one.
    interface = device;
    controller->DidRotateFromInterfaceOrientation(previous);
  }
  bool IsPhone() override { return phone; }

  // Both start equal, so no rotation is due until a test changes one of them.
  int interface = ios::kPlatformLandscapeRight;
  int device = ios::kPlatformLandscapeRight;
  bool phone = true;
  // Not owned. While it is null, an attempted rotation does nothing.
  EAGLViewController* controller = nullptr;
};

// An orientation listener in the engine's list, recording what it is told.
struct RecordingListener final : kiv::Observer {
  // The list delivers unsigned words; casting them back to signed lets a note be compared with a
  // pair of plain ints.
  void OnNotify(std::uint32_t a, std::uint32_t b) override {
    notes.push_back({static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)});
  }
  // Pairs of engine codes, previous orientation first, in order of arrival.
  std::vector<std::pair<std::int32_t, std::int32_t>> notes;
};

// Connects the fake device, one controller and one listener, so that a rotation the controller
// permits ends as an entry in notes_.
class Orientation : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.controller = &controller_;
    ios::SetOrientationProvider(&device_);
    kiv::System::OrientationListeners().Add(&listener_);
  }
  void TearDown() override {
    kiv::System::OrientationListeners().Remove(&listener_);
    // The provider goes before the list is emptied: changing the list can trigger a rotation,
    // which would otherwise still reach this fixture's device and controller.
    ios::SetOrientationProvider(nullptr);
    ios::SetAllowedOrientations({});
  }
  // Setting the list may itself rotate the device and notify, so the notes are cleared to leave
  // only what the test causes afterwards.
  void Allow(std::vector<std::int32_t> codes) {
    ios::SetAllowedOrientations(codes);
    notes_.clear();
  }

  FakeDevice device_;
  EAGLViewController controller_;
  RecordingListener listener_;
  // Bound to a member of listener_, so it has to be declared after it.
  std::vector<std::pair<std::int32_t, std::int32_t>>& notes_ = listener_.notes;
};

// The mask is 1 shifted left by the platform code, not by the engine code: engine 0 is platform 4,
// which gives 16.
TEST(OrientationCodes, MappingTable) {
  struct Row {
    std::int32_t engine;
    int platform;
    std::uint32_t mask;
  } rows[] = {{0, 4, 16}, {1, 3, 8}, {2, 1, 2}, {3, 2, 4}};
  for (const Row& r : rows) {
    EXPECT_EQ(ios::EngineOrientationOf(r.platform), r.engine);
    EXPECT_EQ(ios::PlatformOrientationOf(r.engine), r.platform);
    EXPECT_EQ(ios::OrientationMaskBit(r.engine), r.mask);
  }
  // Codes outside 1 to 4 read as engine 1, landscape right.
  for (int outside : {0, 5, -1, 100}) EXPECT_EQ(ios::EngineOrientationOf(outside), 1) << outside;
}

// The mask is the sum of the allowed bits: {0, 1} gives 16 + 8 = 24 and {3, 2} gives 4 + 2 = 6. An
// empty list means no restriction, so all four bits are set, 30.
TEST_F(Orientation, SupportedMaskOfAllowedList) {
  struct Case {
    std::vector<std::int32_t> allowed;
    std::uint32_t mask;
  } cases[] = {{{0, 1}, 24}, {{}, 30}, {{2}, 2}, {{3, 2}, 6}, {{0, 1, 2, 3}, 30}};
  for (const Case& c : cases) {
    Allow(c.allowed);
    EXPECT_EQ(controller_.SupportedInterfaceOrientations(), c.mask);
  }
  EAGLView view;
  EXPECT_EQ(view.SupportedInterfaceOrientations(), 30u);
}

TEST_F(Orientation, ShouldAutorotateRules) {
  EAGLView engineView;
  // Makes the engine view this controller's own view, which shuts it out of the portrait exception
  // tested below.
  controller_.SetView(&engineView);
  Allow({});
  EXPECT_TRUE(controller_.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortrait));
  Allow({0, 1});
  EXPECT_TRUE(controller_.ShouldAutorotateToInterfaceOrientation(ios::kPlatformLandscapeLeft));
  EXPECT_TRUE(controller_.ShouldAutorotateToInterfaceOrientation(ios::kPlatformLandscapeRight));
  EXPECT_TRUE(controller_.ShouldAutorotateToInterfaceOrientation(9));  // outside 1..4 reads as landscape right
  // Portrait: only on a phone, and only while the engine view is not this controller's view.
  EXPECT_FALSE(controller_.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortrait));
  // This controller has no view while an engine view exists elsewhere, so on a phone it may turn
  // to portrait although the list holds only the landscape codes 0 and 1.
  EAGLViewController portraitScreen;
  EXPECT_TRUE(portraitScreen.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortrait));
  EXPECT_TRUE(portraitScreen.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortraitUpsideDown));
  device_.phone = false;
  EXPECT_FALSE(portraitScreen.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortrait));
  device_.phone = true;
  // The exception covers portrait only: landscape right is engine 1, and a list of {0} still
  // refuses it.
  Allow({0});
  EXPECT_FALSE(portraitScreen.ShouldAutorotateToInterfaceOrientation(ios::kPlatformLandscapeRight));
}

TEST_F(Orientation, ShouldAutorotateWithoutEngineView) {
  Allow({0, 1});
  // The shared view is process-wide, so this case holds only if the views of earlier tests are
  // gone. With no engine view the portrait exception does not apply, even on a phone.
  ASSERT_EQ(EAGLView::SharedInstance(), nullptr);
  EXPECT_FALSE(controller_.ShouldAutorotateToInterfaceOrientation(ios::kPlatformPortrait));
}

// The current orientation wins if the list holds it; otherwise the first entry does, so {3, 2}
// seen from landscape left gives upside-down portrait. Order in the list therefore matters. With
// an empty list, portrait is not kept and the answer is landscape right.
TEST_F(Orientation, PreferredOrientationForPresentation) {
  struct Case {
    std::vector<std::int32_t> allowed;
    int current;
    int preferred;
  } cases[] = {
      {{0, 1}, ios::kPlatformLandscapeLeft, ios::kPlatformLandscapeLeft},
      {{0, 1}, ios::kPlatformLandscapeRight, ios::kPlatformLandscapeRight},
      {{0, 1}, ios::kPlatformPortrait, ios::kPlatformLandscapeLeft},
      {{}, ios::kPlatformPortrait, ios::kPlatformLandscapeRight},
      {{3, 2}, ios::kPlatformLandscapeLeft, ios::kPlatformPortraitUpsideDown},
      {{3, 2}, ios::kPlatformPortrait, ios::kPlatformPortrait},
  };
  for (const Case& c : cases) {
    // Device and interface move together and before Allow, so the change of list finds no rotation
    // to make and the current orientation stays as the case states it.
    device_.interface = device_.device = c.current;
    Allow(c.allowed);
    EXPECT_EQ(controller_.PreferredInterfaceOrientationForPresentation(), c.preferred);
  }
}

TEST_F(Orientation, ForcedRotationNotifiesOnce) {
  // Pins landscape right, so that the turned device below is not followed until the list changes.
  Allow({1});
  device_.device = ios::kPlatformLandscapeLeft;  // the device turned; the interface may not follow yet
  ASSERT_EQ(ios::GetInterfaceOrientation(), ios::kLandscapeRight);
  // Called directly, since Allow would clear the note under test. The device's landscape left is
  // now permitted, the interface goes from platform 3 to 4, and the listener gets the engine pair
  // (1, 0).
  ios::SetAllowedOrientations({0});
  EXPECT_EQ(kiv::System::AllowedOrientations(), std::vector<std::int32_t>{0});
  EXPECT_EQ(ios::GetInterfaceOrientation(), ios::kLandscapeLeft);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0], std::make_pair(1, 0));
  EXPECT_TRUE(ios::RotationNotificationsEnabled());
  notes_.clear();
  // Device and interface already agree, so the fake returns before it calls the controller.
  ios::SetAllowedOrientations({0, 1});  // no rotation: nobody is told
  EXPECT_TRUE(notes_.empty());
}

// The first value comes from the argument and the second from the provider's current interface.
// The fake stays in landscape right, so the first call reports (1, 1) and portrait reports (2, 1).
TEST_F(Orientation, DidRotateNotifiesEvenWithoutChange) {
  controller_.DidRotateFromInterfaceOrientation(ios::kPlatformLandscapeRight);
  controller_.DidRotateFromInterfaceOrientation(ios::kPlatformPortrait);
  ASSERT_EQ(notes_.size(), 2u);
  EXPECT_EQ(notes_[0], std::make_pair(1, 1));
  EXPECT_EQ(notes_[1], std::make_pair(2, 1));
}

// Runs with no provider installed. The answer is then landscape right whatever the list says, even
// with landscape left as its first entry.
TEST(OrientationDesktop, FixedLandscapeWindow) {
  EXPECT_EQ(ios::GetInterfaceOrientation(), ios::kLandscapeRight);
  ios::SetAllowedOrientations({0, 1});
  EXPECT_EQ(ios::GetInterfaceOrientation(), ios::kLandscapeRight);
  ios::SetAllowedOrientations({});
}

// One call of the touch handler, with the position already scaled to pixels.
struct Forwarded {
  std::uint64_t id;
  ios::TouchPhase phase;
  std::int32_t x, y;
};

// The installed callbacks capture this fixture, so TearDown has to replace them before it is
// destroyed.
class TouchForwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBridge::SetTouchHandler([this](const ios::Touch& t, std::int32_t x, std::int32_t y) {
      got_.push_back({t.id, t.phase, x, y});
    });
    // Both callbacks read the members at the time of the call, so a test can change app_ or scale_
    // after set-up.
    ios::SetViewEnvironment({[this] { return app_; }, [this] { return scale_; }});
  }
  void TearDown() override {
    GameBridge::SetTouchHandler({});
    ios::SetViewEnvironment({});
  }
  bool app_ = true;
  float scale_ = 2.0f;
  std::vector<Forwarded> got_;
  EAGLView view_;
};

// The fraction is dropped before scaling and again after it: 3.9 at 1.5 becomes 3, then 4.5, then
// 4, whereas scaling first would give 5. Negative values also go toward zero: -3.5 becomes -3,
// then -4.5, then -4.
TEST(TouchScaling, TowardZeroThenScaleThenTowardZero) {
  struct Case {
    double points;
    float scale;
    std::int32_t pixels;
  } cases[] = {{100.7, 2.0f, 200}, {50.2, 2.0f, 100}, {3.9, 1.5f, 4},       {-0.9, 2.0f, 0},
               {-3.5, 1.5f, -4},   {0.0, 3.0f, 0},    {1023.99, 1.0f, 1023}};
  for (const Case& c : cases) EXPECT_EQ(ios::ScaleTouchCoordinate(c.points, c.scale), c.pixels) << c.points;
}

// Four calls carry six touches, of which five arrive. Positions are cut to whole points before
// doubling, so 101.2 gives 202.
TEST_F(TouchForwarding, EveryTouchInOrderWithScaledPosition) {
  view_.TouchesBegan({{1, ios::TouchPhase::kBegan, 100.7, 50.2}, {2, ios::TouchPhase::kBegan, 10, 20}});
  view_.TouchesMoved({{1, ios::TouchPhase::kMoved, 101.2, 51}, {2, ios::TouchPhase::kStationary, 10, 20}});
  view_.TouchesEnded({{1, ios::TouchPhase::kEnded, 101.2, 51}});
  view_.TouchesCancelled({{2, ios::TouchPhase::kCancelled, 11, 21}});
  ASSERT_EQ(got_.size(), 5u);  // the stationary touch is not forwarded
  EXPECT_EQ(got_[0].id, 1u);
  EXPECT_EQ(got_[0].x, 200);
  EXPECT_EQ(got_[0].y, 100);
  EXPECT_EQ(got_[1].id, 2u);
  EXPECT_EQ(got_[2].phase, ios::TouchPhase::kMoved);
  EXPECT_EQ(got_[2].x, 202);
  EXPECT_EQ(got_[3].phase, ios::TouchPhase::kEnded);
  EXPECT_EQ(got_[4].phase, ios::TouchPhase::kCancelled);
  EXPECT_EQ(got_[4].y, 42);
}

TEST_F(TouchForwarding, DroppedBeforeTheGameExists) {
  app_ = false;
  view_.TouchesBegan({{1, ios::TouchPhase::kBegan, 5, 5}});
  EXPECT_TRUE(got_.empty());
  ios::SetViewEnvironment({});  // the engine's own answer: no current application
  ASSERT_EQ(kiv::System::GetApplication(), nullptr);
  view_.TouchesBegan({{1, ios::TouchPhase::kBegan, 5, 5}});
  EXPECT_TRUE(got_.empty());
}

TEST_F(TouchForwarding, EngineStateAnswersWhenNoEnvironmentIsSet) {
  ios::SetViewEnvironment({});
  systest::EventLog log;
  systest::FakeApplication app(&log);
  kiv::System::SetApplication(&app);
  kiv::System::SetSubsystem(0, std::make_unique<systest::FakeDisplay>("display", &log));
  view_.TouchesBegan({{1, ios::TouchPhase::kBegan, 100.7, 50.2}});
  // The display was given a pointer to the local log, so it is cleared while that log still
  // exists.
  kiv::System::ClearSubsystems();
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].x, 100);  // the display's touch scale is 1
  EXPECT_EQ(got_[0].y, 50);
}

TEST(EAGLViewShared, LatestViewUntilDestroyed) {
  auto a = std::make_unique<EAGLView>();
  EXPECT_EQ(EAGLView::SharedInstance(), a.get());
  // Destroying the view has to clear the shared pointer, or later callers would reach a dead
  // object.
  a.reset();
  EXPECT_EQ(EAGLView::SharedInstance(), nullptr);
  EAGLView v;
  EXPECT_EQ(v.surfaceSize().width, 0);
  v.setAutoresizesSurface(true);
  EXPECT_TRUE(v.autoresizesSurface());
}

// A field registered the way the host does it, recording what the platform was asked to do.
class RecordingField final : public ios::KeyboardTextField {
 public:
  void ResignFirstResponder() override { ++resigned; }
  void RemoveFromSuperview() override { ++removed; }
  // Counters rather than flags, so that hiding the field twice would show.
  int resigned = 0;
  int removed = 0;
};

class TextField : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = std::make_unique<TextInput>();
    // Only the hide hook is filled in; it leads to the registered field, which is field_ after the
    // last line of this set-up.
    TextInput::SetKeyboardHooks({{}, [] { ios::HideKeyboard(); }});
    field_.SetDelegate(&delegate_);
    ios::RegisterKeyboardTextField(&field_);
  }
  void TearDown() override {
    TextInput::SetKeyboardHooks({});
    ios::RegisterKeyboardTextField(nullptr);
  }
  // The input's copy as UTF-8, to be held against the field's own UTF-16 text.
  std::string Buffer() const { return input_->Text(); }

  std::unique_ptr<TextInput> input_;
  ios::CustomTextFieldDelegate delegate_;
  RecordingField field_;
};

TEST_F(TextField, LengthCountsUtf16UnitsOutsideTheBmpAsTwo) {
  struct Case {
    const char* typed;
    std::uint32_t max;
    bool accepted;
  } cases[] = {
      {"abc", 3, true},
      {"abcd", 3, false},
      {"a\xF0\x9F\x98\x80", 3, true},         // a + U+1F600: 3 units
      {"ab\xF0\x9F\x98\x80", 3, false},       // 4 units
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, true},  // three 2-byte characters: 3 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Field and buffer are both emptied, so each case is measured from length 0.
    field_.SetText(u"");
    input_->codePoints.clear();
    input_->maxLength = c.max;
    EXPECT_EQ(field_.InsertText(c.typed), c.accepted);
    // A refused insertion is not shortened to fit: "abcd" with a limit of 3 leaves nothing, not
    // "abc".
    EXPECT_EQ(Buffer(), c.accepted ? c.typed : "");
    EXPECT_EQ(ios::Utf16ToUtf8(field_.Text()), c.accepted ? c.typed : "");
  }
}

// The limit applies to the text as it would be after the edit: 4 units are present, and one more
// makes 5.
TEST_F(TextField, RefusedEditLeavesBufferUnchanged) {
  input_->maxLength = 4;
  ASSERT_TRUE(field_.InsertText("abcd"));
  EXPECT_FALSE(field_.InsertText("e"));
  EXPECT_EQ(Buffer(), "abcd");
  EXPECT_EQ(field_.Text(), u"abcd");
}

TEST_F(TextField, FilterRefusesWholeEdit) {
  // The filter returns true for characters it lets through, here everything but digits. One
  // refused character rejects the whole edit, so the c of "c1" is not kept either.
  input_->filter = [](std::uint32_t c) { return c < '0' || c > '9'; };
  ASSERT_TRUE(field_.InsertText("ab"));
  EXPECT_FALSE(field_.InsertText("c1"));
  EXPECT_EQ(Buffer(), "ab");
  EXPECT_TRUE(field_.InsertText("c"));
  EXPECT_EQ(Buffer(), "abc");
}

TEST_F(TextField, BufferMirrorsWholeFieldText) {
  ASSERT_TRUE(field_.InsertText("hello"));
  ASSERT_TRUE(field_.ReplaceCharacters(1, 3, u"EY"));  // hello -> hEYo
  EXPECT_EQ(Buffer(), "hEYo");
  ASSERT_TRUE(field_.ReplaceCharacters(99, 5, u"!"));  // a range past the end is clamped
  EXPECT_EQ(Buffer(), "hEYo!");
  ASSERT_TRUE(field_.InsertText("\xF0\x9F\x98\x80"));
  // U+1F600 takes two UTF-16 units; removing just one would leave a lone surrogate in the field.
  ASSERT_TRUE(field_.DeleteBackward());  // the pair goes as one character
  EXPECT_EQ(field_.Text(), u"hEYo!");
  EXPECT_EQ(Buffer(), "hEYo!");
  EXPECT_EQ(input_->codePoints.size(), 5u);
}

TEST_F(TextField, ReturnCallsHandlerAndInsertsNothing) {
  int returns = 0;
  input_->onReturn = [&] { ++returns; };
  ASSERT_TRUE(field_.InsertText("go"));
  field_.PressReturn();
  EXPECT_EQ(returns, 1);
  // False tells the field not to insert a line break. Asking the delegate directly runs the
  // handler too, hence the second count.
  EXPECT_FALSE(delegate_.ShouldReturn(field_));
  EXPECT_EQ(returns, 2);
  EXPECT_EQ(Buffer(), "go");
}

TEST_F(TextField, KeyboardHidingClosesInputAndHidesField) {
  ASSERT_TRUE(field_.InsertText("x"));
  // Set by hand, because the fixture types into the field without opening the input.
  input_->active = true;
  EAGLView view;
  view.KeyboardWillHide();
  EXPECT_FALSE(input_->active);
  EXPECT_TRUE(input_->codePoints.empty());
  EXPECT_EQ(field_.resigned, 1);
  EXPECT_EQ(field_.removed, 1);
  EXPECT_EQ(ios::RegisteredKeyboardTextField(), nullptr);
  ios::HideKeyboard();  // nothing registered: nothing happens
  EXPECT_EQ(field_.resigned, 1);
}

TEST(Utf16, RoundTripAndLoneSurrogates) {
  EXPECT_EQ(ios::Utf8ToUtf16("a\xF0\x9F\x98\x80z"), std::u16string(u"a\U0001F600z"));
  // One unit for each letter and two for the surrogate pair.
  EXPECT_EQ(ios::Utf8ToUtf16("a\xF0\x9F\x98\x80z").size(), 4u);
  EXPECT_EQ(ios::Utf16ToUtf8(u"a\U0001F600z"), "a\xF0\x9F\x98\x80z");
  // A lone surrogate cannot be written as a universal character name, so it is built from its
  // number. It turns into U+FFFD, the bytes EF BF BD, and the b after it survives.
  EXPECT_EQ(ios::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"b"),
            "\xEF\xBF\xBD"
            "b");
  // A null pointer is accepted and gives an empty string.
  EXPECT_EQ(ios::Utf8ToUtf16(nullptr), u"");
}

}  // namespace
