// The game's event trackers behind a live game tracking manager: screen visits, currency spent,
// incomes, tutorial interactions, inventory status, loading times and consent interactions, as the
// manager forwards their events.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <thread>

#include "Achievements/AchievementsDB.h"
#include "Online/OnlineManager.h"
#include "Online/TrackingSessions.h"
#include "Profile/InventoryItems.h"
#include "Profile/PlayerProfile.h"
#include "Profile/StoreManager.h"
#include "Tracking/IncomeTracker.h"
#include "TrackerFixture.h"
#include "testkit/LogCapture.h"
#include "thread/MainThreadQueue.h"

namespace {

using tracking_test::TrackerFixture;

class EventTrackersTest : public TrackerFixture {};

// Each case replays its moves on a relaunched manager and compares the visits in order. In {3, 5,
// -1} the leave uncovers 3 again, so a third visit runs from 111830 back to 280126. In {5, 8, -1}
// both screens map to 111830, so only the first enter counts.
TEST_F(EventTrackersTest, AVisitIsSentOnlyOnAMoveToATrackedScreenOfAnotherId) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> moves;  // a screen entered, or -1 for a leave
    std::vector<std::pair<std::int32_t, std::int32_t>> visits;
  };
  const Case cases[] = {
      {"team profile over nothing", {3}, {{0, 280126}}},
      {"level select is not tracked", {2}, {}},
      {"options are not tracked", {9}, {}},
      {"a confirmation, then the short-rings offer of the same id", {5, 8}, {{0, 111830}}},
      {"popping back to a screen of the same id", {5, 8, -1}, {{0, 111830}}},
      {"popping back to the team profile", {3, 5, -1}, {{0, 280126}, {280126, 111830}, {111830, 280126}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first visit of a case is expected to come from 0, so no screen of the case before may
    // still be on the stack.
    Relaunch();
    const std::uint64_t mark = Mark();
    // A leave is emitted with screen 0, whatever screen is on top: the visit tracker pops its top
    // entry without comparing it with the argument.
    for (const std::int32_t move : c.moves) move < 0 ? Hub().sigScreenLeave.Emit(0) : Hub().sigScreenEnter.Emit(move);
    const std::vector<TrackingParams> sent = Sent(51909, mark);
    ASSERT_EQ(sent.size(), c.visits.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(Int(sent[i], "screen_from"), c.visits[i].first);
      EXPECT_EQ(Int(sent[i], "screen_to"), c.visits[i].second);
    }
  }
  // A leave with nothing entered is ignored with a line, and the stack keeps working.
  Relaunch();
  testkit::LogCapture log;
  const std::uint64_t mark = Mark();
  // The stack holds only its bottom entry here. Were that popped, the enter below would read
  // back() of an empty deque.
  Hub().sigScreenLeave.Emit(3);
  EXPECT_EQ(log.Count("left with no screen entered"), 2u) << "the visit and the single-mission trackers";
  Hub().sigScreenEnter.Emit(3);
  EXPECT_EQ(Sent(51909, mark).size(), 1u);
}

TEST_F(EventTrackersTest, EachPurchaseSendsWhatWasPaidForWhatWhereAndTheBalance) {
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 700, 0);
  // The 7 comes out as progress_index 3 below, so it is not passed through as a plain number.
  missions_.SetMissionStars(1, 7);  // three stars
  StoreProductEntry priced(true, kiv::String("shop"), kiv::String("priced"));
  ProductPrice price;
  // 4.99 is expected as 4 in currency_paid: the fraction is dropped, where rounding would give 5.
  price.price = 4.99;
  priced.SetPrice(0, price);
  const StoreProductEntry unpriced(true, kiv::String("shop"), kiv::String("unpriced"));
  struct Case {
    const char* what;
    std::function<void()> fire;
    std::int32_t paid;
    std::int32_t item;
    std::int32_t level;
    std::int32_t action;
  };
  // The cases share one manager and one balance, so none may influence the next. An item without a
  // tracking id, such as currency pack 4 or a store product, is still sent, with item_name 0. The
  // level-up takes its item_level from the signal's second value, 4.
  const Case cases[] = {
      {"revive kind 0", [&] { Hub().sigReviveBought.Emit(0, 30); }, 30, 276863, 0, 115504},
      {"time reset", [&] { Hub().sigReviveBought.Emit(1, 20); }, 20, 310535, 0, 115504},
      {"revive and time reset", [&] { Hub().sigReviveBought.Emit(2, 50); }, 50, 310536, 0, 115504},
      {"level-up", [&] { Hub().sigCharacterLevelUp.Emit(3, 4, 900); }, 900, 276796, 4, 111548},
      {"buddy", [&] { Hub().sigBuddyBought.Emit(10, 250); }, 250, 276804, 0, 111547},
      {"booster on the team screen", [&] { Hub().sigBoosterBought.Emit(1, 250); }, 250, 276818, 0, 111547},
      {"character", [&] { Hub().sigCharacterBought.Emit(1, 5000); }, 5000, 276802, 1, 111547},
      {"currency pack 2", [&] { Hub().sigCurrencyPackBought.Emit(2, 40); }, 40, 276816, 0, 111547},
      {"currency pack 4", [&] { Hub().sigCurrencyPackBought.Emit(4, 40); }, 40, 0, 0, 111547},
      {"store product, price cut", [&] { Hub().sigStoreProductBought.Emit(priced); }, 4, 0, 0, 111547},
      {"store product without price", [&] { Hub().sigStoreProductBought.Emit(unpriced); }, 0, 0, 0, 111547},
  };
  // Entered once for the whole table: each purchase is then located at 280126, the id the visit
  // test expects for screen 3.
  Hub().sigScreenEnter.Emit(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::LogCapture log;
    const std::uint64_t mark = Mark();
    c.fire();
    const std::vector<TrackingParams> sent = Sent(51908, mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Int(sent[0], "currency"), 121384);
    EXPECT_EQ(Int(sent[0], "currency_paid"), c.paid);
    EXPECT_EQ(Int(sent[0], "item_name"), c.item);
    EXPECT_EQ(Int(sent[0], "item_level"), c.level);
    EXPECT_EQ(Int(sent[0], "spend_action"), c.action);
    EXPECT_EQ(Int(sent[0], "progress_index"), 3);
    EXPECT_EQ(Int(sent[0], "purchase_location"), 280126);
    EXPECT_EQ(Int(sent[0], "soft_currency1_balance"), 700);
    // Rows with item 0 or price 0 count as complete too: the manager may log neither a warning nor
    // an error for them.
    EXPECT_EQ(log.Count("[AppTrackingManager][W]") + log.Count("[AppTrackingManager][E]"), 0u);
  }
  // Leaving for the screen below takes its location; an unbalanced leave keeps none.
  Hub().sigScreenEnter.Emit(5);
  Hub().sigScreenLeave.Emit(5);
  Hub().sigScreenLeave.Emit(3);
  // Only 3 and 5 were entered, so this third leave has no enter to match. The purchase after it
  // must carry location 0, not the last known 280126.
  Hub().sigScreenLeave.Emit(3);
  std::uint64_t mark = Mark();
  Hub().sigReviveBought.Emit(0, 1);
  EXPECT_EQ(Int(Sent(51908, mark).at(0), "purchase_location"), 0);
  // An enter after the surplus leave counts at once: the location becomes 278164 instead of
  // staying 0 or one level behind.
  Hub().sigScreenEnter.Emit(6);
  mark = Mark();
  Hub().sigReviveBought.Emit(0, 1);
  EXPECT_EQ(Int(Sent(51908, mark).at(0), "purchase_location"), 278164);
}

