/*
 * Holds the store's products in two tables by in-game id, overlays the offline catalogue's prices,
 * quantities and availability on the currency products, and applies purchase results to the
 * profile. Products enter through RegisterWithStore, RefreshCatalog then updates them from a
 * catalogue snapshot, and OnPurchaseResult records a purchase, tells the listeners and saves.
 * Update, which does nothing before InitOfflineStore, closes waiting pop-ups and watches for
 * changes in cash promotions.
 */
#include "Profile/StoreManager.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <json/value.h>
#include <json/writer.h>

#include "OfflineItemsV2/OfflineStore.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/TrackingMgr.h"
#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "online-client/storage/ConfigStore.h"
#include "text/LocalizationManager.h"
#include "vtwebtools/Json.h"

namespace {
StoreManager* g_store = nullptr;

// An amount with two decimals in the current locale's currency format (plain "%.2f" without a
// localization manager).
kiv::String PriceText(double amount) {
  const kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  if (!manager) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return kiv::String(buffer);
  }
  kiv::String out;
  manager->Formats().CurrencyFormat().FormatFloat(out, 2, static_cast<float>(amount));
  return out;
}

// The amount of the item's first price of its first billing method, when the catalogue gives a
// usable one: a price that failed to read or is negative is no price.
bool CataloguePrice(const OfflineCatalogue& catalogue, std::uint32_t index, double& amount) {
  if (index >= catalogue.items.size()) return false;
  const StoreOfflineItem& item = catalogue.items[index];
  if (item.billingMethods.empty() || item.billingMethods[0].prices.empty()) return false;
  const ItemPrice& price = item.billingMethods[0].prices[0];
  if (!price.valid || price.amount < 0) return false;
  amount = price.amount;
  // A NaN passes the test for negative amounts, so it is caught here together with infinity. The
  // amount is already written by then; callers may use it only when the result is true.
  return std::isfinite(amount);
}
}  // namespace

ProductPrice StoreProductEntry::GetPrice(std::int32_t kind) const {
  const auto found = prices.find(kind);
  return found == prices.end() ? ProductPrice() : found->second;
}

// A quantity of 120 replacing 100 is a promotion; 120 replacing 0, or 100 replacing 100, is not.
bool StoreProductEntry::IsQuantityPromoted(std::int32_t kind) const {
  const auto found = prices.find(kind);
  // A replaced quantity of 0 is no former quantity (the catalogue's default when it names none),
  // and a product without units (a disabled one) promotes nothing.
  return found != prices.end() && found->second.quantity > 0 && found->second.replacedQuantity > 0 &&
         found->second.quantity != found->second.replacedQuantity;
}

bool StoreProductEntry::IsPricePromoted(std::int32_t kind) const {
  const auto found = prices.find(kind);
  return found != prices.end() && found->second.replacedPrice > 0 && found->second.price != found->second.replacedPrice;
}

void StoreProductEntry::RegisterWithStore() {
  StoreManager* store = StoreManager::Instance();
  // Yields null unless a shared_ptr already owns the product. The tables share ownership, so a
  // product on the stack, or one still in its constructor, cannot be registered.
  const std::shared_ptr<StoreProductEntry> self = weak_from_this().lock();
  if (!store) return;
  if (!self) {
    KIV_LOG(kiv::kLogError, "[StoreManager] product '%s' is not shared and is not registered", inGameId.CStr());
    return;
  }
  store->AddProduct(self);
  // The second table is the one RefreshCatalog works on; a product with none of these three price
  // kinds is never touched by the catalogue.
  if (HasPrice(0) || HasPrice(2) || HasPrice(3)) store->AddCurrencyProduct(self);
}

StoreManager::StoreManager() : referenceTime(SystemMs()) { g_store = this; }

StoreManager::~StoreManager() {
  if (g_store == this) g_store = nullptr;
}

StoreManager* StoreManager::Instance() { return g_store; }

std::int64_t StoreManager::SystemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Marks the store initialised even when there is no stored configuration or it cannot be read, so
// Update runs either way and a second call returns at once.
void StoreManager::InitOfflineStore() {
  if (initialized_) return;
  AddPurchaseListener(this);
  const std::shared_ptr<Nyra> nyra = Nyra::GetInstance().lock();
  ConfigStore* config = nyra ? nyra->GetServices().Get<ConfigStore>() : nullptr;
  const std::shared_ptr<OfflineStore> catalogue = OfflineStore::GetInstance();
  std::string stored;
  if (config && catalogue && config->GetStoredConfigCount() > 0 && config->ReadCachedConfig(stored) == 0) {
    Json::Value root;
    // The shared reader: it refuses nesting past the program's limit instead of throwing.
    if (vtwebtools::JsonReader::Parse(root, stored) == 0) {
      // JsonCpp's get accepts only an object or null, so a root such as an array is answered with
      // a null section instead.
      const Json::Value section = root.isObject() ? root.get("offline_store", Json::Value()) : Json::Value();
      const std::int32_t result = catalogue->Initialize(Json::writeString(Json::StreamWriterBuilder(), section));
      KIV_LOG(kiv::kLogInfo72, "[StoreManager] the stored configuration's catalogue: %d", result);
    }
  }
  initialized_ = true;
}

