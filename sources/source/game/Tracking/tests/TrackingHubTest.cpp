// The tracking hub: trackers made by the installed makers in order, handlers of a shared signal run
// in that order, and the game's connect and message-received trackers as the game tracking manager
// forwards their events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/TrackingMgr.h"
#include "Profile/TrackingSubscription.h"
#include "Tracking/GameTrackers.h"
#include "Tracking/HbrConnectTracker.h"
#include "Tracking/MessageReceivedTracker.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"

namespace {

// Puts the makers back as they were when it ends.
class ScopedMakers {
 public:
  // The exchange returns the makers that were installed, which are kept for the destructor. Scopes
  // that overlap must end in the reverse order of their start, or an older list comes back too
  // late.
  explicit ScopedMakers(std::vector<TrackingMgr::TrackerMaker> makers)
      : saved_(TrackingMgr::SetTrackerMakers(std::move(makers))) {}
  ~ScopedMakers() { TrackingMgr::SetTrackerMakers(std::move(saved_)); }

 private:
  std::vector<TrackingMgr::TrackerMaker> saved_;
};

// Records its id on every screen entered.
class RecordingTracker final : public EventTracker {
 public:
  // The list is held by reference and must outlive every signal sent through the hub; the id is
  // copied into the handler. The connection is kept in the tracker's own connections_.
  RecordingTracker(TrackingMgr& hub, std::int32_t id, std::vector<std::int32_t>& calls) {
    connections_ += hub.sigScreenEnter.Connect([id, &calls](std::int32_t) { calls.push_back(id); });
  }
};

// The id 51908 is listed twice, so five makers give four trackers, and one screen signal gives
// four calls.
TEST(TrackingHubTest, TrackersAreMadeInTheMakersOrderAndHandleSharedSignalsInIt) {
  std::vector<std::int32_t> calls;
  std::vector<std::int32_t> made;
  std::vector<TrackingMgr::TrackerMaker> makers;
  // The documented order of the screen handlers: single mission, currency spent, loading time,
  // visit screen; an id listed twice keeps its first tracker.
  for (const std::int32_t id : {51906, 51908, 51903, 51909, 51908}) {
    makers.push_back({id, [id, &calls, &made](TrackingMgr& hub) {
                        // Noted when the maker is called, not when its tracker is used, so the
                        // list also shows that the second maker of 51908 is never run.
                        made.push_back(id);
                        return std::make_shared<RecordingTracker>(hub, id, calls);
                      }});
  }
  {
    // The makers must be installed before the hub is built, because the hub makes its trackers
    // while it is constructed. Being declared first, they are also put back only after the hub is
    // gone.
    ScopedMakers installed(std::move(makers));
    TrackingMgr hub;
    EXPECT_EQ(made, (std::vector<std::int32_t>{51906, 51908, 51903, 51909}));
    hub.sigScreenEnter.Emit(3);
    EXPECT_EQ(calls, (std::vector<std::int32_t>{51906, 51908, 51903, 51909}));
    EXPECT_NE(hub.GetEvent(51903), nullptr);
    // An id without a maker gives null, not an empty tracker.
    EXPECT_EQ(hub.GetEvent(51817), nullptr);
  }
  // Without makers a hub has no trackers.
  ScopedMakers none({});
  TrackingMgr bare;
  EXPECT_EQ(bare.GetEvent(51906), nullptr);
  bare.sigScreenEnter.Emit(3);
  // Still the four calls of the first hub: the signal of the bare one reached no handler.
  EXPECT_EQ(calls.size(), 4u);
}

class GameTrackersTest : public testkit::GameStage {
 protected:
  // Starts from an empty list, so the game's makers are the only ones the manager's hub is built
  // from.
  GameTrackersTest() : makers_({}) {
    // The answer is read from the member whenever the trackers ask, so a test can go offline after
    // the manager is built. The installation must come before the manager's Init.
    InstallGameTrackers([this] { return internet_; });
    manager_ = std::make_unique<AppTrackingManager>();
    manager_->Init({}, nullptr);
  }
  TrackingMgr& Hub() { return manager_->Hub(); }
  // The events the manager forwarded since the mark, but the inventory status (which the gifts
  // send too), with their integer and text values.
  std::vector<TrackingParams> Since(std::uint64_t mark) const {
    // Counted back from the end of the list: with a mark of 5 and 7 events forwarded by now, the
    // last two are looked at.
    const auto& kept = manager_->AddedEvents();
    const std::uint64_t count = manager_->AddedEventCount() - mark;
    std::vector<TrackingParams> events;
    for (auto it = kept.end() - static_cast<std::ptrdiff_t>(count); it != kept.end(); ++it)
      if (it->eventId != 51904) events.push_back(*it);
    return events;
  }
  // A missing parameter gives -1, so an expected 0 also proves that the value was sent.
  static std::int32_t Int(const TrackingParams& event, const char* name) {
    const vtotv3::Value* value = event.Find(name);
    return value ? value->GetInt32() : -1;
  }
  // A parameter that is missing or holds no text gives the same marker, which differs from an
  // empty text.
  static std::string Str(const TrackingParams& event, const char* name) {
    const vtotv3::Value* value = event.Find(name);
    return value && value->GetText() ? value->GetText() : "<none>";
  }