// Covers three parts of an income event: its source, its criteria (the TrackingID of the matching
// achievement) and the login, which is split into a credential type and name.
TEST_F(EventTrackersTest, IncomesCarryTheirSourceAndTheSessionsLogin) {
  AchievementsDB achievements;
  pugi::xml_document design;
  ASSERT_TRUE(design.load_string(
      R"(<r><Achievements><A Name="MARATHONER_1" Counter="10" Reward="100" TrackingID="31"/></Achievements></r>)"));
  // The database is not handed to the tracker, yet the 31 expected below stands only in this XML.
  // It therefore has to be loaded before the first reward fires.
  achievements.LoadXml(design.child("r"));
  RewardData reward;
  reward.amount = 100;

  // Without an online coordinator the login is "anonymous:".
  std::uint64_t mark = Mark();
  Hub().sigRewardIncome.Emit(0, 1, reward);
  Hub().sigCardObtained.Emit(ItemCharacterCard(3, 2));
  Hub().sigCardObtained.Emit(ItemBuddyCard(10, 1));
  Hub().sigCardObtained.Emit(ItemBooster(0, 5));  // category 2: nothing
  std::vector<TrackingParams> sent = Sent(205672, mark);
  // Four signals give three events, in the order fired, because the booster is left out. The
  // checks below rely on that order.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Int(sent[0], "income_source"), 205681);
  EXPECT_EQ(Int(sent[0], "income_criteria"), 31);
  EXPECT_EQ(Int(sent[0], "soft_currency1_earned"), 100);
  EXPECT_EQ(Int(sent[0], "item_name01"), 0);
  EXPECT_EQ(Int(sent[1], "income_source"), 312221);
  // Character 3 and buddy 10 give the ids the purchase test expects for them, 276796 and 276804,
  // so bought and received items can be matched.
  EXPECT_EQ(Int(sent[1], "item_name01"), 276796);
  EXPECT_EQ(Int(sent[1], "item_amount01"), 2);
  EXPECT_EQ(Int(sent[1], "income_criteria"), 0);
  EXPECT_EQ(Int(sent[2], "item_name01"), 276804);
  for (const TrackingParams& event : sent) {
    EXPECT_EQ(Int(event, "credential_type"), 126307);
    EXPECT_EQ(Str(event, "credential_name"), "N/A") << "an empty text";
  }
  // A reward of no achievement sends criteria 0, with a line.
  {
    testkit::LogCapture log;
    mark = Mark();
    // No achievement was loaded for this pair of values. The income is still reported, so a gap in
    // the design data costs the criteria and not the event.
    Hub().sigRewardIncome.Emit(4, 2, reward);
    EXPECT_EQ(Int(Sent(205672, mark).at(0), "income_criteria"), 0);
    EXPECT_EQ(log.Count("[IncomeTracker]"), 1u);
  }

  // The coordinator's session names the login.
  TrackingSessions sessions;
  // From here on a coordinator exists, so the login comes from its session. Declared after
  // sessions, it is destroyed first and cannot outlive the session it refers to.
  OnlineManager online;
  struct Case {
    const char* login;
    std::int32_t type;
    const char* name;
  };
  // The login is split at its first colon and the name ends at a line break: "google:bo:b\nrest"
  // gives type google and name "bo:b". An unknown type falls back to the anonymous id 126307 but
  // keeps its name. "google" without a colon keeps its type and has an empty name, sent as "N/A".
  const Case cases[] = {
      {"facebook:anna", 126309, "anna"},          {"google:bo:b\nrest", 126315, "bo:b"},
      {"anonymous:aXBob25l", 126307, "aXBob25l"}, {"keld:carl", 126307, "carl"},
      {"nosuchtype:dora", 126307, "dora"},        {"google", 126315, "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    // The session is swapped without a relaunch, so the login has to be read anew for each event
    // and not remembered from an earlier one.
    online.trackingSession = sessions.Get(c.login);
    mark = Mark();
    Hub().sigCardObtained.Emit(ItemBuddyCard(0, 1));
    sent = Sent(205672, mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Int(sent[0], "credential_type"), c.type);
    EXPECT_EQ(Str(sent[0], "credential_name"), c.name);
  }
}

TEST_F(EventTrackersTest, ATrackingSessionStartsWithItsTimersUnarmed) {
  TrackingSessions sessions;
  const TrackingSession* session = sessions.Get("anonymous:x");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->state, -1);
  EXPECT_EQ(session->kind, 47u);
  // An unarmed timer must not count as expired, or a new session would look due at once. The
  // current delay starts at the initial 10000, well below the 600000 maximum.
  for (const BackoffTimer& timer : session->timers) {
    EXPECT_FALSE(timer.armed);
    EXPECT_FALSE(timer.IsExpired());
    EXPECT_EQ(timer.initialDelay, 10000u);
    EXPECT_EQ(timer.maximumDelay, 600000u);
    EXPECT_EQ(timer.delay, 10000);
  }
}

