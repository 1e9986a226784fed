// The store manager over a live catalogue: registration, catalogue refreshes (prices, promotions,
// availability), the waiting boxes of the frame update and purchase results reported by a
// simulated purchase component.
#include "Profile/StoreManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OfflineItemsV2/OfflineStore.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "stream/AtomicFileStream.h"
#include "testkit/GameStage.h"

namespace {

// A catalogue item priced in soft currency, with an optional former price.
std::string Item(const std::string& name, const std::string& price, const std::string& replaced = "",
                 const std::string& quantity = "1") {
  // The method object is left open here so that the former price can be appended; its closing
  // brace comes with the return below.
  std::string method = "{\"name\": \"game\", \"type\": \"soft\", \"price\": [" + price + "]";
  if (!replaced.empty()) method += ", \"replaced_price\": [" + replaced + "]";
  return "{\"item\": \"" + name + "\", \"quantity\": " + quantity +
         ", \"category\": [\"featured\"], \"billing_methods\": [" + method + "}]}";
}
// The amount goes into the JSON unquoted and unchecked, which lets tests pass a negative or
// fractional number as it stands.
std::string Price(const std::string& amount) { return "{\"price\": " + amount + ", \"currency\": \"soft\"}"; }
std::string Section(const std::vector<std::string>& items) {
  std::string text = "{\"prices\": [";
  // The comma goes before every item but the first, so a single item or an empty list still gives
  // valid JSON.
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text + "]}";
}

class Heard : public StoreListener {
 public:
  // The message text is dropped; the id, result and extra value are kept in call order so that a
  // test can compare the whole sequence at once.
  void OnPurchaseResult(const kiv::String& id, std::int32_t result, const kiv::String&, std::int64_t extra) override {
    results.push_back({std::string(id.View()), result, extra});
  }
  void OnCatalogRefreshed() override { ++refreshes; }
  void OnProductPurchased(StoreProductEntry& product) override { purchased.emplace_back(product.inGameId.View()); }
  void OnProductAvailabilityChanged(StoreProductEntry& product) override {
    availability.emplace_back(product.inGameId.View());
  }
  struct Result {
    std::string id;
    std::int32_t result;
    std::int64_t extra;
    bool operator==(const Result&) const = default;
  };
  std::vector<Result> results;
  std::vector<std::string> purchased;
  std::vector<std::string> availability;
  int refreshes = 0;
};

// Stands in for the platform's purchase component: it reports to every purchase listener.
class PurchaseSimulator {
 public:
  explicit PurchaseSimulator(StoreManager& store) : store_(store) {}
  void Report(const char* productId, const char* transaction, std::int32_t result, std::int64_t extra = 0) {
    const PurchaseRecord record{kiv::String(productId), kiv::String(transaction)};
    // Goes through the store's listener list instead of calling the store directly, so a store
    // that has left the list hears nothing.
    store_.PurchaseListeners().ForEach([&](PurchaseListener* listener) {
      listener->OnPurchaseResult(record, result, kiv::String(result ? "failed" : "ok"), extra);
    });
  }

 private:
  StoreManager& store_;
};

StoreProductPtr Product(const char* id, std::map<std::int32_t, double> prices, bool enabled = false) {
  // Must be created as a shared pointer: a product without a shared owner is not taken into the
  // store's tables. Among the price kinds, 0 is the soft currency and 1 is cash.
  auto product = std::make_shared<StoreProductEntry>(enabled, kiv::String("boosters"), kiv::String(id));
  for (const auto& [kind, amount] : prices) {
    ProductPrice price;
    price.price = amount;
    product->SetPrice(kind, price);
  }
  return product;
}

class StoreManagerTest : public testing::Test {
 protected:
  StoreManagerTest() { store_.Listeners().Add(&heard_); }
  // Members are destroyed in reverse order, so heard_ goes before store_ and has to leave the
  // listener list first.
  ~StoreManagerTest() override { store_.Listeners().Remove(&heard_); }
  // The products registered as the store item table registers them.
  void Register(const std::vector<StoreProductPtr>& products) {
    for (const StoreProductPtr& product : products) {
      // The call names no store; the product finds the fixture's store_, which must already exist.
      product->RegisterWithStore();
      products_.push_back(product);
    }
  }
  void Catalogue(const std::string& text) {
    // The first document initialises the catalogue and later ones refresh it, so a test can
    // replace the catalogue by calling this again.
    const std::int32_t result = catalogue_->IsReady() ? catalogue_->Refresh(text) : catalogue_->Initialize(text);
    ASSERT_EQ(result, 0) << text;
  }

