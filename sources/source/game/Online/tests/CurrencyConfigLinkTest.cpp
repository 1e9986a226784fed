// A new game's coins come from the online configuration: the real configuration manager tells the
// currencies through the link the Game makes. The configured coins go only to an untouched new
// game; a returning player's saved balance and history survive a configuration that arrives after
// the load, and a configuration that never comes lets the currencies settle when the wait ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Online/CrmConfigMgr.h"
#include "Online/CurrencyConfigLink.h"
#include "Online/TimerManager.h"
#include "Profile/CurrencyManager.h"
#include "mirel/RecordDB.h"
#include "testkit/OnlineTestClock.h"

namespace {

using online_game_test::TestClock;

class CurrencyConfigLinkTest : public testing::Test {
 protected:
  CurrencyConfigLinkTest() { CrmConfigMgr::ResetInitialWaitSum(); }

  CrmConfigMgr::Environment Environment() {
    CrmConfigMgr::Environment environment;
    environment.internet = [this] { return ready_; };
    environment.firstStart = [] { return true; };
    return environment;
  }
  // The configuration arrives with its coins.
  void Arrive(std::int32_t coins, bool ok = true) {
    ASSERT_TRUE(
        config_.ReadConfiguration(R"({"game": {"init": {"inventory": {"coins": )" + std::to_string(coins) + "}}}}"));
    config_.Apply(ok);
  }
  // A profile tree of a returning player with a soft balance and one operation.
  static void SavedProfile(RecordDB& tree, std::int32_t balance) {
    CurrencyManager earlier;
    earlier.Reset(true);
    earlier.Earn(CurrencyManager::kSoftCurrency, balance, 10);
    earlier.SaveToRecord(tree);
  }

  bool ready_ = true;
  TestClock clock_;
  TimerManager timer_;
  CrmConfigMgr config_{Environment()};
  CurrencyConfigLink link_{config_, [this] { return ready_; }};
};

TEST_F(CurrencyConfigLinkTest, ASavedBalanceSurvivesAConfigurationArrivingAfterTheLoad) {
  CurrencyManager currencies(&link_);
  EXPECT_TRUE(currencies.IsRegistered());
  EXPECT_EQ(config_.Size(), 1u);
  currencies.Reset(true);
  RecordDB tree;
  SavedProfile(tree, 500);
  currencies.LoadFromRecord(tree);
  EXPECT_FALSE(currencies.IsSettled()) << "online and no configuration yet: waiting";

  Arrive(100);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 500);
  EXPECT_EQ(currencies.GetHistory().size(), 1u);
  EXPECT_TRUE(currencies.IsSettled());
  EXPECT_FALSE(currencies.IsRegistered());
  EXPECT_EQ(config_.Size(), 0u);
  // Later configurations reach it no more.
  Arrive(300);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 500);
}

TEST_F(CurrencyConfigLinkTest, ANewGameGetsTheConfiguredCoinsOnceTheyArrive) {
  struct Case {
    const char* what;
    bool earnFirst;
    std::int32_t after;
  } cases[] = {{"untouched", false, 100}, {"played before it arrived", true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CrmConfigMgr config(Environment());
    CurrencyConfigLink link(config, [this] { return ready_; });
    CurrencyManager currencies(&link);
    currencies.Reset(true);
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 0);
    EXPECT_FALSE(currencies.IsSettled());
    if (c.earnFirst) currencies.Earn(CurrencyManager::kSoftCurrency, 7, 1);
    // A failed dispatch changes nothing and the currencies keep waiting.
    ASSERT_TRUE(config.ReadConfiguration(R"({"game": {"init": {"inventory": {"coins": 100}}}})"));
    config.Apply(false);
    EXPECT_FALSE(currencies.IsSettled());
    EXPECT_EQ(config.Size(), 1u);
    config.Apply(true);
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), c.after);
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kHardCurrency), 0);
    EXPECT_EQ(currencies.GetHistory().size(), c.earnFirst ? 1u : 0u);
    EXPECT_TRUE(currencies.IsSettled());
    EXPECT_EQ(config.Size(), 0u);
    // The next new game starts at the configured coins at once.
    currencies.Reset(true);
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 100);
    EXPECT_TRUE(currencies.IsSettled());
  }
}

TEST_F(CurrencyConfigLinkTest, AConfigurationThatNeverComesSettlesAtTheWaitsEnd) {
  CurrencyManager currencies(&link_);
  currencies.Reset(true);
  currencies.Earn(CurrencyManager::kSoftCurrency, 3, 1);
  EXPECT_FALSE(currencies.IsSettled());
  config_.WaitForInitialConfig(CrmConfigMgr::kInitialWaitMs);
  EXPECT_FALSE(currencies.IsSettled());
  config_.WaitForInitialConfig(1);
  EXPECT_TRUE(config_.initialWaitOver);
  EXPECT_TRUE(currencies.IsSettled());
  EXPECT_FALSE(currencies.IsRegistered());
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 3);
  Arrive(100);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 3) << "no longer listening";
}

TEST_F(CurrencyConfigLinkTest, OfflineOrAfterACloudSaveNothingWaits) {
  struct Case {
    const char* what;
    bool ready;
    bool cloudSaveTaken;
  } cases[] = {{"offline", false, false}, {"cloud save taken", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ready_ = c.ready;
    config_.skipStoredConfig = c.cloudSaveTaken;
    CurrencyManager currencies(&link_);
    EXPECT_FALSE(currencies.IsRegistered());
    RecordDB tree;
    SavedProfile(tree, 40);
    currencies.LoadFromRecord(tree);
    EXPECT_TRUE(currencies.IsSettled());
    EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 40);
    EXPECT_EQ(config_.Size(), 0u);
  }
}

TEST_F(CurrencyConfigLinkTest, AManagerThatEndsWhileWaitingLeavesTheList) {
  {
    CurrencyManager currencies(&link_);
    EXPECT_EQ(config_.Size(), 1u);
  }
  EXPECT_EQ(config_.Size(), 0u);
  Arrive(100);  // reaches nobody
}

}  // namespace
