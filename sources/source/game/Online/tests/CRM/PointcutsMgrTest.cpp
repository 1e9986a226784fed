// The CRM pointcuts: postponed until the CRM (and for the launches the tracking) is ready, replayed
// by the update (the last section only), dropped while the game is paused, refused while the
// configuration's reset is due; the CRM manager's pop-up and gift callbacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/TimerManager.h"
#include "testkit/OnlineTestClock.h"
#include "testkit/LogCapture.h"

namespace {

using online_game_test::TestClock;

// One call that reached the environment's trigger, copied so that a test can inspect it after the
// manager has moved on.
struct Fired {
  std::string name;
  bool internet = false;
  Json::Value arguments;
  std::int64_t serverSeconds = 0;
};

class PointcutsTest : public ::testing::Test {
 protected:
  // The environment's readers capture the fixture and read its flags at call time, so a test
  // steers the manager by changing a flag between calls, without building a new one.
  PointcutsTest() {
    PointcutsMgr::Environment environment;
    environment.internet = [this] { return internet_; };
    environment.paused = [this] { return paused_; };
    environment.trackingReady = [this] { return trackingReady_; };
    environment.crmStarted = [this] { return crmStarted_; };
    environment.trigger = [this](const std::string& name, bool internet, const Json::Value& arguments,
                                 std::int64_t seconds) {
      // The call is recorded before the answer is given, so a refused pointcut shows up in fired_
      // as well; an empty fired_ means the trigger was never reached.
      fired_.push_back({name, internet, arguments, seconds});
      return answer_;
    };
    pointcuts_ = std::make_unique<PointcutsMgr>(std::move(environment));
    // A synchronised clock 120 s ahead of the device.
    timer_.clockReference = 1;
    // With the device clock at 1,767,225,600,000 ms, a pointcut fired now carries 1,767,225,600 +
    // 120 = 1,767,225,720 server seconds.
    timer_.offset = 120;
  }
  void Ready() {
    trackingReady_ = true;
    crmStarted_ = true;
  }
  // Comparing the whole list checks the number and the order of the fired pointcuts at once.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Fired& fired : fired_) names.push_back(fired.name);
    return names;
  }

  // Device time in milliseconds, while the pointcuts' server time is in seconds.
  TestClock clock_{1'767'225'600'000};
  TimerManager timer_;
  std::unique_ptr<CrmConfigMgr> config_ = std::make_unique<CrmConfigMgr>();
  bool internet_ = true;
  bool paused_ = false;
  bool trackingReady_ = false;
  bool crmStarted_ = false;
  // What the trigger returns: 0 counts as accepted, and the refusal test uses 3 as an answer that
  // does not.
  std::int32_t answer_ = 0;
  std::vector<Fired> fired_;
  // Declared last and so destroyed first, while the flags and fired_ that its environment's
  // lambdas reach still exist.
  std::unique_ptr<PointcutsMgr> pointcuts_;
};

TEST_F(PointcutsTest, TheLaunchWaitsForTrackingAndCrmAndIsSentOnce) {
  crmStarted_ = true;
  // The CRM is already started here, so the postponement can only come from the tracking flag.
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String("postponed")) << "the tracking is not ready";
  pointcuts_->Update();
  EXPECT_TRUE(fired_.empty());
  EXPECT_TRUE(pointcuts_->launchPending);
  trackingReady_ = true;
  pointcuts_->Update();
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_FALSE(pointcuts_->launchPending);
  EXPECT_TRUE(pointcuts_->launchSent);
  const Fired& launch = fired_[0];
  EXPECT_EQ(launch.name, "launch");
  EXPECT_TRUE(launch.internet);
  EXPECT_EQ(launch.serverSeconds, 1'767'225'600 + 120);
  // JsonCpp returns member names in sorted order, so the expected list is alphabetical whatever
  // order the manager sets them in.
  EXPECT_EQ(launch.arguments.getMemberNames(), (std::vector<std::string>{"first_time", "resumed", "user_data"}));
  EXPECT_FALSE(launch.arguments["first_time"].asBool());
  EXPECT_FALSE(launch.arguments["resumed"].asBool());
  EXPECT_EQ(launch.arguments["user_data"].asString(), "FirstTimeLaunchPointCut");
  // Sent once per process.
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String("fail"));
  // The count is still 1, so the second call failed without reaching the trigger.
  EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(PointcutsTest, ARefusedLaunchStaysUnsent) {
  Ready();
  answer_ = 3;
  // Both conditions are met, so "fail" here comes from the trigger's answer of 3. launchSent stays
  // false, which lets the next direct call go through; the empty string is the result for success.
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String("fail"));
  EXPECT_FALSE(pointcuts_->launchSent);
  answer_ = 0;
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String(""));
  EXPECT_TRUE(pointcuts_->launchSent);
}