  // Created empty and not ready. The store is never handed this object, yet its refreshes read
  // from it once a document has been loaded.
  std::shared_ptr<OfflineStore> catalogue_ = OfflineStore::Create({});
  StoreManager store_;
  Heard heard_;
  std::vector<StoreProductPtr> products_;
};

TEST_F(StoreManagerTest, TheFirstRegistrationOfAnIdWinsInBothTables) {
  const StoreProductPtr first = Product("Booster_Magnet", {{0, 100}});
  // The id differs from the first one only in letter case, so it counts as a duplicate and its
  // price of 5 in kind 2 is not registered.
  const StoreProductPtr second = Product("booster_magnet", {{2, 5}});
  const StoreProductPtr cash = Product("Character_Brusk", {{1, 0.99}});
  Register({first, second, cash});
  // A null product is ignored and adds nothing to the counts below.
  store_.AddProduct(nullptr);
  StoreProductEntry unshared(true, kiv::String("boosters"), kiv::String("Booster_Spring"));
  unshared.SetPrice(0, ProductPrice());
  unshared.RegisterWithStore();  // nothing could keep it alive in the tables
  EXPECT_FALSE(store_.FindProduct(kiv::String("Booster_Spring")));
  EXPECT_EQ(store_.FindProduct(kiv::String("BOOSTER_MAGNET")), first);
  EXPECT_EQ(store_.FindCurrencyProduct(kiv::String("Booster_Magnet")), first);
  // Two remain of the five offered: the first magnet and the cash product.
  EXPECT_EQ(store_.ProductCount(), 2u);
  EXPECT_EQ(store_.CurrencyProductCount(), 1u);  // cash is no game currency
  store_.RemoveProduct(*second);                 // not the one registered: stays
  EXPECT_EQ(store_.ProductCount(), 2u);
  // Removing the registered object clears its id from both tables, whichever letter case it is
  // looked up with.
  store_.RemoveProduct(*first);
  EXPECT_FALSE(store_.FindProduct(kiv::String("Booster_Magnet")));
  EXPECT_FALSE(store_.FindCurrencyProduct(kiv::String("Booster_Magnet")));
}

TEST_F(StoreManagerTest, ARefreshWaitsForTheCatalogueThenEnablesAndDisablesWithOneNoticeEach) {
  // The magnet starts disabled and the spring enabled, so one catalogue that names only the magnet
  // turns both and yields one notice for each.
  const StoreProductPtr magnet = Product("Booster_Magnet", {{0, 500}});
  const StoreProductPtr spring = Product("Booster_Spring", {{2, 30}}, true);
  const StoreProductPtr cash = Product("Character_Brusk", {{1, 0.99}});
  Register({magnet, spring, cash});
  store_.RefreshCatalog(true);  // not ready: nothing is told
  EXPECT_EQ(heard_.refreshes, 0);

  Catalogue(Section({Item("Booster_Magnet", Price("250"), "", "3"), Item("Character_Brusk", Price("7"))}));
  store_.RefreshCatalog(true);
  EXPECT_TRUE(magnet->enabled);
  EXPECT_FALSE(spring->enabled);
  EXPECT_EQ(heard_.availability, (std::vector<std::string>{"Booster_Magnet", "Booster_Spring"}));
  EXPECT_EQ(heard_.refreshes, 1);
  const ProductPrice price = magnet->GetPrice(0);
  EXPECT_EQ(price.price, 250);
  // The text is formatted from the catalogue's number with two decimals, so 250 becomes 250.00.
  EXPECT_EQ(price.priceText, kiv::String("250.00"));
  EXPECT_EQ(price.quantity, 3);
  EXPECT_EQ(magnet->categories, std::vector<kiv::String>{kiv::String("featured")});
  // The cash product is named but only priced in cash: untouched.
  EXPECT_FALSE(cash->enabled);
  EXPECT_EQ(cash->GetPrice(1).price, 0.99);

  store_.RefreshCatalog(true);  // nothing changed: no notice
  EXPECT_EQ(heard_.availability.size(), 2u);
  Catalogue(Section({Item("Booster_Spring", Price("40"))}));
  // The flag silences only the availability notices. The refresh notice still comes, which makes
  // three: one for each refresh since the catalogue became ready.
  store_.RefreshCatalog(false);  // without notify the changes are silent
  EXPECT_FALSE(magnet->enabled);
  EXPECT_TRUE(spring->enabled);
  EXPECT_EQ(heard_.availability.size(), 2u);
  EXPECT_EQ(heard_.refreshes, 3);
}

TEST_F(StoreManagerTest, SoftPromotionNeedsAFormerPriceAboveZero) {
  const StoreProductPtr magnet = Product("Booster_Magnet", {{0, 500}});
  Register({magnet});
  // Promotion follows from comparing old and new: 1200 against 1000 is one, while 0, no former
  // price and an equal price are not. In the last case the price is unchanged but the quantity
  // rises from 10 to 12, which counts too.
  const struct {
    std::string item;
    bool promoted;
  } cases[] = {
      {Item("Booster_Magnet", Price("1000"), Price("1200")), true},
      {Item("Booster_Magnet", Price("1000"), Price("0")), false},
      {Item("Booster_Magnet", Price("1000")), false},
      {Item("Booster_Magnet", Price("1000"), Price("1000")), false},
      {"{\"item\": \"Booster_Magnet\", \"quantity\": 12, \"replaced_quantity\": 10, \"billing_methods\": [{\"name\": "
       "\"g\", \"type\": \"soft\", \"price\": [" +
           Price("1000") + "]}]}",
       true},
  };
  // All cases share one store, so the flag must also fall again: the second case expects false
  // right after the first set it.
  for (const auto& c : cases) {
    Catalogue(Section({c.item}));
    store_.RefreshCatalog(true);
    EXPECT_EQ(store_.softCurrencyPromotion, c.promoted) << c.item;
  }
}

TEST_F(StoreManagerTest, APriceTheCatalogueCannotGiveKeepsThePreviousOne) {
  const StoreProductPtr magnet = Product("Booster_Magnet", {{0, 500}});
  Register({magnet});
  // The shop document's price stays while the catalogue gives none that can be used.
  const std::string unusable[] = {
      Item("Booster_Magnet", Price("-5")),
      Item("Booster_Magnet", Price("1.5") + ", " + Price("9")),  // the first price failed to read
      "{\"item\": \"Booster_Magnet\", \"quantity\": 1, \"billing_methods\": [{\"name\": \"g\", \"type\": \"s\", "
      "\"price\": []}]}",
      "{\"item\": \"Booster_Magnet\", \"quantity\": 1, \"billing_methods\": []}",
  };
  // A product named in the catalogue is enabled even when its price is unusable. In the second
  // item the 9 must not stand in for the 1.5, so 500 stays.
  for (const std::string& item : unusable) {
    Catalogue(Section({item}));
    store_.RefreshCatalog(true);
    EXPECT_EQ(magnet->GetPrice(0).price, 500) << item;
    EXPECT_TRUE(magnet->enabled) << item;
  }
  Catalogue(Section({Item("Booster_Magnet", Price("0"))}));
  store_.RefreshCatalog(true);
  EXPECT_EQ(magnet->GetPrice(0).price, 0);  // a real price of 0 is taken
}

TEST_F(StoreManagerTest, TheRestoreBoxClosesOnlyAfterMoreThanItsWait) {
  store_.InitOfflineStore();
  std::int64_t now = 1000;
  // With the system clock off, the store takes its time from the frame clock, and the test moves
  // that by changing now.
  store_.useSystemClock = false;
  store_.SetFrameClock([&now] { return now; });
  store_.referenceTime = 1000;
  int restoreClosed = 0;
  int purchaseClosed = 0;
  store_.restoreWaitingPopUp = [&restoreClosed] { ++restoreClosed; };
  store_.purchaseWaitingPopUp = [&purchaseClosed] { ++purchaseClosed; };
  store_.restoredItemNames = {kiv::String("Character_Brusk")};
  store_.purchaseState = 2;  // a purchase runs: its box stays
  // Exactly the wait has passed since the reference time of 1000, which is not yet enough; one
  // millisecond more closes the box.
  now += StoreManager::kRestoreWaitMs;
  store_.Update(true);
  EXPECT_EQ(restoreClosed, 0);
  EXPECT_EQ(purchaseClosed, 0);
  EXPECT_EQ(store_.restoredItemNames.size(), 1u);
  now += 1;
  // Leaving state 2 lets the purchase box close in the same update.
  store_.purchaseState = 3;
  store_.Update(true);
  // The second update shows that each box is closed once: the callback is cleared after it has
  // run, and so are the restored names.
  store_.Update(true);
  EXPECT_EQ(restoreClosed, 1);
  EXPECT_EQ(purchaseClosed, 1);
  EXPECT_TRUE(store_.restoredItemNames.empty());
  EXPECT_FALSE(store_.restoreWaitingPopUp);
  // A clock behind the reference time counts as no time at all.
  store_.restoreWaitingPopUp = [&restoreClosed] { ++restoreClosed; };
  // The difference would be 100000 below zero, so the new box stays open and the count remains 1.
  now = 0;
  store_.referenceTime = 100000;
  store_.Update(false);
  EXPECT_EQ(restoreClosed, 1);
}

TEST_F(StoreManagerTest, APromotedCashPriceSetsTheChangedFlagOnceItTurns) {
  store_.InitOfflineStore();
  const StoreProductPtr cash = Product("Character_Brusk", {{1, 0.99}}, true);
  Register({cash});
  store_.Update(true);
  EXPECT_FALSE(store_.changed);
  // Works on a copy, so the product changes only when the price is set back. A former price of
  // 1.99 above 0.99 makes it a promotion.
  ProductPrice promoted = cash->GetPrice(1);
  promoted.replacedPrice = 1.99;
  cash->SetPrice(1, promoted);
  EXPECT_TRUE(store_.HasPromotedCashProduct());
  store_.Update(true);
  EXPECT_TRUE(store_.changed);
  // A disabled product no longer counts as promoted, although its former price is still there.
  cash->enabled = false;
  EXPECT_FALSE(store_.HasPromotedCashProduct());
}

class StorePurchaseTest : public testkit::GameStage {
 protected:
  StorePurchaseTest() {
    std::filesystem::permissions(Documents(), std::filesystem::perms::owner_all);
    kiv::AtomicFileStream::SetStepObserver([this](const kiv::String& name, kiv::AtomicFileStream::CommitStep step) {
      // Counts a save when the finished file is renamed into place, so a write that never gets
      // that far is not counted.
      if (step == kiv::AtomicFileStream::kRenamed && name.View().ends_with("/profile")) ++saves_;
    });
    // One byte more than 10 MiB, the smallest free space with which the profile is still written.
    folders_.freeSpace = 10485761;
    profiles_.Load(nullptr);
    // Reset after the load, so a save made while loading does not enter the counts of the tests.
    saves_ = 0;
    store_.Listeners().Add(&heard_);
    store_.InitOfflineStore();
    brusk_->RegisterWithStore();
  }
  ~StorePurchaseTest() override {
    store_.Shutdown();
    // The observer is static and captures this fixture, so it must be removed before the fixture
    // is gone.
    kiv::AtomicFileStream::SetStepObserver(nullptr);
  }

