// The cloud-save pop-ups write their answer slot before they raise their close signal, once; and
// the level select runs the cloud auto-save's conflict check and the customer-care resolver's next
// step only while it is the top screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GameStates/GS_LevelSelect.h"
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Online/CloudAutoSave.h"
#include "Screens/ScreenManager.h"

namespace {

// The pop-up tests call the button handlers directly, with no stack or GUI, and watch two outputs:
// the shared integer slot, which starts at -1 and takes 1 or 2 as an answer, and the closed
// signal. The level select test goes through a screen manager instead. There a queued or closed
// screen takes effect when its layer applies its pending changes, so that call stands between each
// change and the next check of the top screen. Updates are then made by hand to show what the
// level select does in each position.
TEST(CloudSavePopUps, AButtonWritesTheSlotThenClosesOnce) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<GS_PopUp>(std::shared_ptr<std::int32_t>)> make;
    std::function<void(GS_PopUp&)> press;
    std::int32_t answer;
  };
  const SaveSummary summary;
  // The first choice of each pop-up answers 1 (accept, keep local) and the second 2 (decline, take
  // cloud, cancel). The message has no handler of its own here, so its press goes straight to
  // Answer.
  const Case cases[] = {
      {"confirmation yes",
       [](auto slot) { return std::make_shared<GS_PopUpConfirmation>(PopUpConfirmationDesc("t", "x"), slot, 42); },
       [](GS_PopUp& p) { static_cast<GS_PopUpConfirmation&>(p).OnAccept(); }, 1},
      {"confirmation no",
       [](auto slot) { return std::make_shared<GS_PopUpConfirmation>(PopUpConfirmationDesc("t", "x"), slot, 42); },
       [](GS_PopUp& p) { static_cast<GS_PopUpConfirmation&>(p).OnDecline(); }, 2},
      {"conflict local", [&](auto slot) { return std::make_shared<GS_PopUpCloudSaveConflict>(slot); },
       [](GS_PopUp& p) { static_cast<GS_PopUpCloudSaveConflict&>(p).OnKeepLocal(); }, 1},
      {"conflict cloud", [&](auto slot) { return std::make_shared<GS_PopUpCloudSaveConflict>(slot); },
       [](GS_PopUp& p) { static_cast<GS_PopUpCloudSaveConflict&>(p).OnTakeCloud(); }, 2},
      {"customer care accept",
       [&](auto slot) { return std::make_shared<GS_PopUpCustomerCareRestore>(slot, true, summary); },
       [](GS_PopUp& p) { static_cast<GS_PopUpCustomerCareRestore&>(p).OnAccept(); }, 1},
      {"customer care cancel",
       [&](auto slot) { return std::make_shared<GS_PopUpCustomerCareRestore>(slot, true, summary); },
       [](GS_PopUp& p) { static_cast<GS_PopUpCustomerCareRestore&>(p).OnCancel(); }, 2},
      {"message", [](auto slot) { return std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("t", "x"), slot, 43); },
       [](GS_PopUp& p) { p.Answer(1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto slot = std::make_shared<std::int32_t>(-1);
    std::shared_ptr<GS_PopUp> popUp = c.make(slot);
    // Zero is neither the unanswered -1 nor a valid answer. If the signal came before the write,
    // the handler would copy -1, and if it never came, 0 would remain; both fail the comparison
    // with the expected answer.
    std::int32_t seen = 0;
    int closes = 0;
    kiv::ScopedConnection connection = popUp->closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>&) {
      seen = *slot;
      ++closes;
    });
    c.press(*popUp);
    EXPECT_EQ(seen, c.answer);
    EXPECT_TRUE(popUp->Closed());
    EXPECT_TRUE(popUp->lifeFlags & ScreenBase::kCloseRequested);
    // A later press or close changes nothing.
    popUp->Answer(c.answer == 1 ? 2 : 1);
    popUp->Close();
    // The late press sent the opposite answer, for example 2 after an accepted 1, so an
    // overwritten slot would show here.
    EXPECT_EQ(*slot, c.answer);
    EXPECT_EQ(closes, 1);
  }
}

TEST(CloudSavePopUps, AMandatorySaveHasNoCancelAndACloseLeavesTheSlotUnanswered) {
  auto slot = std::make_shared<std::int32_t>(-1);
  GS_PopUpCustomerCareRestore mandatory(slot, false, SaveSummary());
  int closes = 0;
  kiv::ScopedConnection connection =
      mandatory.closedSignal.Connect([&](const std::shared_ptr<GS_PopUp>&) { ++closes; });
  // With the second constructor argument false, cancel is ignored: no answer, no close. The table
  // above passes true, and there the same call answers 2.
  mandatory.OnCancel();
  EXPECT_FALSE(mandatory.Closed());
  EXPECT_EQ(closes, 0);
  mandatory.Close();
  // A plain close still raises the signal but keeps -1, so whoever holds the slot can tell a
  // dismissal from an answer.
  EXPECT_EQ(*slot, -1);
  EXPECT_EQ(closes, 1);
}

TEST(CloudSaveLevelSelect, ChecksTheConflictAndResolvesOnlyAsTheTopScreen) {
  ScreenManager screens;
  auto levelSelect = std::make_shared<GS_LevelSelect>();
  screens.QueueScreen(levelSelect, 0);
  screens.Layer(0).ApplyPending(0, true);
  ASSERT_TRUE(levelSelect->IsTopScreen());

  CloudAutoSave cloud;
  // The level select is never handed this object and reaches it by itself, so it has to exist
  // before the update.
  cloud.checkConflict = true;
  levelSelect->Update(16);
  EXPECT_FALSE(cloud.checkConflict);

  cloud.StartConflictResolution(Json::Value(Json::objectValue), true);
  CloudConflict* resolver = cloud.GetResolver();
  ASSERT_NE(resolver, nullptr);
  // A pending step 1 is the state from which one update should move to step 2 and clear the flag.
  resolver->step = 1;
  resolver->resolvePending = true;
  // A pop-up over the level select holds the resolver back.
  auto popUp = std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("t", "x"), nullptr, 43);
  screens.QueueScreen(popUp, 2);
  screens.Layer(2).ApplyPending(0, true);
  EXPECT_FALSE(levelSelect->IsTopScreen());
  levelSelect->Update(16);
  // The request is held, not dropped: flag and step both stay, so the update after the pop-up has
  // gone can still carry it out.
  EXPECT_TRUE(resolver->resolvePending);
  EXPECT_EQ(resolver->step, 1);

  popUp->Close();
  // Close only marks the pop-up; the layer takes it off here, which makes the level select the top
  // screen again.
  screens.Layer(2).ApplyPending(0, true);
  ASSERT_TRUE(levelSelect->IsTopScreen());
  levelSelect->Update(16);
  EXPECT_FALSE(resolver->resolvePending);
  EXPECT_EQ(resolver->step, 2);
  screens.Layer(0).Flush();
}

}  // namespace