void StoreManager::Shutdown() {
  if (initialized_) products_.clear();
  RemovePurchaseListener(this);
}

void StoreManager::AddProduct(const StoreProductPtr& product) {
  // emplace does not overwrite: when the id is taken, the product registered first stays.
  if (product) products_.emplace(product->inGameId, product);
}

void StoreManager::AddCurrencyProduct(const StoreProductPtr& product) {
  if (product) currencyProducts_.emplace(product->inGameId, product);
}

void StoreManager::RemoveProduct(const StoreProductEntry& product) {
  for (auto* table : {&products_, &currencyProducts_}) {
    const auto found = table->find(product.inGameId);
    // Compares the object and not just the id, so a product whose id is held by another object
    // does not remove that one.
    if (found != table->end() && found->second.get() == &product) table->erase(found);
  }
}

StoreProductPtr StoreManager::FindProduct(const kiv::String& inGameId) const {
  const auto found = products_.find(inGameId);
  return found == products_.end() ? nullptr : found->second;
}

StoreProductPtr StoreManager::FindCurrencyProduct(const kiv::String& inGameId) const {
  const auto found = currencyProducts_.find(inGameId);
  return found == currencyProducts_.end() ? nullptr : found->second;
}

// Overlays one catalogue item on a product. Without a usable price the old price and its text
// stay, but the replaced price, the quantities and the categories are still taken from the
// catalogue.
void StoreManager::ApplyItem(const OfflineCatalogue& catalogue, std::uint32_t index, StoreProductEntry& product) {
  double amount = 0;
  const bool priced = CataloguePrice(catalogue, index, amount);
  if (!priced)
    KIV_LOG(kiv::kLogWarning, "[StoreManager] no usable catalogue price for '%s'; its price stays",
            product.inGameId.CStr());
  PriceInfo replaced;
  // A failed lookup gives 0, which IsPricePromoted reads as no former price, so an ended promotion
  // disappears with the next refresh.
  const double replacedAmount = catalogue.GetReplacedPrice(index, 0, 0, replaced) == 0 ? replaced.amount : 0;
  for (auto& [kind, price] : product.prices) {
    if (kind == StoreProductEntry::kCash) continue;  // cash prices keep the shop document's
    // Starts from a copy so that fields the catalogue does not supply keep their values.
    ProductPrice next = price;
    if (priced) {
      next.price = amount;
      next.priceText = PriceText(amount);
    }
    next.replacedPrice = replacedAmount;
    next.replacedPriceText = PriceText(replacedAmount);
    next.quantity = catalogue.GetItemQuantity(index);
    next.replacedQuantity = catalogue.GetItemReplacedQuantity(index);
    product.SetPrice(kind, next);
  }
  // Emptied first, as otherwise each refresh would add the same categories again.
  product.categories.clear();
  const std::uint32_t count = catalogue.GetCategoryCount(index);
  for (std::uint32_t j = 0; j < count; ++j) product.AddCategory(kiv::String(catalogue.GetCategory(index, j)));
}

void StoreManager::RefreshCatalog(bool notify) {
  const std::shared_ptr<OfflineStore> store = OfflineStore::GetInstance();
  // IsReady never waits: a catalogue being loaded skips this refresh.
  if (!store || !store->IsReady()) return;
  // Held until the method returns, listener calls included: a listener must not call
  // RefreshCatalog from its callback, since this mutex cannot be locked twice by one thread.
  std::lock_guard<std::mutex> lock(refreshLock_);
  const std::shared_ptr<const OfflineCatalogue> catalogue = store->Snapshot();
  promotionEndTime = catalogue->promotionEndTime;
  promotionDescription = kiv::String(catalogue->promotion.description);
  // Worked out anew below, so it falls back to false when no item in the snapshot is promoted any
  // more.
  softCurrencyPromotion = false;

  if (catalogue != lastCatalogue_) {
    // Each catalogue the store takes up is logged once, however often it is refreshed.
    std::string names;
    for (const StoreOfflineItem& item : catalogue->items) names += (names.empty() ? "" : ", ") + item.name;
    KIV_LOG(kiv::kLogInfo72, "[StoreManager] catalogue of %u items: %s", catalogue->GetItemCount(), names.c_str());
    lastCatalogue_ = catalogue;
  }
  // Collects the names of all catalogue items, with or without a matching product; the second loop
  // disables the products that are not in it.
  std::set<kiv::String> named;
  std::vector<StoreProductEntry*> changedProducts;
  for (std::uint32_t i = 0; i < catalogue->GetItemCount(); ++i) {
    const kiv::String name(catalogue->GetItemName(i));
    named.insert(name);
    const auto found = currencyProducts_.find(name);
    if (found == currencyProducts_.end()) continue;
    StoreProductEntry& product = *found->second;
    ApplyItem(*catalogue, i, product);
    if (!softCurrencyPromotion && (product.IsQuantityPromoted(0) || product.IsPricePromoted(0)))
      softCurrencyPromotion = true;
    // Only a change of state is collected: a product that was enabled and is still listed causes
    // no availability call.
    if (!product.enabled) {
      product.enabled = true;
      changedProducts.push_back(&product);
    }
  }
  // Products the catalogue no longer names are disabled but stay in the table, so a later
  // catalogue can enable them again.
  for (auto& [id, product] : currencyProducts_) {
    if (named.count(id) || !product->enabled) continue;
    product->enabled = false;
    changedProducts.push_back(product.get());
  }
  // Without notify the products still change; just the availability calls are left out, and
  // OnCatalogRefreshed follows in both cases.
  if (notify) {
    for (StoreProductEntry* product : changedProducts)
      listeners_.ForEach([product](StoreListener* listener) { listener->OnProductAvailabilityChanged(*product); });
  }
  listeners_.ForEach([](StoreListener* listener) { listener->OnCatalogRefreshed(); });
}

