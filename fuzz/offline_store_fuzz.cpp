// The store catalogue over arbitrary "offline_store" texts: the bytes go to Initialize and, once
// a good catalogue is in, to Refresh. A load answers only 0, -4 or -6 (-2 for a second
// initialisation); a failed load leaves the catalogue that was there, item for item; every query
// within the item count answers and every price read is 0 or more; queries past the ends answer
// the empty text, 0 or -7.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "OfflineItemsV2/OfflineStore.h"
#include "fuzz_check.h"

namespace {

const char kGood[] =
    R"({"promotion": {"end_date": "2030-01-01 00:00:00", "description": "d"}, "prices": [{"item": "a", "quantity": 2,
    "category": ["c"], "billing_methods": [{"name": "n", "type": "t", "price": [{"price": 5, "currency": "soft"}]}]}]})";

void CheckCodes(std::int32_t result) { fuzz::Check(result == 0 || result == -4 || result == -6); }

// Every query of the catalogue answers within its bounds.
void Walk(const OfflineStore& store) {
  const std::shared_ptr<const OfflineCatalogue> catalogue = store.Snapshot();
  const std::uint32_t count = catalogue->GetItemCount();
  for (std::uint32_t i = 0; i <= count; ++i) {
    const std::string name = catalogue->GetItemName(i);
    const std::uint32_t categories = catalogue->GetCategoryCount(i);
    for (std::uint32_t j = 0; j <= categories; ++j) catalogue->GetCategory(i, j);
    fuzz::Check(catalogue->GetCategory(i, categories).empty());
    const std::size_t methods = i < count ? catalogue->items[i].billingMethods.size() : 0;
    for (std::uint32_t b = 0; b <= methods; ++b) {
      const std::size_t prices = b < methods ? catalogue->items[i].billingMethods[b].prices.size() : 0;
      for (std::uint32_t p = 0; p <= prices; ++p) {
        PriceInfo info;
        const std::int32_t result = catalogue->GetPrice(i, b, p, info);
        fuzz::Check(result == (p < prices ? 0 : -7));
        fuzz::Check(info.amount >= 0);
        catalogue->GetReplacedPrice(i, b, p, info);
        fuzz::Check(info.amount >= 0);
      }
    }
    if (i == count) {
      fuzz::Check(name.empty() && categories == 0 && catalogue->GetItemQuantity(i) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    const std::shared_ptr<OfflineStore> store = OfflineStore::Create({});
    fuzz::Check(store != nullptr);
    const std::int32_t result = store->Initialize(text);
    CheckCodes(result);
    fuzz::Check(store->IsReady() == (result == 0));
    if (result != 0) fuzz::Check(store->GetItemCount() == 0);
    Walk(*store);
  }
  {
    const std::shared_ptr<OfflineStore> store = OfflineStore::Create({});
    fuzz::Check(store->Initialize(kGood) == 0);
    const std::shared_ptr<const OfflineCatalogue> before = store->Snapshot();
    const std::int32_t result = store->Refresh(text);
    CheckCodes(result);
    fuzz::Check(store->IsReady());
    if (result != 0) {
      fuzz::Check(store->Snapshot() == before);
      fuzz::Check(store->GetItemName(0) == "a");
    } else {
      fuzz::Check(store->GetItemCount() > 0);
    }
    fuzz::Check(store->Initialize(text) == -2);
    Walk(*store);
  }
  return 0;
}
