// The currencies: setting, earning and spending with their limits and refusals, the change signal,
// the rings-earned total, the history and its records, and the saved soft currency read without a
// live manager. The online configuration's part (a new game's coins) is in the online library's
// tests, which drive the real configuration manager.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "mirel/RecordDB.h"
#include "testkit/LogCapture.h"

namespace {

using Change = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// A source with a configuration already there and a number of coins.
class ConfiguredSource final : public CurrencyConfigSource {
 public:
  explicit ConfiguredSource(std::int32_t coins) : coins_(coins) {}
  // Online is reported as not ready while a configuration exists, so the test shows that the
  // configuration alone is enough to settle the balance.
  bool IsOnlineFeatureReady() const override { return false; }
  bool HasConfiguration() const override { return true; }
  std::int32_t InitialCoins() const override { return coins_; }
  // Registration is accepted and ignored, so this source never calls back into the manager.
  void Register(CurrencyManager&) override {}
  void Unregister(CurrencyManager&) override {}

 private:
  std::int32_t coins_;
};

// Gives null when the key holds anything but a subtree. The pointer stays owned by the parent
// record, so a change made through it damages the saved tree in place, which the tests below rely
// on.
RecordDB* Sub(RecordDB& tree, const char* key) {
  RecordDB::Record& record = tree.Find(kiv::String(key));
  return record.type == RecordDB::kTree ? record.tree.get() : nullptr;
}

TEST(CurrencyManager, SetAmountEarnAndForcedSpend) {
  CurrencyManager currencies;
  std::vector<std::int32_t> changed;
  kiv::ScopedConnection connection = currencies.GetChangeSignal().Connect(
      [&](std::int32_t type, std::int32_t, std::int32_t) { changed.push_back(type); });

  currencies.Earn(CurrencyManager::kSoftCurrency, 30, 0);
  currencies.SetAmount(CurrencyManager::kSoftCurrency, 500, 0);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 500);
  ASSERT_EQ(currencies.GetHistory().size(), 2u);
  // A set is recorded as the value it set.
  EXPECT_EQ(currencies.GetHistory()[1]->modificationType, CurrencyOperationAbstract::kSet);
  // The balance was 30 before the set. The history keeps the new value 500, not the difference of
  // 470.
  EXPECT_EQ(currencies.GetHistory()[1]->amount, 500);
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies.GetHistory()[1]), 0);

  // The answer is the shortfall, 600 - 500 = 100. A refused spend changes no balance and fires no
  // signal.
  EXPECT_EQ(currencies.Spend(CurrencyManager::kSoftCurrency, 600, 2, false), 100);  // short: nothing taken
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 500);
  // A forced spend goes below zero, 500 - 550 = -50, and answers 0 because nothing is left unpaid.
  EXPECT_EQ(currencies.Spend(CurrencyManager::kSoftCurrency, 550, 2, true), 0);
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), -50);

  currencies.SetAmount(1, 7, 0);
  EXPECT_EQ(currencies.GetAmount(1), 7);
  // Three signals for type 0, from the earn, the set and the forced spend, then one for type 1.
  // The refused spend is absent.
  EXPECT_EQ(changed, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST(CurrencyManager, EarningSaturatesAtThe32BitMaximum) {
  CurrencyManager currencies;
  // Five below the maximum, so earning 100 has to stop at the limit; plain signed addition would
  // overflow, which is undefined.
  currencies.SetAmount(0, INT32_MAX - 5, 0);
  currencies.Earn(0, 100, 0);
  EXPECT_EQ(currencies.GetAmount(0), INT32_MAX);
  currencies.Earn(0, INT32_MAX, 0);
  EXPECT_EQ(currencies.GetAmount(0), INT32_MAX);
  // A negative balance still earns normally.
  currencies.SetAmount(0, -40, 0);
  currencies.Earn(0, 50, 0);
  EXPECT_EQ(currencies.GetAmount(0), 10);
}

TEST(CurrencyManager, EarnAndSpendKeepTheLimitsTellTheSignalAndCountTheRingsEarned) {
  enum Op { kEarn, kSpend, kForcedSpend };
  struct Case {
    const char* what;
    std::int32_t type;
    std::int32_t balance;
    Op op;
    std::int32_t amount;
    std::int32_t answer;  // Spend's answer
    std::int32_t after;
    // Whether the operation enters the history and fires the signal; the two go together. A forced
    // spend of INT32_MAX from INT32_MIN counts as carried out although the balance cannot move, so
    // its signal has equal old and new values.
    bool recorded;
    // The total grows by the amount asked for, not the amount credited. From 2147483640 an earn of
    // 10 stops at 2147483647, a gain of 7, yet the total gains 10.
    std::uint32_t totalAdded;
    const char* logged;
  } cases[] = {
      {"spend of the balance", 0, 100, kSpend, 100, 0, 0, true, 0, nullptr},
      {"spend of one more", 0, 100, kSpend, 101, 1, 100, false, 0, nullptr},
      {"forced spend below zero", 0, 100, kForcedSpend, 150, 0, -50, true, 0, nullptr},
      {"earn at the maximum", 0, 2147483640, kEarn, 10, 0, INT32_MAX, true, 10, nullptr},
      {"hard currency earns no rings", 1, 5, kEarn, 10, 0, 15, true, 0, nullptr},
      {"forced spend at the minimum", 0, INT32_MIN + 5, kForcedSpend, 10, 0, INT32_MIN, true, 0, nullptr},
      {"forced spend of the maximum from the minimum", 0, INT32_MIN, kForcedSpend, INT32_MAX, 0, INT32_MIN, true, 0,
       nullptr},
      {"shortfall past the maximum", 0, -10, kSpend, INT32_MAX, INT32_MAX, -10, false, 0, nullptr},
      {"negative earn", 0, 100, kEarn, -5, 0, 100, false, 0, "refused to earn a negative amount"},
      {"negative spend", 0, 100, kForcedSpend, -5, 0, 100, false, 0, "refused to spend a negative amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::LogCapture log;
    // Never handed to the currencies, so it has to be alive before they earn. The 3 put in first
    // shows that earning adds to the total instead of replacing it.
    MgrStatistics statistics;
    statistics.AddToTotal(CurrencyManager::kRingsEarnedTotal, 3);
    CurrencyManager currencies;
    // Done before the handler is connected, so the starting balance adds one history entry but no
    // heard change.
    currencies.SetAmount(c.type, c.balance, 0);
    std::vector<Change> changes;
    kiv::ScopedConnection connection = currencies.GetChangeSignal().Connect(
        [&](std::int32_t type, std::int32_t old, std::int32_t now) { changes.emplace_back(type, old, now); });
    std::int32_t answer = 0;
    if (c.op == kEarn) {
      currencies.Earn(c.type, c.amount, 10);
    } else {
      answer = currencies.Spend(c.type, c.amount, 6, c.op == kForcedSpend);
    }
    // With a balance of -10, a spend of INT32_MAX is short by INT32_MAX + 10. That does not fit 32
    // bits, so the answer is held at INT32_MAX.
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(currencies.GetAmount(c.type), c.after);
    // The first entry is the set above, so a refused operation leaves one and an accepted one
    // makes two.
    EXPECT_EQ(currencies.GetHistory().size(), c.recorded ? 2u : 1u);
    if (c.recorded) {
      EXPECT_EQ(changes, (std::vector<Change>{{c.type, c.balance, c.after}}));
      const CurrencyOperationAbstract& last = *currencies.GetHistory().back();
      // The entry keeps the amount requested even where the balance was clamped.
      EXPECT_EQ(last.amount, c.amount);
      EXPECT_EQ(CurrencyManager::ReasonOf(last), c.op == kEarn ? 10 : 6);
    } else {
      EXPECT_TRUE(changes.empty());
    }
    EXPECT_EQ(statistics.GetTotal(CurrencyManager::kRingsEarnedTotal), 3u + c.totalAdded);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
  }
}

TEST(CurrencyManager, TheRingsEarnedTotalSaturates) {
  MgrStatistics statistics;
  // Five below the unsigned maximum of 4294967295. Adding 10 would wrap round to 4, so the total
  // has to stop at the maximum.
  statistics.AddToTotal(CurrencyManager::kRingsEarnedTotal, 4294967290u);
  CurrencyManager currencies;
  currencies.Earn(0, 10, 10);
  EXPECT_EQ(statistics.GetTotal(CurrencyManager::kRingsEarnedTotal), 4294967295u);
}

TEST(CurrencyManager, TheHistoryRoundTripsWithUnknownReasonsAndDropsUnknownModifications) {
  CurrencyManager saved;
  // Covers all three modifications and both currencies. The balances come to 25 - 5 = 20 and 40 +
  // 2 = 42. Reasons such as 1234 and -7 have to come back as the same numbers.
  saved.Earn(0, 25, 99);
  saved.Spend(0, 5, 1234, false);
  saved.SetAmount(1, 40, -7);
  saved.Earn(1, 2, 12);
  RecordDB tree;
  saved.SaveToRecord(tree);

  CurrencyManager loaded;
  std::vector<Change> changes;
  // Connected before the load, since the test is that loading stays silent.
  kiv::ScopedConnection connection = loaded.GetChangeSignal().Connect(
      [&](std::int32_t type, std::int32_t old, std::int32_t now) { changes.emplace_back(type, old, now); });
  loaded.LoadFromRecord(tree);
  EXPECT_EQ(loaded.Balances(), saved.Balances());
  ASSERT_EQ(loaded.GetHistory().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const CurrencyOperationAbstract& a = *saved.GetHistory()[i];
    const CurrencyOperationAbstract& b = *loaded.GetHistory()[i];
    EXPECT_EQ(a.modificationType, b.modificationType) << i;
    EXPECT_EQ(a.currencyType, b.currencyType) << i;
    EXPECT_EQ(a.amount, b.amount) << i;
    EXPECT_EQ(CurrencyManager::ReasonOf(a), CurrencyManager::ReasonOf(b)) << i;
  }
  EXPECT_EQ(CurrencyManager::ReasonOf(*loaded.GetHistory()[1]), 1234);
  EXPECT_TRUE(changes.empty()) << "a load fires no signal";

  // Modification type 3 is no operation: dropped with its line, the others load.
  RecordDB* currencies = Sub(tree, "Currencies");
  ASSERT_NE(currencies, nullptr);
  RecordDB* second = Sub(*currencies, "CurrencyOperationItem_1");
  ASSERT_NE(second, nullptr);
  // Overwrites the type of the entry at index 1, the spend with reason 1234, directly in the saved
  // tree.
  second->Set(kiv::String("CurrencyOperationItemModificationType"), RecordDB::Record::Int32(3));
  testkit::LogCapture log;
  CurrencyManager damaged;
  damaged.LoadFromRecord(tree);
  EXPECT_TRUE(log.Contains("Unhandled or wrong CurrencyModificationType enum value!"));
  ASSERT_EQ(damaged.GetHistory().size(), 3u);
  // The remaining entries close up, so the set with reason -7 moves from index 2 to index 1.
  EXPECT_EQ(CurrencyManager::ReasonOf(*damaged.GetHistory()[1]), -7);
}

TEST(CurrencyManager, AHistoryCountBeyondTheRecordsIsReadAsFarAsTheyGoAndCapped) {
  CurrencyManager saved;
  for (int i = 0; i < 5; ++i) saved.Earn(0, i + 1, i);
  RecordDB tree;
  saved.SaveToRecord(tree);
  RecordDB* currencies = Sub(tree, "Currencies");
  ASSERT_NE(currencies, nullptr);
  // Both counts now claim over two billion entries, while the tree holds five operations. Loading
  // must end where the records end, and the balance is still 1 + 2 + 3 + 4 + 5 = 15.
  currencies->Set(kiv::String("CurrencyOperationsAmount"), RecordDB::Record::Int32(INT32_MAX));
  currencies->Set(kiv::String("CurrenciesAmount"), RecordDB::Record::Int32(INT32_MAX));
  {
    testkit::LogCapture log;
    CurrencyManager loaded;
    loaded.LoadFromRecord(tree);
    EXPECT_EQ(loaded.GetHistory().size(), 5u);
    EXPECT_EQ(loaded.GetAmount(0), 15);
    EXPECT_TRUE(log.Contains("'CurrencyOperationsAmount' counts 2147483647 entries"));
  }
  // The limit is one value shared by all managers and handed out by reference. It is put back
  // right after the load, before the assertions, because a failed ASSERT leaves the test at once
  // and would carry the limit of 3 into later tests.
  const std::uint32_t cap = CurrencyManager::MaxHistoryEntries();
  CurrencyManager::MaxHistoryEntries() = 3;
  testkit::LogCapture log;
  CurrencyManager capped;
  capped.LoadFromRecord(tree);
  CurrencyManager::MaxHistoryEntries() = cap;
  ASSERT_EQ(capped.GetHistory().size(), 3u);
  // The third entry is the earn of 3, so the cap keeps the oldest entries, not the newest.
  EXPECT_EQ(capped.GetHistory()[2]->amount, 3);
  EXPECT_TRUE(log.Contains("reading the first 3"));
}

TEST(CurrencyManager, AProfileWithoutCurrenciesStartsAtTheConfiguredCoins) {
  // Declared before the manager that holds its address, so it outlives it.
  ConfiguredSource source(100);
  CurrencyManager currencies(&source);
  // Gives both balances and the history something to lose. Loading a tree without currencies must
  // discard them: 7 becomes the configured 100, 3 becomes 0, and the history is emptied.
  currencies.Earn(0, 7, 0);
  currencies.Earn(1, 3, 0);
  testkit::LogCapture log;
  RecordDB empty;
  currencies.LoadFromRecord(empty);
  EXPECT_EQ(currencies.GetAmount(0), 100);
  EXPECT_EQ(currencies.GetAmount(1), 0);
  EXPECT_TRUE(currencies.GetHistory().empty());
  EXPECT_TRUE(currencies.IsSettled());
  EXPECT_TRUE(log.Contains("Can't load record by 'Currencies' tag"));
}

TEST(CurrencyManager, DamagedItemsAreSkippedAndTheSavedSoftCurrencyIsReadWithoutAManager) {
  CurrencyManager saved;
  saved.Reset(false);
  saved.SetAmount(0, 321, 0);
  saved.SetAmount(1, 9, 0);
  RecordDB tree;
  saved.SaveToRecord(tree);
  // Read straight from the tree through a static call, with no manager loaded from it.
  EXPECT_EQ(CurrencyManager::ReadSavedSoftCurrency(tree), 321);

  RecordDB* currencies = Sub(tree, "Currencies");
  ASSERT_NE(currencies, nullptr);
  // Item 1 loses its value: skipped with the parent's name; the soft currency's item stays.
  Sub(*currencies, "CurrencyItem_1")->Remove(kiv::String("CurrencyItemValue"));
  testkit::LogCapture log;
  CurrencyManager loaded;
  loaded.LoadFromRecord(tree);
  // The damage stays within its own item: currency 1 falls to 0 while currency 0 keeps its 321.
  EXPECT_EQ(loaded.GetAmount(0), 321);
  EXPECT_EQ(loaded.GetAmount(1), 0);
  EXPECT_TRUE(log.Contains("Can't load record by 'CurrencyItemValue' tag from the parent 'CurrencyItem_1' tag"));

  RecordDB none;
  EXPECT_EQ(CurrencyManager::ReadSavedSoftCurrency(none), 0);
  // The item holding 321 remains in the tree. Only the count changes, from a 32-bit to a 64-bit
  // record, and that is enough to turn the answer into 0.
  currencies->Remove(kiv::String("CurrenciesAmount"));
  currencies->Set(kiv::String("CurrenciesAmount"), RecordDB::Record::Int64(2));
  EXPECT_EQ(CurrencyManager::ReadSavedSoftCurrency(tree), 0) << "a count of another type reads nothing";
}

}  // namespace