void StoreManager::OnPurchaseResult(const PurchaseRecord& record, std::int32_t result, const kiv::String& message,
                                    std::int64_t extra) {
  // Keeps its initial value when the purchase failed or the product is unknown, and is passed to
  // the listeners like that.
  kiv::String id;
  if (result == 0) {
    if (const StoreProductPtr product = FindProduct(record.productId)) {
      id = product->inGameId;
      const std::string transaction(record.transactionId.View());
      // insert reports false in second when the id is already in the set, so a transaction
      // delivered twice is applied once. An empty transaction id cannot be told from another and
      // is applied each time.
      const bool repeat = !transaction.empty() && !appliedTransactions_.insert(transaction).second;
      if (repeat) {
        KIV_LOG(kiv::kLogInfo72, "[StoreManager] transaction '%s' was applied already", transaction.c_str());
      } else {
        ProfileManager* profiles = ProfileManager::Instance();
        if (profiles && profiles->GetProfile()) profiles->GetProfile()->AddIapItemPurchased(id);
        listeners_.ForEach([&product](StoreListener* listener) { listener->OnProductPurchased(*product); });
        // Saves after the listeners have run, so that what they changed in the profile goes into
        // the same save.
        if (profiles) profiles->SaveProgress(true, kiv::String("IAP"));
        // Once per transaction, as the save records it.
        if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigStoreProductBought.Emit(*product);
      }
    }
  }
  // Sent for failures, unknown products and repeats as well, so whoever waits for an answer gets
  // one.
  listeners_.ForEach([&](StoreListener* listener) { listener->OnPurchaseResult(id, result, message, extra); });
}

void StoreManager::Update(bool active) {
  if (!initialized_) return;
  if (active) {
    if (!screens_) {
      // The flag limits the warning to one line, although this branch is reached on every active
      // update.
      if (!screensMissingLogged_)
        KIV_LOG(kiv::kLogWarning, "[StoreManager] no screen state: restored purchases are kept until one is set");
      screensMissingLogged_ = true;
    } else if (!restoredItemNames.empty() && screens_->IsMenuIdle()) {
      // Nothing shows restored purchases yet: the names are dropped once the menu is idle (the
      // screens are asked only while names wait).
      restoredItemNames.clear();
    }
  }
  if ((purchaseState == 0 || purchaseState == 1 || purchaseState == 3) && purchaseWaitingPopUp) {
    // Moved out and cleared before the call, so a callback that installs a new pop-up does not
    // have it wiped afterwards. The explicit null is needed because a moved-from std::function has
    // an unspecified value.
    const std::function<void()> close = std::move(purchaseWaitingPopUp);
    purchaseWaitingPopUp = nullptr;
    close();
  }
  if (restoreWaitingPopUp) {
    std::int64_t elapsed = elapsedOverride;
    if (!elapsedOverrideSet) {
      // Uses the frame clock when one is set and the system clock is not asked for.
      const std::int64_t now = useSystemClock || !frameClock_ ? SystemMs() : frameClock_();
      elapsed = now - referenceTime;
      // A clock that was set back counts as no time passed.
      if (elapsed < 0) elapsed = 0;
    }
    // The wait must be exceeded: at exactly kRestoreWaitMs the pop-up stays for another update.
    if (elapsed > kRestoreWaitMs) {
      const std::function<void()> close = std::move(restoreWaitingPopUp);
      restoreWaitingPopUp = nullptr;
      close();
      restoredItemNames.clear();
    }
  }
  const bool promoted = HasPromotedCashProduct();
  // Raises changed when a promotion starts or ends; the flag is not lowered here, so that is left
  // to its reader.
  if (promoted != lastCashPromotion) {
    changed = true;
    lastCashPromotion = promoted;
  }
}

// Looks through the full product table, not the currency one, and stops at the first enabled
// product with a promoted cash price.
bool StoreManager::HasPromotedCashProduct() const {
  for (const auto& [id, product] : products_) {
    if (product->enabled && product->HasPrice(StoreProductEntry::kCash) &&
        (product->IsQuantityPromoted(StoreProductEntry::kCash) || product->IsPricePromoted(StoreProductEntry::kCash)))
      return true;
  }
  return false;
}
