// The pop-up layer on a real screen stack: one pop-up at a time by priority, hidden ones coming
// back, a pop-up closed while hidden entered once more and dropped, the tutorial's gate, touches
// cancelled and held off by the modal layer, and the refused back key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Input/InputManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

// A message pop-up that logs its entries into the harness.
class ProbePopUp : public GS_PopUpMessage {
 public:
  ProbePopUp(std::string name, std::int32_t kind)
      : GS_PopUpMessage(PopUpMessageDesc(kiv::String("$T"), kiv::String("$M")), nullptr, kind),
        name_(std::move(name)) {}
  // The base class enters first, so the line is logged only after its work is done. The log goes
  // through the current harness, which means a harness has to be alive whenever one of these
  // pop-ups is entered.
  void OnEnter(std::int32_t covered) override {
    GS_PopUpMessage::OnEnter(covered);
    testkit::ScreenHarness::Current()->Log("enter " + name_);
  }

 private:
  std::string name_;
};

// A pop-up that keeps the base's back action.
class PlainPopUp : public GS_PopUp {
 public:
  PlainPopUp() : GS_PopUp(0) {}
};

// An input observer holding one finger until the touches are cancelled.
class HeldFinger : public InputObserver {
 public:
  void CancelAllTouches() override { held = false; }
  bool held = true;
};

class PopUpBaseTest : public ::testing::Test {
 protected:
  PopUpBaseTest() { EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle()))); }

  // Opens through the gate and not directly on the stack, so the gate's hold, pass and drop rules
  // apply to each test pop-up. The returned pointer lets a test inspect the pop-up after the layer
  // has let it go.
  std::shared_ptr<ProbePopUp> Open(const std::string& name, std::int32_t priority, std::int32_t kind = 0) {
    auto popUp = std::make_shared<ProbePopUp>(name, kind);
    gate_.AddPopUp(popUp, priority, GS_PopUp::kPopUpLayer);
    return popUp;
  }
  // The pop-ups on layer 2's stack.
  std::vector<ScreenPtr> Shown() { return h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack(); }

  testkit::ScreenHarness h_;
  PopUpGate gate_;
};

TEST_F(PopUpBaseTest, TheHigherPriorityShowsFirstAndTheOtherFollowsWithItsOwnOpenSound) {
  auto low = Open("low", 0);
  auto high = Open("high", 51);
  // Both pop-ups are queued before the first frame, so the choice between them falls on that
  // frame. The priority 0 one is never entered and leaves no log line, although it was added
  // first.
  h_.Frame();
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{high});
  EXPECT_EQ(low->Presence(), GS_PopUp::kNotOnScreen);
  EXPECT_EQ(high->Presence(), GS_PopUp::kOnScreen);
  EXPECT_EQ(h_.TakeLines(), std::vector<std::string>{"enter high"});
  EXPECT_EQ(h_.Emitters(GS_PopUp::kOpenSound), 1);
  // The pop-up's root is layer 11's content, the layer modal.
  h_.Frame();
  EXPECT_EQ(h_.Layers().GetLayerContent(GS_PopUp::kGuiLayer), std::shared_ptr<Widget>(high->Root()));
  EXPECT_TRUE(h_.Layers().GetLayer(GS_PopUp::kGuiLayer)->IsModal());

  // Back only marks the pop-up as closing. It leaves the stack in the following frames, and the
  // lower one is entered then. The sound count is cumulative, so 2 means one open sound for each
  // pop-up.
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(high->Presence(), GS_PopUp::kClosing);
  h_.Frames(2);
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{low});
  EXPECT_EQ(h_.TakeLines(), std::vector<std::string>{"enter low"});
  EXPECT_EQ(h_.Emitters(GS_PopUp::kOpenSound), 2);
  EXPECT_EQ(h_.PopUps().size(), 1u);
}

TEST_F(PopUpBaseTest, AnEqualPriorityReplacesTheShownOneWhichComesBackAfterIt) {
  auto first = Open("first", 10);
  h_.Frame();
  // A tie goes to the newcomer: 10 against 10 is enough to push the first one off the stack. It
  // stays listed, which is why accepting the second brings it back with another entry.
  auto second = Open("second", 10);
  h_.Frames(2);
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{second});
  EXPECT_EQ(first->Presence(), GS_PopUp::kNotOnScreen);
  second->OnAccept();
  h_.Frames(2);
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{first});
  EXPECT_EQ(h_.TakeLines(), (std::vector<std::string>{"enter first", "enter second", "enter first"}));
  // Shown again, it keeps its widgets and reconnects its button.
  ASSERT_TRUE(first->AcceptButton());
  h_.Frames(14);  // slid in
  // This click proves that the button works after the second entry, since the first pop-up was
  // hidden before anything was clicked on it.
  EXPECT_TRUE(h_.Click("generic_message/btn_accept"));
  EXPECT_TRUE(first->Closed());
}

