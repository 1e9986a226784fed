// The message, confirmation and keep-local pop-ups answer once through their buttons and the back
// key; their labels; the not-enough-space retry; the not-enough-currency body through the checked
// formatter; the screens they report to the tracking hub.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "../ScreenTrackingRecorder.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "ios/PlatformQueries.h"
#include "stream/MemoryStream.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TextsWriter.h"

namespace {

class GenericPopUpsTest : public ::testing::Test {
 protected:
  GenericPopUpsTest() { EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle()))); }
  // The not-enough-space test installs a provider that captures one of its locals by reference.
  // Clearing it here keeps a later test from calling into a stack frame that has ended.
  ~GenericPopUpsTest() override { ios::SetFreeDiskSpaceProvider(nullptr); }

  // Opens the pop-up and steps until it has slid in, after whatever slid out before it (touches
  // reach it only then).
  void Show(const std::shared_ptr<GS_PopUp>& popUp, std::int32_t priority = 0) {
    // The pop-up goes through the gate instead of straight onto the layer, so waiting and priority
    // take part as well. The frames that follow let the gate bring it up and the slide finish
    // before a test sends a touch.
    gate_.AddPopUp(popUp, priority, GS_PopUp::kPopUpLayer);
    h_.Frames(kSlideFrames);
  }
  static constexpr int kSlideFrames = 24;
  void Texts(const testkit::TextsWriter& writer) {
    // The stream below receives a bare pointer and a length, so the bytes sit in a member that
    // outlives this call instead of in a temporary.
    table_ = writer.Bytes();
    h_.Texts().Table().LoadFile(
        std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
  }
  // The text of a label in a visual of a button, or "-" when the label is gone.
  static std::string LabelIn(const ButtonContainer& button, std::uint32_t state, const char* name) {
    // Both casts may give null, for a state without a container or a name that is not a label, and
    // both end in "-". An existing label with no text gives "" instead, and the tests rely on
    // telling the two apart.
    const auto* visual = kiv::Cast<WidgetContainer>(button.GetStateChild(state).get());
    const auto* label = visual ? kiv::Cast<LabelWidget>(visual->FindDescendant(kiv::String(name)).get()) : nullptr;
    return label ? std::string(label->GetText().View()) : "-";
  }

  testkit::ScreenHarness h_;
  PopUpGate gate_;
  std::string table_;
};

// Three pop-ups times three actions make nine runs. In the combined action no frame passes between
// the click and the back key, so the key arrives when the pop-up has already answered but has not
// yet been taken off its layer.
TEST_F(GenericPopUpsTest, EachPopUpAnswersOnceThroughItsButtonOrTheBackKey) {
  enum Action { kButton, kBack, kButtonAndBack };
  struct Row {
    const char* name;
    std::function<std::shared_ptr<GS_PopUp>(std::shared_ptr<std::int32_t>)> make;
    const char* button;
    // The back key must give the same answer as the named button: 1 for the message and keep-local
    // rows, 2 for the confirmation.
    std::int32_t answer;
  };
  const Row rows[] = {
      {"message", [](auto slot) { return std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), slot, 0); },
       "btn_accept", 1},
      {"confirmation",
       [](auto slot) { return std::make_shared<GS_PopUpConfirmation>(PopUpConfirmationDesc("$T", "$M"), slot, 0); },
       "btn_close", 2},
      {"keep local",
       [](auto slot) {
         return std::make_shared<GS_PopUpKeepLocalConfirmation>(PopUpConfirmationDesc("$T", "$M"), slot, 0);
       },
       "btn_accept", 1},
  };
  for (const Row& row : rows) {
    for (const Action action : {kButton, kBack, kButtonAndBack}) {
      SCOPED_TRACE(std::string(row.name) + " action " + std::to_string(action));
      // The slot starts at -1 so that the 0 checked below can only come from the pop-up's
      // constructor, which marks the question as unanswered.
      auto slot = std::make_shared<std::int32_t>(-1);
      std::shared_ptr<GS_PopUp> popUp = row.make(slot);
      EXPECT_EQ(*slot, 0) << "none yet";
      std::vector<std::int32_t> seen;
      // The handler reads the slot while the signal is being sent, so the answer has to be written
      // before the signal goes out. Were the order reversed, 0 would be recorded here. The pop-up
      // is captured by reference, so the connection adds no owner to it.
      kiv::ScopedConnection connection = popUp->closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>& closed) {
        EXPECT_EQ(closed, popUp);
        seen.push_back(*slot);
      });
      Show(popUp);
      if (action != kBack) {
        EXPECT_TRUE(h_.Click(row.button));
      }
      if (action != kButton) {
        EXPECT_TRUE(h_.Back());
      }
      EXPECT_EQ(*slot, row.answer);
      // Since button and back key share one answer, the slot alone could not show a double close.
      // The list can: for the confirmation, a second signal would make it {2, 2} instead of {2}.
      EXPECT_EQ(seen, std::vector<std::int32_t>{row.answer});
      h_.Frames(2);
      EXPECT_TRUE(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().empty());
      connection.Disconnect();
    }
  }
}