TEST_F(PointcutsTest, SectionsWaitForTheCrmAndOnlyTheLastIsReplayed) {
  trackingReady_ = true;
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("options")), kiv::String("postponed"));
  // There is one slot for a waiting section: "main_menu" overwrites "options", which is never
  // fired.
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("main_menu")), kiv::String("postponed"));
  pointcuts_->Update();
  EXPECT_TRUE(fired_.empty()) << "the CRM has not started";
  crmStarted_ = true;
  pointcuts_->Update();
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].name, "enter_section");
  EXPECT_EQ(fired_[0].arguments["section"].asString(), "main_menu");
  EXPECT_EQ(fired_[0].arguments["user_data"].asString(), "enter_section_main_menu");
  EXPECT_EQ(pointcuts_->pendingSection.Length(), 0u);
  pointcuts_->Update();
  EXPECT_EQ(fired_.size(), 1u) << "replayed once";
}

TEST_F(PointcutsTest, ASectionEnteredWhilePausedIsDropped) {
  Ready();
  paused_ = true;
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("pause_menu")), kiv::String("interrupted"));
  // With the CRM stopped as well, the result is still "interrupted" and not "postponed": the pause
  // outranks the wait, so the section does not reach the pending slot.
  crmStarted_ = false;
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("options")), kiv::String("interrupted"));
  EXPECT_EQ(pointcuts_->pendingSection.Length(), 0u) << "not remembered";
  paused_ = false;
  crmStarted_ = true;
  pointcuts_->Update();
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("pause_menu")), kiv::String(""));
  EXPECT_EQ(Names(), std::vector<std::string>{"enter_section"});
}

TEST_F(PointcutsTest, APostponedSectionDroppedByAPauseIsForgotten) {
  trackingReady_ = true;
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("options")), kiv::String("postponed"));
  paused_ = true;
  crmStarted_ = true;
  // The replay is attempted during the pause and dropped like a direct call. The slot is emptied
  // all the same, so the section does not turn up after the pause.
  pointcuts_->Update();
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(pointcuts_->pendingSection.Length(), 0u) << "cleared whatever the outcome";
}

TEST_F(PointcutsTest, WithoutASynchronisedClockEveryPointcutFails) {
  Ready();
  // A clock reference of 0 stands for a clock that is not synchronised. Ready() has met the other
  // conditions, so the failures below come from the clock alone.
  timer_.clockReference = 0;
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String("fail"));
  EXPECT_EQ(pointcuts_->FireResume(), kiv::String("fail"));
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("options")), kiv::String("fail"));
  EXPECT_TRUE(fired_.empty());
  // Another part's pointcut still goes, with the server time 0.
  EXPECT_EQ(pointcuts_->Trigger("level_end", Json::Value(Json::objectValue)), 0);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].serverSeconds, 0);
}

TEST_F(PointcutsTest, WithoutTheConfigurationManagerPointcutsFail) {
  Ready();
  // The clock stays synchronised and both ready flags are set, which leaves the absent
  // configuration manager as the one cause of failure.
  config_.reset();
  EXPECT_EQ(pointcuts_->FireLaunch(), kiv::String("fail"));
  EXPECT_EQ(pointcuts_->FireResume(), kiv::String("fail"));
  EXPECT_EQ(pointcuts_->EnterSection(kiv::String("options")), kiv::String("fail"));
  EXPECT_TRUE(fired_.empty());
}

TEST_F(PointcutsTest, TheResumeLaunchWaitsForTrackingOnly) {
  crmStarted_ = false;
  internet_ = false;
  EXPECT_EQ(pointcuts_->FireResume(), kiv::String("postponed"));
  EXPECT_TRUE(pointcuts_->resumePending);
  trackingReady_ = true;
  pointcuts_->Update();
  EXPECT_TRUE(fired_.empty()) << "the update replays only once the CRM started";
  crmStarted_ = true;
  pointcuts_->Update();
  ASSERT_EQ(fired_.size(), 1u);
  // The missing internet does not hold the pointcut back; it is only passed on as a flag.
  EXPECT_FALSE(fired_[0].internet);
  EXPECT_TRUE(fired_[0].arguments["resumed"].asBool());
  EXPECT_EQ(fired_[0].arguments["user_data"].asString(), "ResumePointCut");
  EXPECT_FALSE(pointcuts_->resumePending);
  EXPECT_FALSE(pointcuts_->launchSent) << "the resume is no first launch";
}