TEST_F(EventTrackersTest, TutorialChaptersAreSentAndACutShortStartIsReportedAfterARestart) {
  // A chapter without a progress value sends and parks nothing.
  std::uint64_t mark = Mark();
  Hub().sigTutorialStart.Emit(kiv::String("Booster_Type_Save_Magnet"));
  Hub().sigTutorialEnd.Emit(kiv::String("Booster_Type_Save_Magnet"), true);
  EXPECT_TRUE(Sent(51833, mark).empty());
  EXPECT_EQ(manager_->ParamsStorage().find("tutorial_interaction"), std::string::npos);

  // Completed and skipped chapters leave nothing parked.
  Hub().sigTutorialStart.Emit(kiv::String("teamprofileplay"));
  // Started as "teamprofileplay" and completed as "TeamProfilePlay": both must give progress
  // 279833, since names are compared ignoring case.
  Hub().sigTutorialComplete.Emit(kiv::String("TeamProfilePlay"));
  Hub().sigTutorialStart.Emit(kiv::String("CharacterLevelUp"));
  Hub().sigTutorialEnd.Emit(kiv::String("CharacterLevelUp"), true);
  Hub().sigTutorialStart.Emit(kiv::String("TeamProfileBuddyUse"));
  Hub().sigTutorialEnd.Emit(kiv::String("TeamProfileBuddyUse"), false);
  std::vector<TrackingParams> sent = Sent(51833, mark);
  // Pairs of action and progress. Ending with skipped set gives 280455, and ending without it
  // gives 52246, the same action a parked end carries.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {52244, 279833}, {52245, 279833}, {52244, 279834}, {280455, 279834}, {52244, 279836}, {52246, 279836}};
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(Int(sent[i], "tutorial_action"), expected[i].first);
    EXPECT_EQ(Int(sent[i], "tutorial_progress"), expected[i].second);
  }
  // The relaunch shows that the parked ends are gone from what survives a restart: the next
  // managers-ready finds nothing to send.
  Relaunch();
  mark = Mark();
  Hub().sigManagersReady.Emit();
  EXPECT_TRUE(Sent(51833, mark).empty());

  // A start cut short by the end of the process is sent once at the next managers-ready.
  Hub().sigTutorialStart.Emit(kiv::String("Basic Controls"));
  Relaunch();
  // Taken after the relaunch, so the start event of the chapter, 52244, is not counted among the
  // events checked below.
  mark = Mark();
  Hub().sigManagersReady.Emit();
  // The second signal proves that a parked end is dropped once sent; otherwise the same chapter
  // would be reported twice.
  Hub().sigManagersReady.Emit();
  sent = Sent(51833, mark);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Int(sent[0], "tutorial_action"), 52246);
  EXPECT_EQ(Int(sent[0], "tutorial_progress"), 279832);
}

