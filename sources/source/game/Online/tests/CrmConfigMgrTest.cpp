// The CRM configuration's initial values from the design data.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Online/CrmConfigMgr.h"
#include "testkit/LogCapture.h"

namespace {

TEST(CrmConfigMgr, TheInitialValuesAreReadByIdWithoutRegardToCase) {
  pugi::xml_document document;
  document.load_string(
      "<db><GameInitialValues>"
      "<InitialValueItem id=\"COINS\" value=\"750\"/>"
      "<InitialValueItem id=\"revive_prices_in_rings_element_7\" value=\"100\"/>"
      "<InitialValueItem id=\"x_revive_prices_in_rings_element_\" value=\"300\"/>"
      "<InitialValueItem id=\"Seconds_Time_Reseted\" value=\"12\"/>"
      "<InitialValueItem id=\"timer_manager_sync_period\"/>"
      "</GameInitialValues><GameAdditionalValues>"
      "<AdditionalValues id=\"timer_manager_sync_period\" value=\"60000\"/>"
      "<AdditionalValues id=\"coins\" value=\"5\"/>"
      "<AdditionalValues id=\"revive_prices_in_rings_element_0\" value=\"99999999999\"/>"
      "</GameAdditionalValues></db>");
  testkit::LogCapture log;
  CrmConfigMgr config;
  config.ReadInitialValues(document);
  EXPECT_EQ(config.initialCoins, 750);
  // In document order, whatever number follows the marker; a value beyond 32 bits is held.
  EXPECT_EQ(config.revivePrices, (std::vector<std::int32_t>{100, 300, INT32_MAX}));
  EXPECT_EQ(config.secondsTimeReseted, 12);
  // A missing value reads as 0, and the additional values come after the initial ones.
  EXPECT_EQ(config.syncPeriodMs, 60000);
  // "coins" is an initial value only.
  EXPECT_EQ(log.Count("Unhandled initial value"), 1u);
}

TEST(CrmConfigMgr, ADocumentWithoutInitialValuesChangesNothing) {
  pugi::xml_document document;
  document.load_string("<GameStoreItems><Item id=\"timer_manager_sync_period\" value=\"5\"/></GameStoreItems>");
  testkit::LogCapture log;
  CrmConfigMgr config;
  config.ReadInitialValues(document);
  EXPECT_EQ(config.syncPeriodMs, 0);
  EXPECT_TRUE(config.revivePrices.empty());
  EXPECT_EQ(config.initialCoins, 0);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
