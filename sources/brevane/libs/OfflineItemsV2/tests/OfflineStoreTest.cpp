#include "OfflineItemsV2/OfflineStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online-client/core/Nyra.h"
#include "online-client/storage/ConfigStore.h"

namespace {

// The least catalogue that loads: one item with one price.
const char kCatalogue[] =
    "{\"prices\": [{\"item\": \"Booster_Magnet\", \"quantity\": 1, \"billing_methods\": [{\"name\": \"game\", "
    "\"type\": \"soft\", \"price\": [{\"price\": 250, \"currency\": \"soft\"}]}]}]}";

// The catalogue's consumers as the config store holds them: reached by their effect on a test
// store that records what they answered.
class OfflineStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyra_ = Nyra::CreateInstance("catalogue", {});
    ASSERT_TRUE(nyra_);
  }
  void TearDown() override {
    nyra_.reset();
    Nyra::DispatchPendingCallbacks();
  }
  std::shared_ptr<Nyra> nyra_;
};

TEST_F(OfflineStoreTest, OneCatalogueLoadedOnceThenRefreshed) {
  const std::shared_ptr<OfflineStore> store = OfflineStore::Create(nyra_);
  ASSERT_TRUE(store);
  EXPECT_FALSE(OfflineStore::Create(nyra_));
  EXPECT_FALSE(store->IsReady());
  EXPECT_EQ(store->Refresh("{}"), -1);
  EXPECT_EQ(store->Initialize("[1]"), -4);
  EXPECT_EQ(store->Initialize("{\"prices\":"), -4);
  EXPECT_FALSE(store->IsReady());
  EXPECT_EQ(store->Initialize(kCatalogue), 0);
  EXPECT_TRUE(store->IsReady());
  EXPECT_EQ(store->Initialize("{}"), -2);
  EXPECT_EQ(store->Refresh("null"), -4);
  EXPECT_TRUE(store->IsReady());  // a failed refresh leaves it initialised
  EXPECT_EQ(store->Refresh(kCatalogue), 0);
}

TEST_F(OfflineStoreTest, ConfigStoreReachesTheCatalogueThroughItsConsumers) {
  std::shared_ptr<OfflineStore> store = OfflineStore::Create(nyra_);
  ASSERT_TRUE(store);
  RefreshStatus status;
  auto refresh = [&] {
    return nyra_->GetServices().Get<ConfigStore>()->RefreshOfflineItemsFromCache(
        [&](const RefreshStatus& s) { status = s; }, false, NyraCallback(), nullptr);
  };
  // No default section was read yet: the catalogue's refresh answers for itself.
  EXPECT_EQ(refresh(), -1);
  EXPECT_EQ(status.message, "Failed to refresh offline items with cached config, error: -1\n");
  ASSERT_EQ(store->Initialize(kCatalogue), 0);
  EXPECT_EQ(refresh(), -4);
  store.reset();
  EXPECT_EQ(refresh(), OfflineStore::kNoCatalogue);
}

}  // namespace