// Keeps copies of what it is told, action and text at the same index.
class PopUpListener : public PointcutListener {
 public:
  void OnPointcutAction(const Json::Value& action, const std::string& text) override {
    actions.push_back(action);
    texts.push_back(text);
  }
  std::vector<Json::Value> actions;
  std::vector<std::string> texts;
};

TEST_F(PointcutsTest, TheCrmCallbackDispatchesPopUpsAndGifts) {
  PopUpListener listener;
  pointcuts_->Add(&listener);
  std::vector<Json::Value> gifts;
  // The handler holds a reference to the local gifts, so it must be replaced before that vector
  // goes away; the nullptr handler set further down does this.
  pointcuts_->SetGiftHandler([&](const Json::Value& action) { gifts.push_back(action); });
  struct Case {
    const char* name;
    // A Json::Value, so that one table can hold whole numbers, a real, a boolean and a text.
    Json::Value type;
    bool ok;
    bool result;
    // Running totals over the table, not counts per case: the cases share one listener and one
    // gift list, so their order matters.
    std::size_t popUps;
    std::size_t gifts;
  };
  // Type 6 goes to the listeners and 7 to the gift handler. 7.9 truncates to 7 and raises the
  // gifts from 1 to 2; true becomes 1, which is neither. The text "7" is not converted, so nothing
  // is dispatched, yet the result is still true.
  const std::vector<Case> cases = {
      {"a pop-up", 6, true, true, 1, 0},
      {"a gift", 7, true, true, 1, 1},
      {"a real is truncated", 7.9, true, true, 1, 2},
      {"a boolean counts as 1", true, true, true, 1, 2},
      {"a text ends the callback", "7", true, true, 1, 2},
      {"another action", 18, true, true, 1, 2},
      {"not ok", 6, false, false, 1, 2},
  };
  testkit::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value action(Json::objectValue);
    action["crm_action_type"] = c.type;
    action["id"] = "campaign";
    EXPECT_EQ(PointcutsMgr::CrmCallback(pointcuts_.get(), c.ok, action), c.result);
    EXPECT_EQ(listener.actions.size(), c.popUps);
    EXPECT_EQ(gifts.size(), c.gifts);
  }
  EXPECT_EQ(listener.actions[0]["id"].asString(), "campaign");
  EXPECT_EQ(listener.texts[0], "");
  // The styled form of the action in the log line.
  EXPECT_TRUE(
      log.Contains("[PointcutsMgr] CrmCallback json:\n{\n   \"crm_action_type\" : 6,\n   \"id\" : \"campaign\"\n}"));
  // Six lines for seven cases: the one that is not ok returns before the action is logged. The
  // count is taken here because the calls below would add to it.
  EXPECT_EQ(log.Count("[PointcutsMgr] CrmCallback json:"), 6u);

  // No gift handler: nothing, still true.
  pointcuts_->SetGiftHandler(nullptr);
  Json::Value gift(Json::objectValue);
  gift["crm_action_type"] = 7;
  EXPECT_TRUE(PointcutsMgr::CrmCallback(pointcuts_.get(), true, gift));
  EXPECT_EQ(gifts.size(), 2u);
  // The manager holds a plain pointer to this local listener, and the fixture's manager outlives
  // the test body, so each Add needs its Remove before the end.
  pointcuts_->Remove(&listener);

  // The listener the CRM start-up registers reaches the same callback.
  const CrmListenerRegistry::CrmListener registered = PointcutsMgr::CrmListener();
  // The registration carries the manager's address as its context, so it must not be called once
  // the manager is destroyed.
  EXPECT_EQ(registered.context, pointcuts_.get());
  Json::Value popUp(Json::objectValue);
  popUp["crm_action_type"] = 6;
  pointcuts_->Add(&listener);
  registered.callback(registered.context, true, popUp);
  // One pop-up from the table and this one make 2.
  EXPECT_EQ(listener.actions.size(), 2u);
  pointcuts_->Remove(&listener);

  // Without a pointcut manager the callback does nothing.
  pointcuts_.reset();
  // The same gift returned true above, so false here is due to the null context alone. The old
  // registration's context is not used, as it now points to a destroyed manager.
  EXPECT_FALSE(PointcutsMgr::CrmCallback(nullptr, true, gift));
}

}  // namespace