TEST_F(EventTrackersTest, TheInventoryStatusSaysWhyItIsSent) {
  // The two boosters make items_owned_amount 3 + 1 = 4. Counting the four character cards as well
  // would give 8.
  inventory_.AddItem(ItemBooster(0, 3));
  inventory_.AddItem(ItemBooster(2, 1));
  inventory_.AddItem(ItemCharacterCard(1, 4));  // not a consumable
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 55, 0);
  missions_.SetMissionStars(1, 1);
  PlayerProfile& profile = *profiles_.GetProfile();
  struct Case {
    const char* what;
    bool relaunch;
    std::function<void()> fire;
    std::vector<std::int32_t> triggers;
  };
  // The cases run in order and build on each other: only those marked relaunch get a new manager.
  // Of two managers-ready signals in one launch, the first alone sends. A gift reset and the
  // play-time update after it give a single 193997 together, and the next update gives 283491
  // again.
  const Case cases[] = {
      {"first launch", false, [&] { Hub().sigManagersReady.Emit(); }, {193996}},
      {"a relaunch before the basic controls counts as a first launch",
       true,
       [&] { Hub().sigManagersReady.Emit(); },
       {193996}},
      {"a relaunch after them",
       true,
       [&] {
         Hub().sigManagersReady.Emit();
         Hub().sigManagersReady.Emit();
       },
       {193994}},
      {"play time", false, [&] { Hub().sigPlayTimeUpdate.Emit(); }, {283491}},
      {"a gift reset, then play time",
       false,
       [&] {
         Hub().sigGiftReset.Emit(kiv::String("cc"));
         Hub().sigPlayTimeUpdate.Emit();
         Hub().sigPlayTimeUpdate.Emit();
       },
       {193997, 283491}},
      {"customer-care save", false, [&] { Hub().sigCustomerCareSaveAccepted.Emit(); }, {253242}},
      {"cloud save", false, [&] { Hub().sigRemoteSaveAccepted.Emit(); }, {193995}},
      {"gifts",
       false,
       [&] {
         Hub().sigGiftCurrency.Emit(kiv::String("g"), 1, 5);
         Hub().sigGiftCurrencyItem.Emit(kiv::String("g"), 1, 5);
         Hub().sigGiftBuddy.Emit(kiv::String("g"), 1, 1);
         Hub().sigGiftCharacter.Emit(kiv::String("g"), 1, 1);
       },
       {193997, 193997, 193997, 193997}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.relaunch) {
      // Picks out the one case that expects 193994. The chapter is completed before the relaunch,
      // and the case before it relies on the chapter still being open.
      if (c.triggers[0] == 193994) profile.SetTutorialChapterCompleted(kiv::String("basic_controls_save"), true);
      Relaunch();
    }
    testkit::LogCapture log;
    const std::uint64_t mark = Mark();
    c.fire();
    const std::vector<TrackingParams> sent = Sent(51904, mark);
    ASSERT_EQ(sent.size(), c.triggers.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(Int(sent[i], "inventory_trigger"), c.triggers[i]);
      // The gift signals only announce a gift and change nothing in the inventory here, so the
      // amounts stay the same in all cases.
      EXPECT_EQ(Int(sent[i], "items_owned_amount"), 4);
      EXPECT_EQ(Int(sent[i], "levels_unlocked_amount"), 2) << "the first, and the second after its star";
      EXPECT_EQ(Int(sent[i], "progress_index"), 1);
    }
    for (const TrackingParams& event : sent) EXPECT_EQ(Int(event, "soft_currency1_balance"), 55);
    EXPECT_EQ(log.Count("[AppTrackingManager][W]") + log.Count("[AppTrackingManager][E]"), 0u);
  }
}