TEST_F(GenericPopUpsTest, ConfirmationsAndTheNotEnoughCurrencyMessageReportScreenFiveAndAPlainMessageNothing) {
  AppTrackingManager tracking;
  // Take must also empty the recorder, because three rows in a row expect exactly the same three
  // entries and anything left over would be added to the next row.
  ScreenTrackingRecorder heard(tracking.Hub());
  const std::vector<std::string> five = {"enter 5", "activate 5", "leave 5"};
  struct Row {
    const char* name;
    std::function<std::shared_ptr<GS_PopUp>()> make;
    std::vector<std::string> heard;
  };
  // The rows that take an answer slot pass null for it, so opening and closing must work without
  // anywhere to write the answer.
  const Row rows[] = {
      {"message", [] { return std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), nullptr, 0); }, {}},
      {"confirmation",
       [] { return std::make_shared<GS_PopUpConfirmation>(PopUpConfirmationDesc("$T", "$M"), nullptr, 0); }, five},
      {"keep local",
       [] { return std::make_shared<GS_PopUpKeepLocalConfirmation>(PopUpConfirmationDesc("$T", "$M"), nullptr, 0); },
       five},
      {"not enough currency", [] { return std::make_shared<GS_PopUpNotEnoughCurrency>(kiv::String("rings")); }, five},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The test keeps no pointer to the pop-up. From here on the gate and the screens alone keep it
    // alive until the back key closes it.
    Show(row.make());
    EXPECT_TRUE(h_.Back());
    h_.Frames(2);
    EXPECT_EQ(heard.Take(), row.heard);
  }
}

TEST_F(GenericPopUpsTest, AnOpenerGoneWhileItsPopUpWaitsLeavesNothingDangling) {
  struct Opener {
    std::shared_ptr<std::int32_t> answer = std::make_shared<std::int32_t>(-1);
    kiv::ScopedConnectionList connections;
    std::int32_t seen = 0;
  };
  auto opener = std::make_unique<Opener>();
  auto popUp = std::make_shared<GS_PopUpConfirmation>(PopUpConfirmationDesc("$T", "$M"), opener->answer, 0);
  // The handler holds a raw pointer to the opener, which is sound only because the connection is
  // kept in the opener's own list and is cut when the opener is destroyed.
  opener->connections.Add(
      popUp->closedSignal.Connect([target = opener.get()](const std::shared_ptr<GS_PopUp>&) { target->seen = 1; }));
  // This second owner lets the test read the answer after the opener is gone. The pop-up writes
  // through shared ownership too, so its write lands in live memory.
  const std::shared_ptr<std::int32_t> slot = opener->answer;
  Show(popUp);
  // The opener goes while the pop-up is still open. The click that follows must write 1 to the
  // slot without running the handler, whose target no longer exists.
  opener.reset();
  EXPECT_TRUE(h_.Click("btn_accept"));
  EXPECT_EQ(*slot, 1);
  h_.Frames(2);
}

