// The currency calls gifts make: setting a balance, earning up to the 32-bit ceiling, and forced
// spending below zero; each tells the change handlers.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Profile/CurrencyManager.h"

TEST(CurrencyManager, SetAmountEarnAndForcedSpend) {
  CurrencyManager currencies;
  std::vector<std::int32_t> changed;
  currencies.AddChangeHandler([&](std::int32_t type) { changed.push_back(type); });

  currencies.Earn(CurrencyManager::kSoftCurrency, 30, 0);
  currencies.SetAmount(CurrencyManager::kSoftCurrency, 500, 0);
  EXPECT_EQ(currencies.GetBalance(CurrencyManager::kSoftCurrency), 500);
  ASSERT_EQ(currencies.Earnings().size(), 2u);
  EXPECT_EQ(currencies.Earnings()[1].amount, 470);  // the operation recorded as its difference
  EXPECT_EQ(currencies.Earnings()[1].reason, 0);

  EXPECT_EQ(currencies.Spend(CurrencyManager::kSoftCurrency, 600, 2, false), 100);  // short: nothing taken
  EXPECT_EQ(currencies.GetBalance(CurrencyManager::kSoftCurrency), 500);
  EXPECT_EQ(currencies.Spend(CurrencyManager::kSoftCurrency, 550, 2, true), 0);
  EXPECT_EQ(currencies.GetBalance(CurrencyManager::kSoftCurrency), -50);

  currencies.SetAmount(1, 7, 0);
  EXPECT_EQ(currencies.GetBalance(1), 7);
  EXPECT_EQ(changed, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST(CurrencyManager, EarningSaturatesAtThe32BitMaximum) {
  CurrencyManager currencies;
  currencies.SetAmount(0, INT32_MAX - 5, 0);
  currencies.Earn(0, 100, 0);
  EXPECT_EQ(currencies.GetBalance(0), INT32_MAX);
  currencies.Earn(0, INT32_MAX, 0);
  EXPECT_EQ(currencies.GetBalance(0), INT32_MAX);
  // A negative balance still earns normally.
  currencies.SetAmount(0, -40, 0);
  currencies.Earn(0, 50, 0);
  EXPECT_EQ(currencies.GetBalance(0), 10);
}
