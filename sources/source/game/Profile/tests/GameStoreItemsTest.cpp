// The store item table read from shop documents, its store registration and the notices it passes
// on, and the product ids of the four specificators (the rosters' own).
#include "Profile/GameStoreItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Boosters/BoosterMgr.h"
#include "Buddies/BuddyType.h"
#include "Characters/CharactersManager.h"
#include "OfflineItemsV2/OfflineStore.h"
#include "testkit/ShopFixture.h"

namespace {

// Loads small shop documents through a fixture and compares what the item table finds with what
// the store holds. A load replaces the products in both and then tells the listeners; a catalogue
// refresh updates the living products, and the table passes their notices on to the recorder here.
// Lookups go by the product id of a specificator, so a helper with a fixed id can ask for ids that
// no roster has. The last three tests turn types into product ids and back, and ask whether a
// product can be bought.
class Told : public StoreItemListener {
 public:
  void OnItemsChanged() override { ++changes; }
  void OnItemAvailabilityChanged(StoreProductEntry& product) override {
    // The id is stored as a string of its own, so it stays readable after a later load has
    // destroyed the product.
    products.emplace_back(product.inGameId.View());
  }
  int changes = 0;
  std::vector<std::string> products;
};

// gtest builds a new fixture for each test, so the counts and recorded ids start from nothing.
class GameStoreItemsTest : public testing::Test {
 protected:
  GameStoreItemsTest() { shop_.items.Listeners().Add(&told_); }
  // told_ is declared after shop_ and dies first, so it must leave the listeners here or the shop
  // would keep a pointer to a dead object.
  ~GameStoreItemsTest() override { shop_.items.Listeners().Remove(&told_); }

