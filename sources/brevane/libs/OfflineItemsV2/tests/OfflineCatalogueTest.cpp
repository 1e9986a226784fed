/*
 * Drives an OfflineStore with catalogue texts built in memory and checks what its loads return,
 * publish and log. Small builders assemble the JSON, and each test works on a store of its own.
 * Tests of the log capture standard output while a global switch is on, and the promotion test
 * changes the process's time zone, so both have to put that shared state back. The last test
 * refreshes on a worker thread while the test's own thread reads snapshots.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "OfflineItemsV2/OfflineStore.h"

namespace {

// One plain item priced in one billing method.
std::string Item(const std::string& name, const std::string& quantity,
                 const std::string& prices = "[{\"price\": 100, \"currency\": \"soft\"}]") {
  // The quantity and the prices go in as raw JSON, so a test can pass 1.0 or an incomplete price.
  // The name is quoted but not escaped, so it must hold no quotes or backslashes.
  return "{\"item\": \"" + name + "\", \"quantity\": " + quantity +
         ", \"billing_methods\": [{\"name\": \"game\", \"type\": \"soft\", \"price\": " + prices + "}]}";
}

std::string Section(const std::vector<std::string>& items, const std::string& promotion = "") {
  std::string text = "{";
  // An empty promotion leaves the member out altogether, which the refresh without a promotion
  // relies on.
  if (!promotion.empty()) text += "\"promotion\": " + promotion + ", ";
  text += "\"prices\": [";
  // The separator goes before each item but the first, because a trailing comma would make the
  // text invalid JSON.
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]}";
}

// The catalogue's log lines while the switch is on.
class LogCapture {
 public:
  // Take has to follow, as it undoes both steps. GoogleTest allows one stdout capture at a time,
  // so two of these must not overlap.
  LogCapture() {
    OfflineItemsLog::SetEnabled(true);
    testing::internal::CaptureStdout();
  }
  std::string Take() {
    OfflineItemsLog::SetEnabled(false);
    return testing::internal::GetCapturedStdout();
  }
};

std::shared_ptr<OfflineStore> FreshStore() {
  std::shared_ptr<OfflineStore> store = OfflineStore::Create({});
  // A fatal ASSERT needs a function returning void, so this helper can only record the failure and
  // go on.
  EXPECT_TRUE(store);
  return store;
}

TEST(OfflineCatalogueTest, LoadResultsByText) {
  const struct {
    std::string text;
    std::int32_t result;
  } cases[] = {
      {Section({Item("a", "1")}), 0},
      {"{\"prices\": []}", -6},
      {"{\"items\": []}", -6},
      {"{\"prices\": {}}", -6},
      {"[]", -4},
      {"{\"prices\": [", -4},
      {"", -4},
      {Section({"{\"item\": \"a\", \"quantity\": 1}"}), -6},                          // no billing methods
      {Section({Item("a", "1.0")}), -6},                                              // not an integer
      {Section({"{\"quantity\": 1, \"billing_methods\": []}"}), 0},                   // a nameless item stays
      {Section({"7"}), -6},                                                           // no object
      {Section({"{\"bundle\": [{\"item\": \"x\"}], \"billing_methods\": []}"}), -6},  // bundle entry lacks quantity
      {Section({"{\"bundle\": [3, {\"item\": \"x\", \"quantity\": 2}], \"billing_methods\": []}"}), 0},
      {Section({Item("a", "1", "[{\"price\": 5}]")}), -6},  // price without currency
      {Section({Item("a", "1", "[{\"currency\": \"soft\"}, {\"price\": 5, \"currency\": \"soft\"}]")}), 0},
  };
  // In the table, -4 goes with text that is no JSON object, and -6 with an object whose prices are
  // absent, empty, no array or hold a refused item.
  for (const auto& c : cases) {
    // Each case needs a new store, because after one successful load Initialize answers -2.
    const std::shared_ptr<OfflineStore> store = FreshStore();
    EXPECT_EQ(store->Initialize(c.text), c.result) << c.text;
    EXPECT_EQ(store->IsReady(), c.result == 0) << c.text;
  }
}

TEST(OfflineCatalogueTest, AFailedLoadPublishesNothing) {
  const std::shared_ptr<OfflineStore> store = FreshStore();
  // The bad item, which lacks a quantity, sits between two good ones, so the test shows that its
  // good neighbours are not published either.
  const std::string broken =
      Section({Item("first", "1"), "{\"item\": \"second\", \"billing_methods\": []}", Item("third", "3")});
  EXPECT_EQ(store->Initialize(broken), -6);
  EXPECT_FALSE(store->IsReady());
  EXPECT_EQ(store->GetItemCount(), 0u);
  // A failed Initialize does not count as a load: Refresh still answers -1, and the Initialize
  // below may still succeed.
  EXPECT_EQ(store->Refresh(Section({Item("a", "1")})), -1);

  ASSERT_EQ(store->Initialize(Section({Item("kept", "4"), Item("also", "5")},
                                      "{\"description\": \"sale\", \"end_date\": \"2030-01-01 00:00:00\"}")),
            0);
  EXPECT_EQ(store->Initialize(Section({Item("other", "1")})), -2);
  // The three texts fail at different depths: at an item, at the type of "prices" and at the JSON
  // syntax. After each one the first catalogue and its promotion must be intact.
  for (const std::string& text : {broken, std::string("{\"prices\": 1}"), std::string("{")}) {
    EXPECT_NE(store->Refresh(text), 0) << text;
    EXPECT_TRUE(store->IsReady());
    ASSERT_EQ(store->GetItemCount(), 2u) << text;
    EXPECT_EQ(store->GetItemName(0), "kept");
    EXPECT_EQ(store->GetItemQuantity(1), 5);
    EXPECT_EQ(store->GetPromotionDescription(), "sale");
  }
}

TEST(OfflineCatalogueTest, ItemsBundlesAndCategories) {
  const std::shared_ptr<OfflineStore> store = FreshStore();
  const std::string bundle =
      "{\"item\": \"ignored\", \"quantity\": 9, \"group\": \"packs\", \"bundle\": [{\"item\": \"coins\", \"quantity\": "
      "50, "
      "\"replaced_quantity\": 40}], \"category\": [\"offers\", 3, \"new\"], \"billing_methods\": [{\"name\": \"x\", "
      "\"type\": \"soft\", \"price\": [{\"price\": 10, \"currency\": \"soft\"}]}]}";
  const std::string promoted =
      "{\"item\": \"gems\", \"quantity\": 12, \"replaced_quantity\": 10, \"billing_methods\": [{\"name\": \"x\", "
      "\"type\": \"hard\", \"price\": [{\"price\": 1000, \"currency\": \"soft\"}], \"replaced_price\": [{\"price\": "
      "1200, \"currency\": \"soft\"}]}]}";
  ASSERT_EQ(store->Initialize(Section({bundle, promoted})), 0);
  const std::shared_ptr<const OfflineCatalogue> catalogue = store->Snapshot();
  ASSERT_EQ(catalogue->GetItemCount(), 2u);
  const StoreOfflineItem& packs = catalogue->items[0];
  EXPECT_EQ(packs.name, "");
  EXPECT_EQ(packs.quantity, 0);
  EXPECT_EQ(packs.group, "packs");
  ASSERT_EQ(packs.bundle.size(), 1u);
  EXPECT_EQ(packs.bundle[0].item, "coins");
  EXPECT_EQ(packs.bundle[0].replacedQuantity, 40);
  EXPECT_EQ(store->GetCategoryCount(0), 3u);
  EXPECT_EQ(store->GetCategory(0, 1), "");  // not a text
  EXPECT_EQ(store->GetCategory(0, 2), "new");
  EXPECT_EQ(store->GetCategory(5, 0), "");
  // An item or category index out of range gives the same empty text as the slot that held 3, so
  // only the count tells these cases apart.
  EXPECT_EQ(store->GetCategory(0, 3), "");
  EXPECT_EQ(store->GetCategoryCount(5), 0u);
  // Quantity 12 with replaced quantity 10 meets 0 < 10 < 12.
  EXPECT_TRUE(catalogue->items[1].quantityPromotion);
  EXPECT_EQ(store->GetItemReplacedQuantity(1), 10);

  // These values occur in neither item, so a write by a failing call would show. The four calls
  // miss in turn at the empty replaced list, the item, the billing method and the price index.
  PriceInfo info{77, "untouched"};
  EXPECT_EQ(store->GetReplacedPrice(0, 0, 0, info), -7);  // no replaced prices
  EXPECT_EQ(store->GetPrice(2, 0, 0, info), -7);
  EXPECT_EQ(store->GetPrice(1, 1, 0, info), -7);
  EXPECT_EQ(store->GetPrice(1, 0, 1, info), -7);
  EXPECT_EQ(info.amount, 77);
  EXPECT_EQ(info.currency, "untouched");
  ASSERT_EQ(store->GetReplacedPrice(1, 0, 0, info), 0);
  EXPECT_EQ(info.amount, 1200);
  EXPECT_EQ(info.currency, "soft");
}

TEST(OfflineCatalogueTest, PricesThatAreNoInt32AreLoggedAsMissingAndNegativesReadZero) {
  const std::shared_ptr<OfflineStore> store = FreshStore();
  LogCapture log;
  // The last price read decides the list, so the item stays with the two bad prices at 0.
  const std::int32_t result = store->Initialize(Section({Item(
      "a", "1",
      "[{\"price\": 1.5, \"currency\": \"soft\"}, {\"price\": 3e9, \"currency\": \"soft\"}, {\"price\": 3000000000, "
      "\"currency\": \"soft\"}, {\"price\": -5, \"currency\": \"hard\"}]")}));
  // The capture ends before the first ASSERT, which leaves the test on failure and would otherwise
  // keep the log on and the output captured.
  const std::string lines = log.Take();
  ASSERT_EQ(result, 0);
  // The match stops at the colon after the file name, so whatever follows it can change without
  // breaking the count.
  const std::string missing = "[OI_MAJOR] [ItemPrice]: Parsing failed -> Missing required info : price (ItemPrice.cpp:";
  std::size_t count = 0;
  for (std::size_t at = lines.find(missing); at != std::string::npos; at = lines.find(missing, at + 1)) ++count;
  // The three are 1.5, 3e9 and 3000000000; -5 fits int32 and is not reported.
  EXPECT_EQ(count, 3u) << lines;
  for (std::uint32_t i = 0; i < 4; ++i) {
    PriceInfo info{99, ""};
    ASSERT_EQ(store->GetPrice(0, 0, i, info), 0);
    // Zero has two causes here: the first three prices kept their default amount, while -5 was
    // stored and is raised to 0 by ToInfo. Starting from 99 proves that the call wrote the amount.
    EXPECT_EQ(info.amount, 0) << i;
  }
  EXPECT_NE(lines.find("[OI_INFO] Initializing Offline Store with $Revision: 42696 $  (OfflineStore.cpp:"),
            std::string::npos);
}

TEST(OfflineCatalogueTest, TheLogStaysSilentUntilSwitchedOn) {
  const std::shared_ptr<OfflineStore> store = FreshStore();
  // Captured by hand, because LogCapture would switch the log on.
  testing::internal::CaptureStdout();
  EXPECT_EQ(store->Initialize("[]"), -4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  LogCapture log;
  EXPECT_EQ(store->Initialize("[]"), -4);
  const std::string lines = log.Take();
  EXPECT_NE(lines.find("[OI_FATAL] [General]: Offline Store failed to parse the buffer : "), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("[OI_FATAL] [General]: Offline Store failed to parse the config. (OfflineStore.cpp:"),
            std::string::npos);
  EXPECT_STREQ(OfflineItemsLog::LevelName(7), "VERBOSE");
}

TEST(OfflineCatalogueTest, PromotionEndsInLocalTimeAndSurvivesARefreshWithoutOne) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv returned. Afterwards the pointer
  // only tells whether TZ was set at all.
  const std::string restore = saved ? saved : "";
  setenv("TZ", "XYZ-1", 1);  // one hour east of UTC, no daylight saving
  tzset();
  const std::shared_ptr<OfflineStore> store = FreshStore();
  ASSERT_EQ(store->Initialize(
                Section({Item("a", "1")}, "{\"end_date\": \"2021/01/02 03:04:05\", \"description\": \"winter\"}")),
            0);
  // 1609556645 is 2021-01-02 03:04:05 in UTC. A clock one hour ahead of UTC shows that time 3600
  // seconds earlier.
  EXPECT_EQ(store->GetPromotionEndTime(), 1609556645 - 3600);
  // This text has no "promotion" member, so the end date and the description must both carry over
  // from the first load.
  ASSERT_EQ(store->Refresh(Section({Item("b", "1")})), 0);
  EXPECT_EQ(store->GetPromotionEndTime(), 1609556645 - 3600);
  EXPECT_EQ(store->GetPromotionDescription(), "winter");
  // A promotion without an end date replaces only the description.
  ASSERT_EQ(store->Refresh(Section({Item("b", "1")}, "{\"description\": \"spring\"}")), 0);
  EXPECT_EQ(store->GetPromotionDescription(), "spring");
  EXPECT_EQ(store->GetPromotionEndTime(), 1609556645 - 3600);
  // An unset TZ has to be unset again, since an empty value is not the same as none. The final
  // tzset makes the C library take up the restored zone.
  if (saved) {
    setenv("TZ", restore.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// A worker refreshes while the game thread reads: every catalogue a reader sees is whole.
TEST(OfflineCatalogueThreadTest, RefreshesOnAWorkerWhileTheGameReads) {
  const std::shared_ptr<OfflineStore> store = FreshStore();
  // In both texts every quantity equals the number of items, so a reader can spot a mix of two
  // catalogues from one snapshot alone.
  const std::string two = Section({Item("two_a", "2"), Item("two_b", "2")});
  const std::string three = Section({Item("three_a", "3"), Item("three_b", "3"), Item("three_c", "3")});
  ASSERT_EQ(store->Initialize(two), 0);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      store->Refresh(i % 2 ? two : three);
      // Alternating good and failing loads lets the reader also run across refreshes that must
      // leave the published catalogue alone.
      store->Refresh("{\"prices\": [7]}");  // fails, publishes nothing
    }
    done = true;
  });
  std::int32_t reads = 0;
  // Both conditions must be met, so a worker that finishes early cannot end the test before 50
  // snapshots were checked.
  while (!done || reads < 50) {
    if (!store->IsReady()) continue;
    // The count and the quantities must come from this one snapshot; asking the store for each
    // could straddle a refresh. The shared pointer keeps the catalogue alive after the worker
    // replaces it.
    const std::shared_ptr<const OfflineCatalogue> seen = store->Snapshot();
    const std::uint32_t count = seen->GetItemCount();
    ASSERT_TRUE(count == 2 || count == 3) << count;
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(seen->GetItemQuantity(i), static_cast<std::int32_t>(count));
    ++reads;
  }
  worker.join();
}

}  // namespace