TEST_F(EventTrackersTest, LoadingTimesRoundHalfUpAndLeaveOutTheLanguageSelection) {
  profiles_.GetProfile()->privacyAccepted = true;
  // The launch (first) to the main menu, the language selection not counted: 2.5 s gives 3.
  std::uint64_t mark = Mark();
  Play(1.0);
  Hub().sigScreenEnter.Emit(13);
  // These 7 seconds lie between enter and leave of screen 13 and are left out: 1.0 + 1.5 = 2.5 is
  // rounded up to 3, whereas counting them would give 9.5.
  Play(7.0);
  Hub().sigScreenLeave.Emit(13);
  Play(1.5);
  Hub().sigScreenEnter.Emit(1);
  // Reaching the main menu again in the same launch must not report a second launch time.
  Hub().sigScreenEnter.Emit(1);
  std::vector<TrackingParams> sent = Sent(51903, mark);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Int(sent[0], "action_name"), 108490);
  EXPECT_EQ(Int(sent[0], "time_spent"), 3);

  // A level's loading until its run starts: 2.4 s gives 2; a second start of the same run none.
  mark = Mark();
  Hub().sigLoading.Emit(true);
  Play(2.4);
  Hub().sigGameplayStart.Emit();
  Hub().sigLoading.Emit(true);
  Hub().sigGameplayStart.Emit();
  sent = Sent(51903, mark);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Int(sent[0], "action_name"), 108492);
  EXPECT_EQ(Int(sent[0], "time_spent"), 2);

  // Without the privacy notice accepted, a relaunch is sent when the notice closes.
  profiles_.GetProfile()->privacyAccepted = false;
  // The flag is cleared before the relaunch, so the new launch finds the notice not accepted and
  // entering screen 1 alone sends nothing.
  Relaunch();
  mark = Mark();
  Play(0.5);
  Hub().sigScreenEnter.Emit(1);
  EXPECT_TRUE(Sent(51903, mark).empty());
  // Leaving screen 12 releases the held launch time: 0.5 s is rounded up to 1. The action is
  // 108491 here, not the 108490 of the first launch.
  Hub().sigScreenLeave.Emit(12);
  sent = Sent(51903, mark);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Int(sent[0], "action_name"), 108491);
  EXPECT_EQ(Int(sent[0], "time_spent"), 1);
}