TEST_F(PopUpBaseTest, APopUpClosedWhileHiddenIsEnteredOnceMoreThenDropped) {
  auto hidden = Open("hidden", 0);
  h_.Frame();
  auto top = Open("top", 5);
  h_.Frames(2);
  // Closing a pop-up that is off the stack changes its presence at once but does not remove it
  // from the list. Removal has to wait until it comes up again, hence the second "enter hidden"
  // after the top one is accepted.
  hidden->Close();
  EXPECT_EQ(hidden->Presence(), GS_PopUp::kClosing);
  top->OnAccept();
  h_.Frames(4);
  EXPECT_EQ(h_.TakeLines(), (std::vector<std::string>{"enter hidden", "enter top", "enter hidden"}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(h_.PopUps().empty());
  EXPECT_EQ(hidden->Presence(), GS_PopUp::kClosing);
}

TEST_F(PopUpBaseTest, DuringAChapterKindsArePassedDroppedOrHeldUntilItEnds) {
  gate_.holding = true;
  gate_.passIds = {13};
  gate_.dropIds = {31};
  auto dropped = Open("dropped", 10, 31);
  auto passed = Open("passed", 0, 13);
  // Kind 2 is in neither id list, so the gate holds it. Its priority of 20 would beat the passed
  // pop-up's 0, but a held pop-up does not compete until it is released.
  auto held = Open("held", 20, 2);
  h_.Frame();
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{passed});
  EXPECT_TRUE(IsPopUpScreenShown(13));
  EXPECT_FALSE(IsPopUpScreenShown(31));
  EXPECT_FALSE(IsPopUpScreenShown(2)) << "held by the gate, not yet listed";
  ASSERT_EQ(gate_.Held().size(), 1u);
  EXPECT_EQ(gate_.Held()[0].screen, held);
  gate_.holding = false;
  // Lowering the flag comes first, then the release hands the held pop-up on. Now 20 beats 0 and
  // it takes the place of the passed one.
  gate_.ReleaseHeld();
  h_.Frames(2);
  EXPECT_EQ(Shown(), std::vector<ScreenPtr>{held});
  EXPECT_EQ(h_.TakeLines(), (std::vector<std::string>{"enter passed", "enter held"}));
  // A count of 1 is this test's own pointer, so neither the gate nor the screen stack kept a
  // reference.
  EXPECT_EQ(dropped.use_count(), 1) << "nobody holds the dropped pop-up";
}

TEST_F(PopUpBaseTest, AFingerHeldOnTheMenuDoesNotClickUnderANewPopUp) {
  HeldFinger finger;
  h_.Input().AddObserver(&finger);
  // A sensor over the whole screen on a menu layer below the pop-ups.
  auto menu = std::make_shared<StackContainer>();
  menu->SetName(kiv::String("menu"));
  auto menuSensor = std::make_shared<SensorWidget>();
  menuSensor->SetName(kiv::String("menu_sensor"));
  menu->AddChild(menuSensor);
  h_.Layers().SetLayerContent(7, menu);
  h_.Layers().ShowLayer(7, true, false);
  h_.Frame();
  int clicks = 0;
  const std::uint32_t handle = menuSensor->OnReleased->Connect([&](std::shared_ptr<SensorWidget>) { ++clicks; });
  // The click before the pop-up opens is the control: it shows that the sensor is reachable, so a
  // count that stays at 1 later can only come from the layer above.
  ASSERT_TRUE(h_.Click("menu_sensor"));
  EXPECT_EQ(clicks, 1);

  Open("over", 0);
  h_.Frames(14);  // slid in
  EXPECT_FALSE(finger.held) << "activation cancels the touches in progress";
  // Click still returns true here although the sensor hears nothing, so the counter is what
  // decides the test and not the return value.
  EXPECT_TRUE(h_.Click("menu_sensor"));
  EXPECT_EQ(clicks, 1) << "the modal pop-up layer keeps touches from the menu";
  // The handler refers to the local counter and the input manager was given the address of the
  // local finger, while the harness outlives both. They are detached before they go out of scope.
  menuSensor->OnReleased->Disconnect(handle);
  h_.Input().RemoveObserver(&finger);
}

TEST_F(PopUpBaseTest, TheBaseBackKeyIsRefusedWithItsLogLine) {
  testkit::LogCapture log;
  auto plain = std::make_shared<PlainPopUp>();
  gate_.AddPopUp(plain, 0, GS_PopUp::kPopUpLayer);
  h_.Frame();
  // True means that the key was consumed, not that the pop-up closed. The presence and closed
  // checks below tell the two apart.
  EXPECT_TRUE(h_.Back()) << "the pop-up takes the back key";
  EXPECT_TRUE(log.Contains("You cannot go back at this stage."));
  EXPECT_EQ(plain->Presence(), GS_PopUp::kOnScreen);
  EXPECT_FALSE(plain->Closed());
}

}  // namespace