  ProfileManager profiles_;
  StoreManager store_;
  Heard heard_;
  StoreProductPtr brusk_ = Product("Character_Brusk", {{1, 0.99}}, true);
  int saves_ = 0;
};

TEST_F(StorePurchaseTest, APurchaseIsAppliedOncePerTransactionAndEveryResultIsForwarded) {
  PurchaseSimulator purchases(store_);
  // The lower-case id still finds the product, and listeners are told the registered spelling.
  purchases.Report("character_brusk", "t-1", 0, 7);
  purchases.Report("Character_Brusk", "t-1", 0);  // the platform repeats a transaction
  purchases.Report("Character_Brusk", "t-2", 5);  // a failed purchase: no product is looked up
  purchases.Report("Character_Nobody", "t-3", 0);
  // Of the four reports only the first is applied: the second repeats t-1, the third failed and
  // the fourth names an unknown product. Hence one entry, one purchase notice and one save.
  EXPECT_EQ(profiles_.GetProfile()->iapItemsPurchased, std::vector<kiv::String>{kiv::String("Character_Brusk")});
  EXPECT_EQ(heard_.purchased, std::vector<std::string>{"Character_Brusk"});
  EXPECT_EQ(saves_, 1);
  // All four are forwarded, the repeated one included. The id is empty where no product was found
  // or looked up.
  EXPECT_EQ(heard_.results,
            (std::vector<Heard::Result>{{"Character_Brusk", 0, 7}, {"Character_Brusk", 0, 0}, {"", 5, 0}, {"", 0, 0}}));
  // Repeats are recognised by the transaction and not by the product, so t-4 adds the same item a
  // second time and saves again.
  purchases.Report("Character_Brusk", "t-4", 0);
  EXPECT_EQ(profiles_.GetProfile()->iapItemsPurchased.size(), 2u);
  EXPECT_EQ(saves_, 2);
  store_.OnPurchaseIdSeen(12);
  EXPECT_EQ(store_.seenPurchaseIds.count(12), 1u);
  store_.Shutdown();  // the store leaves the purchase listeners
  purchases.Report("Character_Brusk", "t-5", 0);
  // Four results from before plus t-4 make five; t-5 came after the shutdown and is not heard.
  EXPECT_EQ(heard_.results.size(), 5u);
}

}  // namespace