TEST_F(EventTrackersTest, ConsentInteractionsFiredOnAnotherThreadAreSentOnTheMainThread) {
  const std::pair<kiv::Signal<>*, std::int32_t> signals[] = {
      {&Hub().sigConsentChanged, 403297},       {&Hub().sigConsentPrefsAgreeAll, 399027},
      {&Hub().sigConsentPrefsSave, 399029},     {&Hub().sigConsentPrefsDisagreeAll, 399028},
      {&Hub().sigConsentNoticeAgree, 399024},   {&Hub().sigConsentNoticeDisagree, 399025},
      {&Hub().sigConsentNoticeMoreInfo, 399026}};
  // Drain returns how many entries it ran, so leftovers in the shared queue would spoil the count
  // of 7 below.
  kiv::MainThreadQueue::Instance().Clear();
  const std::uint64_t mark = Mark();
  std::thread service([&] {
    for (const auto& [signal, id] : signals) signal->Emit();
  });
  // Joining first means all seven signals have been emitted before the check, so an unchanged mark
  // shows they were queued and not merely late.
  service.join();
  EXPECT_EQ(Mark(), mark) << "nothing reaches the manager off the main thread";
  EXPECT_EQ(kiv::MainThreadQueue::Instance().Drain(), 7u);
  const std::vector<TrackingParams> sent = Sent(399023, mark);
  ASSERT_EQ(sent.size(), 7u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(Int(sent[i], "interaction_type"), signals[i].second);
    // interaction_type is the only parameter of a consent event.
    EXPECT_EQ(sent[i].params.size(), 1u);
  }
  // A report still queued when the manager goes is dropped.
  std::thread late([&] { Hub().sigConsentChanged.Emit(); });
  late.join();
  // The report was queued while the manager still lived. Its entry stays in the queue and is run,
  // hence the 1 below, but must not touch the destroyed manager.
  manager_.reset();
  EXPECT_EQ(kiv::MainThreadQueue::Instance().Drain(), 1u);
  Launch();
}

}  // namespace