TEST_F(GenericPopUpsTest, TheAcceptButtonShowsOneCentredLabelOrBothLabels) {
  PopUpMessageDesc plain("$T", "$M");
  auto single = std::make_shared<GS_PopUpMessage>(plain, nullptr, 0);
  Show(single);
  ASSERT_TRUE(single->AcceptButton());
  for (std::uint32_t state : {ButtonContainer::Default, ButtonContainer::Pressed}) {
    EXPECT_EQ(LabelIn(*single->AcceptButton(), state, "txt_label"), "$STR_CAPITAL_OK");
    // With no price given, the second label is removed from these two visuals, hence "-" and not
    // an empty text.
    EXPECT_EQ(LabelIn(*single->AcceptButton(), state, "txt_label2"), "-");
  }
  // The disabled look stays as the layout has it.
  EXPECT_EQ(LabelIn(*single->AcceptButton(), ButtonContainer::Disabled, "txt_label2"), "");
  // Accepting directly and running two frames takes the first pop-up away, so that the searches by
  // name further down meet the second one's widgets.
  single->OnAccept();
  h_.Frames(2);

  // The "250" becomes the second label of the accept button. Now that there are two texts, both
  // labels stay, and the disabled visual is filled in as well.
  PopUpMessageDesc priced =
      PopUpMessageDesc::Extended(kiv::String(PopUpMessageDesc::kScene), "$T", "$M", "250", "x", true);
  priced.buttonLabel = kiv::String("$STR_BUY");
  auto both = std::make_shared<GS_PopUpMessage>(priced, nullptr, 0);
  Show(both);
  for (std::uint32_t state : {ButtonContainer::Default, ButtonContainer::Pressed, ButtonContainer::Disabled}) {
    EXPECT_EQ(LabelIn(*both->AcceptButton(), state, "txt_label"), "$STR_BUY");
    EXPECT_EQ(LabelIn(*both->AcceptButton(), state, "txt_label2"), "250");
  }
  const auto* caption = kiv::Cast<LabelWidget>(h_.Find("caption").get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetText(), kiv::String("$T"));
  const auto* message = kiv::Cast<TextAreaWidget>(h_.Find("message").get());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->GetText(), kiv::String("$M"));
}

TEST_F(GenericPopUpsTest, DescriptorDefaults) {
  // An empty label falls back to the standard OK key, while a given one is used as it is.
  EXPECT_EQ(PopUpMessageDesc::ForError("$T", "$M", true, kiv::String()).buttonLabel, kiv::String("$STR_CAPITAL_OK"));
  EXPECT_EQ(PopUpMessageDesc::ForError("$T", "$M", true, kiv::String("$RETRY")).buttonLabel, kiv::String("$RETRY"));
  const PopUpConfirmationDesc titled = PopUpConfirmationDesc::InitTitled("popups/other", "$T", "$M", false);
  EXPECT_EQ(titled.message.text.scene, kiv::String("popups/other"));
  EXPECT_FALSE(titled.message.text.animated);
  EXPECT_EQ(titled.message.buttonLabel, kiv::String("$STR_UI_YES"));
  EXPECT_EQ(titled.message.clickSound, kiv::String("ui_select"));
  EXPECT_EQ(titled.noLabel, kiv::String("$STR_UI_NO"));
  EXPECT_EQ(PopUpConfirmationDesc("$T", "$M").message.text.scene, kiv::String("popups/generic_confirmation"));
}

TEST_F(GenericPopUpsTest, WithoutItsNoButtonAConfirmationLeavesItAloneAndStillDeclinesOnBack) {
  PopUpConfirmationDesc desc("$T", "$M");
  desc.hasNoButton = false;
  // This label exists to be ignored: if the descriptor's text were applied despite the missing
  // button, the check on the layout's "OK" below would fail.
  desc.noLabel = kiv::String("$NEVER");
  auto answer = std::make_shared<std::int32_t>(-1);
  auto popUp = std::make_shared<GS_PopUpConfirmation>(desc, answer, 0);
  Show(popUp);
  EXPECT_EQ(popUp->NoButton(), nullptr);
  const auto close = std::static_pointer_cast<ButtonContainer>(h_.Find("btn_close"));
  ASSERT_TRUE(close);
  EXPECT_EQ(LabelIn(*close, ButtonContainer::Default, "txt_label"), "OK") << "the layout's own text";
  // The click succeeds because the widget is still in the layout, yet the answer stays 0 since
  // nothing listens to it. Declining with 2 remains possible through the back key, which does not
  // depend on the button.
  EXPECT_TRUE(h_.Click("btn_close"));
  EXPECT_EQ(*answer, 0) << "not connected";
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(*answer, 2);
}