  // Members are destroyed in reverse order: declared first, this one puts the makers back last,
  // after the manager and the currencies are gone.
  ScopedMakers makers_;
  bool internet_ = true;
  CurrencyManager currencies_;
  std::unique_ptr<AppTrackingManager> manager_;
};

TEST_F(GameTrackersTest, TheManagerSubscribesToTheGameTrackers) {
  EXPECT_NE(Hub().GetEvent(HbrConnectTracker::kEventId), nullptr);
  EXPECT_NE(Hub().GetEvent(MessageReceivedTracker::kEventId), nullptr);
  // Every subscribed event has its tracker, each attached once.
  std::size_t attached = 0;
  // The sum runs over the trackers of every subscription; ten subscriptions with ten trackers in
  // all is what one tracker each comes to. Both numbers change when a tracked event is added or
  // dropped.
  for (const auto& subscription : manager_->Subscriptions()) {
    EXPECT_NE(Hub().GetEvent(subscription->EventId()), nullptr) << subscription->EventId();
    attached += subscription->Trackers().size();
  }
  EXPECT_EQ(manager_->Subscriptions().size(), 10u);
  EXPECT_EQ(attached, 10u);
}

TEST_F(GameTrackersTest, TheConnectTrackerSendsOnlyWhenArmedAndOnline) {
  struct Case {
    const char* what;
    bool arm;
    bool online;
    int dones;
    std::size_t events;
  };
  // The cases share one manager, so their order counts: the unarmed one comes first, before any
  // other has armed the tracker. In the last, the first report uses up the arming and the second
  // sends nothing.
  const Case cases[] = {
      {"not armed", false, true, 1, 0},
      {"armed, offline", true, false, 1, 0},
      {"armed, online", true, true, 1, 1},
      {"one attempt, two reports", true, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t mark = manager_->AddedEventCount();
    // Set before the signals, so the tracker finds the case's answer whichever of them makes it
    // ask.
    internet_ = c.online;
    if (c.arm) Hub().sigOnlineInitialized.Emit(1, 0);
    for (int i = 0; i < c.dones; ++i) Hub().sigOnlineConnectDone.Emit(true, 0);
    const std::vector<TrackingParams> events = Since(mark);
    ASSERT_EQ(events.size(), c.events);
    for (const TrackingParams& event : events) {
      EXPECT_EQ(event.eventId, HbrConnectTracker::kEventId);
      EXPECT_EQ(Int(event, "interaction_result"), 121025);
      // The result is the event's only parameter.
      EXPECT_EQ(event.params.size(), 1u);
    }
  }
}

TEST_F(GameTrackersTest, GiftsAreReportedWithTheirItemsAndTheBalance) {
  // The signals are fired by hand and no gift is really applied, so each event reports this same
  // balance of 300, even the one with 50 earned.
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 300, 0);
  struct Case {
    const char* what;
    // The gift signals take different arguments; wrapping each call lets one loop fire them all.
    std::function<void()> fire;
    std::string source;
    std::int32_t item;
    std::int32_t amount;
    std::int32_t earned;
  };
  // Currency 1 is reported as earned, while currency 5 becomes the item 234582 and its amount is
  // dropped. The source then gains "_reset" unless it has it: "crm" turns into "crm_reset",
  // "cc_reset" stays. An unknown item keeps its amount of 4 under item 0.
  const Case cases[] = {
      {"soft currency", [&] { Hub().sigGiftCurrency.Emit(kiv::String("crm"), 1, 50); }, "crm", 0, 0, 50},
      {"currency reset", [&] { Hub().sigGiftCurrency.Emit(kiv::String("crm"), 5, 500); }, "crm_reset", 234582, 0, 0},
      {"reset named so", [&] { Hub().sigGiftCurrency.Emit(kiv::String("cc_reset"), 5, 9); }, "cc_reset", 234582, 0, 0},
      {"currency item", [&] { Hub().sigGiftCurrencyItem.Emit(kiv::String("crm"), 2, 4); }, "crm", 276816, 4, 0},
      {"unknown item", [&] { Hub().sigGiftCurrencyItem.Emit(kiv::String("crm"), 4, 4); }, "crm", 0, 4, 0},
      {"character", [&] { Hub().sigGiftCharacter.Emit(kiv::String("x"), 3, 1); }, "x", 276796, 1, 0},
      {"buddy", [&] { Hub().sigGiftBuddy.Emit(kiv::String("x"), 10, 2); }, "x", 276804, 2, 0},
      {"customer-care save", [&] { Hub().sigCustomerCareSaveAccepted.Emit(); }, "CC Save/Restore", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a message is charged to the gift that caused it.
    testkit::LogCapture log;
    const std::uint64_t mark = manager_->AddedEventCount();
    c.fire();
    const std::vector<TrackingParams> events = Since(mark);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, 51817);
    EXPECT_EQ(Str(events[0], "gift_source"), c.source);
    EXPECT_EQ(Int(events[0], "item_name01"), c.item);
    EXPECT_EQ(Int(events[0], "item_amount01"), c.amount);
    EXPECT_EQ(Int(events[0], "soft_currency1_earned"), c.earned);
    EXPECT_EQ(Int(events[0], "soft_currency1_balance"), 300);
    // No error and no warning from the manager means that it had nothing to object to in the
    // event's parameters.
    EXPECT_EQ(log.Count("[AppTrackingManager][E]") + log.Count("[AppTrackingManager][W]"), 0u) << "complete";
  }
}

TEST_F(GameTrackersTest, ASaveResetIsReportedOnceAtThePlayTimeUpdateWithItsBalance) {
  // The balance moves from 999 to 20 between the reset and the update, which shows at which of the
  // two moments it is read.
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 999, 0);
  const std::uint64_t mark = manager_->AddedEventCount();
  Hub().sigGiftReset.Emit(kiv::String("customer_care"));
  EXPECT_EQ(Since(mark).size(), 0u) << "nothing before the update";
  EXPECT_NE(manager_->ParamsStorage().find("pilvo_message"), std::string::npos) << "parked across a restart";
  currencies_.SetAmount(CurrencyManager::kSoftCurrency, 20, 0);
  Hub().sigPlayTimeUpdate.Emit();
  // The first update sends the waiting message and clears it from the storage, so this one adds
  // nothing.
  Hub().sigPlayTimeUpdate.Emit();
  const std::vector<TrackingParams> events = Since(mark);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventId, 51817);
  EXPECT_EQ(Str(events[0], "gift_source"), "customer_care_reset");
  EXPECT_EQ(Int(events[0], "item_name01"), 234580);
  EXPECT_EQ(Int(events[0], "soft_currency1_balance"), 20) << "the balance at the update";
  // The source, the item and its amount, the currency earned and the balance: the same five
  // parameters as for any other gift.
  EXPECT_EQ(events[0].params.size(), 5u);
  EXPECT_EQ(manager_->ParamsStorage().find("pilvo_message"), std::string::npos);

  // A source that holds "_reset" already keeps it once.
  Hub().sigGiftReset.Emit(kiv::String("crm_reset"));
  Hub().sigPlayTimeUpdate.Emit();
  // The mark is still the one from the start, so the first reset is counted too and the new event
  // is at index 1.
  ASSERT_EQ(Since(mark).size(), 2u);
  EXPECT_EQ(Str(Since(mark)[1], "gift_source"), "crm_reset");
}

}  // namespace