  testkit::ShopFixture shop_;
  Told told_;
};

// A fixed id that the table holds or not, for FindProduct.
class IdOnly : public ProductSpecificator {
 public:
  explicit IdOnly(const char* id) { SetProductId(kiv::String(id)); }
  bool Evaluate() const override { return false; }
};

TEST_F(GameStoreItemsTest, CurrencyTextsGiveKindsAndOnlyGameCurrencyEntersTheSecondTable) {
  const struct {
    const char* currency;
    std::int32_t kind;
    bool gameCurrency;
  } cases[] = {{"SOFT", 0, true},   {"soft", 0, true}, {"Hard", 2, true},  {"cash", 1, false},
               {"coins", 5, false}, {"", 5, false},    {"soft ", 5, false}};
  // The text is matched without regard to letter case but not trimmed: "soft " ends as kind 5,
  // like the unknown "coins".
  for (const auto& c : cases) {
    // Replaces the products of the round before, so a product pointer must not be used past this
    // call.
    shop_.Load({{"BoosterItem", "Booster_Magnet", "12.5", c.currency}});
    // The document spells the id with capitals, so finding it in small letters shows that the
    // lookup ignores case.
    const StoreProductEntry* product = shop_.items.FindProduct(IdOnly("booster_magnet"));
    ASSERT_NE(product, nullptr) << c.currency;
    EXPECT_TRUE(product->HasPrice(c.kind)) << c.currency;
    EXPECT_EQ(product->prices.size(), 1u);
    EXPECT_EQ(product->GetPrice(c.kind).price, 12.5);
    // The group follows from the element's name, BoosterItem, and not from an attribute.
    EXPECT_EQ(product->group, kiv::String("boosters"));
    // Comparing addresses shows that the store holds the table's own object and not a copy.
    EXPECT_EQ(shop_.store.FindProduct(kiv::String("Booster_Magnet")).get(), product) << c.currency;
    // Kinds 0 and 2 enter the currency table; cash and unknown texts must give null there.
    EXPECT_EQ(shop_.store.FindCurrencyProduct(kiv::String("Booster_Magnet")).get(), c.gameCurrency ? product : nullptr)
        << c.currency;
  }
  // Each load replaced the one before: the store holds the last one only.
  EXPECT_EQ(shop_.store.ProductCount(), 1u);
}

TEST_F(GameStoreItemsTest, EnabledTextsAndMissingAttributes) {
  // The rows differ in one attribute at a time. An "inf" price reads as 0 like a missing one, and
  // the element without attributes still becomes a product, under the empty id.
  shop_.LoadText(
      "<GameStoreItems><BuddyItem ingame_id='a' enabled='yes' price='3'/><BuddyItem ingame_id='b' enabled='no' "
      "price='3'/><BuddyItem ingame_id='c' price='3'/><BuddyItem ingame_id='d' enabled='True'/>"
      "<BuddyItem ingame_id='e' enabled='1' price='inf'/><BuddyItem/></GameStoreItems>");
  const struct {
    const char* id;
    bool enabled;
    double price;
  } cases[] = {{"a", true, 3}, {"b", false, 3}, {"c", false, 3}, {"d", true, 0}, {"e", true, 0}, {"", false, 0}};
  for (const auto& c : cases) {
    const StoreProductEntry* product = shop_.items.FindProduct(IdOnly(c.id));
    ASSERT_NE(product, nullptr) << c.id;
    EXPECT_EQ(product->enabled, c.enabled) << c.id;
    // None of these elements names a currency, so their price lies under kOther.
    const ProductPrice price = product->GetPrice(StoreProductEntry::kOther);
    // A disabled product has quantity 0 but keeps its price: "b" gives 0 and 3.
    EXPECT_EQ(price.quantity, c.enabled ? 1 : 0) << c.id;
    EXPECT_EQ(price.price, c.price) << c.id;
  }
  // An unknown id gives null and does not fall back to the product with the empty id.
  EXPECT_EQ(shop_.items.FindProduct(IdOnly("z")), nullptr);
}

TEST_F(GameStoreItemsTest, ADuplicateIdKeepsTheFirstInAllThreeTables) {
  shop_.LoadText(
      "<GameStoreItems><BoosterItem ingame_id='Booster_Magnet' currency='hard' price='9' enabled='1'/>"
      "<CharacterItem ingame_id='BOOSTER_MAGNET' currency='soft' price='1' enabled='1'/></GameStoreItems>");
  // Characters are read first, so the character element is the first.
  const StoreProductEntry* product = shop_.items.FindProduct(IdOnly("Booster_Magnet"));
  ASSERT_NE(product, nullptr);
  // The booster stands first in the document, so this group shows that the reading order of the
  // kinds decides.
  EXPECT_EQ(product->group, kiv::String("characters"));
  // The two ids differ only in letter case and count as one.
  EXPECT_EQ(shop_.items.Size(), 1u);
  EXPECT_EQ(shop_.store.FindProduct(kiv::String("Booster_Magnet")).get(), product);
  // Both elements have a game currency, so either could have entered this table; the address shows
  // that it is the same winner.
  EXPECT_EQ(shop_.store.FindCurrencyProduct(kiv::String("Booster_Magnet")).get(), product);
}

TEST_F(GameStoreItemsTest, OneNoticePerLoadAndRefreshAndAvailabilityOfHeldProductsOnly) {
  // Kept alive for the whole test, though no call below hands it to the shop's store.
  const std::shared_ptr<OfflineStore> catalogue = OfflineStore::Create({});
  ASSERT_TRUE(catalogue);
  // Magnet is loaded switched off and the catalogue below lists it; Spring is loaded without that
  // and is left out of the catalogue. The refresh therefore reports both.
  shop_.Load({{"BoosterItem", "Booster_Magnet", "10", "soft", "0"}, {"BoosterItem", "Booster_Spring", "10"}});
  EXPECT_EQ(told_.changes, 1);
  shop_.LoadText("<Other/>");  // no root element: nothing, but the listeners still hear of it
  EXPECT_EQ(shop_.items.Size(), 0u);
  EXPECT_EQ(shop_.store.ProductCount(), 0u);
  EXPECT_EQ(told_.changes, 2);
  shop_.Load({{"BoosterItem", "Booster_Magnet", "10", "soft", "0"}, {"BoosterItem", "Booster_Spring", "10"}});
  ASSERT_EQ(catalogue->Initialize(
                "{\"prices\": [{\"item\": \"Booster_Magnet\", \"quantity\": 2, \"billing_methods\": [{\"name\": \"g\", "
                "\"type\": \"soft\", \"price\": [{\"price\": 40, \"currency\": \"soft\"}]}]}]}"),
            0);
  shop_.store.RefreshCatalog(true);
  // Three loads and one refresh, with one notice each.
  EXPECT_EQ(told_.changes, 4);
  EXPECT_EQ(told_.products, (std::vector<std::string>{"Booster_Magnet", "Booster_Spring"}));
  // Never part of the table, so a notice about it, sent here by hand, must not reach the
  // listeners: the count stays at 2.
  StoreProductEntry stranger(true, kiv::String("boosters"), kiv::String("Booster_Other"));
  shop_.items.OnProductAvailabilityChanged(stranger);
  EXPECT_EQ(told_.products.size(), 2u);
}

// The first load's products leave the store with them; a refresh after a second load reaches only
// the products alive (AddressSanitizer watches the rest).
TEST_F(GameStoreItemsTest, ASecondLoadLeavesNothingBehindInTheStore) {
  const std::shared_ptr<OfflineStore> catalogue = OfflineStore::Create({});
  ASSERT_TRUE(catalogue);
  shop_.Load({{"BoosterItem", "Booster_Magnet", "10"}, {"BoosterItem", "Booster_Spring", "10"}});
  // A weak pointer watches the product without keeping it alive; a shared one would make the check
  // below fail by itself.
  const std::weak_ptr<StoreProductEntry> old = shop_.store.FindProduct(kiv::String("Booster_Spring"));
  shop_.Load({{"BoosterItem", "Booster_Magnet", "20"}});
  // Holds only if the table and both store tables have let go of the product.
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(shop_.store.ProductCount(), 1u);
  EXPECT_EQ(shop_.store.CurrencyProductCount(), 1u);
  // The catalogue lists just the product that is gone, so a store that still reached Spring would
  // show up in the recorded ids.
  ASSERT_EQ(catalogue->Initialize("{\"prices\": [{\"item\": \"Booster_Spring\", \"quantity\": 1, \"billing_methods\": "
                                  "[{\"name\": \"g\", \"type\": \"soft\", \"price\": [{\"price\": 40, \"currency\": "
                                  "\"soft\"}]}]}]}"),
            0);
  shop_.store.RefreshCatalog(true);
  EXPECT_EQ(told_.products, std::vector<std::string>{"Booster_Magnet"});  // disabled: not in the catalogue
  EXPECT_FALSE(shop_.items.FindProduct(IdOnly("Booster_Magnet"))->enabled);
}

TEST(ProductSpecificatorTest, ProductIdsOfTheFourKinds) {
  const struct {
    // Held through the base class, so one table can mix the four kinds.
    std::unique_ptr<ProductSpecificator> specificator;
    const char* id;
  } cases[] = {
      {std::make_unique<BoosterProductSpecificator>(0), "Booster_Magnet"},
      {std::make_unique<BoosterProductSpecificator>(6), "Booster_InvincibilityMagnet"},
      {std::make_unique<BoosterProductSpecificator>(7), "Booster_"},
      {std::make_unique<BuddyProductSpecificator>(3), "Buddy_Kib_pibble"},
      {std::make_unique<BuddyProductSpecificator>(11), "Buddy_"},
      {std::make_unique<CharacterProductSpecificator>(0), "Character_Vexil"},
      {std::make_unique<CharacterProductSpecificator>(9), "Character_"},
      {std::make_unique<CharacterLevelUpProductSpecificator>(0, 3), "Character_Vexil_LevelUpTo_3"},
      {std::make_unique<CharacterLevelUpProductSpecificator>(12, 2), "Character__LevelUpTo_2"},
  };
  // A type outside the roster gives an empty name and keeps the rest: booster 7 is "Booster_", and
  // a level-up for character 12 has two underscores in a row.
  for (const auto& c : cases) EXPECT_EQ(std::string(c.specificator->GetProductId().View()), c.id);
  EXPECT_FALSE(BoosterProductSpecificator(0).Evaluate());
  EXPECT_FALSE(BuddyProductSpecificator(0).Evaluate());
}

TEST(ProductSpecificatorTest, OnlyBuddyAndCharacterProductsTurnBack) {
  const struct {
    const char* id;
    std::int32_t buddy;      // -1: null
    std::int32_t character;  // -1: null
  } cases[] = {{"Buddy_Kib_pibble", 3, -1}, {"buddy_KIB_POCKO", 10, -1}, {"Buddy_", -1, -1},
               {"Buddy_Nobody", -1, -1},    {"Character_Brusk", -1, 1},  {"character_torvek", -1, 8},
               {"Character_", -1, -1},      {"Booster_Magnet", -1, -1},  {"Bud", -1, -1}};
  // Case is ignored in prefix and name. An empty or unknown name gives null, as does "Bud", which
  // is shorter than the prefix.
  for (const auto& c : cases) {
    // The group is a dummy on purpose: only the id decides the kind.
    const StoreProductEntry product(true, kiv::String("x"), kiv::String(c.id));
    const auto buddy = BuddyProductSpecificator::FromProduct(product);
    const auto character = CharacterProductSpecificator::FromProduct(product);
    // -1 can stand for null because the types start at 0.
    EXPECT_EQ(buddy ? buddy->buddyType : -1, c.buddy) << c.id;
    EXPECT_EQ(character ? character->characterType : -1, c.character) << c.id;
  }
}

TEST(ProductSpecificatorTest, CharactersCanBeBoughtUnlessHiddenAndLevelUpsCountFromTheLevelReached) {
  // The specificators below take only numbers and are not handed this roster, so it has to live
  // until the last check.
  CharactersManager roster;
  pugi::xml_document design;
  design.load_string("<x><MainCharacters><C Name='Vexil'/><C Name='Brusk'/></MainCharacters></x>");
  roster.LoadCharacters(design);
  roster.ResetRoster();  // Brusk hidden, every level 1
  EXPECT_TRUE(CharacterProductSpecificator(0).Evaluate());
  EXPECT_FALSE(CharacterProductSpecificator(1).Evaluate());
  // With every level at 1, the argument 1 passes and 2 does not.
  EXPECT_TRUE(CharacterLevelUpProductSpecificator(0, 1).Evaluate());
  EXPECT_FALSE(CharacterLevelUpProductSpecificator(0, 2).Evaluate());
}

}  // namespace