TEST_F(GenericPopUpsTest, NotEnoughSpaceOpensAgainUntilMoreThanTenMebibytesAreFree) {
  // The limit itself still counts as too little space. One byte more, set further down, is the
  // smallest value that lets the pop-up go.
  std::uint64_t free = GS_PopUpNotEnoughSpace::kMinFreeSpace;
  // Capturing by reference lets the later assignment to the variable change what the pop-up reads
  // at its next check.
  ios::SetFreeDiskSpaceProvider([&free] { return free; });
  auto first = std::make_shared<GS_PopUpNotEnoughSpace>();
  // The signal is shared and handed on from one pop-up to the next, so a listener connected once
  // hears the result even if a later pop-up reports it.
  const auto signal = first->SpaceFreed();
  int freed = 0, closed = 0;
  kiv::ScopedConnection onFreed = signal->Connect([&] { ++freed; });
  kiv::ScopedConnection onClosed = first->closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>&) { ++closed; });
  Show(first);
  // A tap beside it is no answer.
  EXPECT_FALSE(first->closeOnBackgroundTap);
  EXPECT_TRUE(h_.Click("bg_blocker"));
  EXPECT_FALSE(first->Closed());

  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(freed, 0);
  // The replacement has to slide in before it can take the click that comes later.
  h_.Frames(kSlideFrames);
  const std::vector<ScreenPtr>& shown = h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_NE(shown[0], first);
  const auto second = std::static_pointer_cast<GS_PopUpNotEnoughSpace>(shown[0]);
  EXPECT_EQ(second->SpaceFreed(), signal);
  EXPECT_EQ(second->ButtonLabel(), kiv::String("$STR_MENU_RESULTS_RETRY"));

  // With enough space, accepting sends the shared signal once and opens no further pop-up, which
  // the two empty lists at the end confirm.
  free = GS_PopUpNotEnoughSpace::kMinFreeSpace + 1;
  EXPECT_TRUE(h_.Click("btn_accept"));
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(second->Closed());
  h_.Frames(3);
  EXPECT_TRUE(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().empty());
  EXPECT_TRUE(h_.PopUps().empty());
}

TEST_F(GenericPopUpsTest, TheCurrencyBodyFillsOnlyOneTextConversion) {
  struct Case {
    const char* format;
    const char* body;
  };
  const Case cases[] = {
      {"Not enough %s.", "Not enough Rings."},
      {"Not enough currency.", "Not enough currency."},
      {"Not enough %n.", "Not enough %n."},
      {"Need %s and %s.", "Need %s and %s."},
      {"Need %d.", "Need %d."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The table is emptied first so that the format of the previous case cannot answer for this
    // one.
    h_.Texts().Table().Clear();
    Texts(testkit::TextsWriter().Add("STR_POPUP_NOT_ENOUGH_CURRENCY_COUNT_BODY", c.format).Add("STR_RINGS", "Rings"));
    // The currency key is looked up before it is inserted, so "$STR_RINGS" appears as "Rings". A
    // format with no conversion, with two, or with one of another kind comes back untouched.
    EXPECT_EQ(std::string(GS_PopUpNotEnoughCurrency::Body(kiv::String("$STR_RINGS")).View()), c.body);
  }
  GS_PopUpNotEnoughCurrency popUp(kiv::String("Coins"));
  EXPECT_EQ(popUp.Kind(), GS_PopUpNotEnoughCurrency::kKind);
  EXPECT_EQ(popUp.Caption(), kiv::String("$STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE"));
  EXPECT_EQ(popUp.Message(), kiv::String("Need %d.")) << "the last format read";
}

}  // namespace
