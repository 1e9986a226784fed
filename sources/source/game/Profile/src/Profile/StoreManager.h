#pragma once
// StoreManager: the game's side of the store. It keeps the store products the game sells
// (StoreProductEntry, created and owned by the store item table) in two tables keyed by in-game
// id: every product, and the products priced in game currency. After each applied online
// configuration it refreshes the game-currency products from the store catalogue (OfflineStore):
// prices, former prices, quantities, categories and availability. Purchases themselves are made by
// a purchase component outside the game, which reports to the purchase listeners; a successful
// purchase is recorded in the save game once per transaction, saved with an upload and announced.
//
// One instance, made by the Game's manager initialisation before the store item table; main
// thread only. The catalogue it reads is an immutable snapshot, so a refresh on the online worker
// never changes it underfoot.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Listeners/ListenerList.h"
#include "core/KivString.h"

struct OfflineCatalogue;

// The price of a product in one currency kind.
struct ProductPrice {
  double price = 0;
  // The former price while a promotion runs.
  double replacedPrice = 0;
  kiv::String priceText;
  kiv::String replacedPriceText;
  std::int32_t quantity = 1;
  std::int32_t replacedQuantity = 1;
  // Kept for the shop screens; nothing in the store sets them.
  std::int32_t extra = 0;
  kiv::String extraText1;
  kiv::String extraText2;
};

// Shared by the store item table, which owns the products, and the store's tables.
class StoreProductEntry : public std::enable_shared_from_this<StoreProductEntry> {
 public:
  // Currency kinds of a price: 0 soft, 1 cash (real money), 2 hard, 5 any other currency text.
  // Kinds 0, 2 and 3 are game currency.
  static constexpr std::int32_t kSoft = 0;
  static constexpr std::int32_t kCash = 1;
  static constexpr std::int32_t kHard = 2;
  static constexpr std::int32_t kOther = 5;
  static bool IsGameCurrency(std::int32_t kind) { return kind == 0 || kind == 2 || kind == 3; }

  StoreProductEntry(bool enabled, const kiv::String& group, const kiv::String& inGameId)
      : group(group), inGameId(inGameId), enabled(enabled) {}

  bool HasPrice(std::int32_t kind) const { return prices.count(kind) != 0; }
  // The price the product is sold for: the first by currency kind; null without any.
  const ProductPrice* MainPrice() const { return prices.empty() ? nullptr : &prices.begin()->second; }
  // A copy of the kind's price; a default one when the kind has none.
  ProductPrice GetPrice(std::int32_t kind) const;
  void SetPrice(std::int32_t kind, const ProductPrice& price) { prices[kind] = price; }
  // The kind has a price with units whose quantity differs from its replaced quantity (above 0).
  bool IsQuantityPromoted(std::int32_t kind) const;
  // The kind has a price that differs from its replaced price while that is above 0.
  bool IsPricePromoted(std::int32_t kind) const;
  void AddCategory(const kiv::String& category) { categories.push_back(category); }
  // Into the store's table of all products, and the game-currency table when priced in one. Only a
  // product held by a shared pointer can be registered (others are logged and left out).
  void RegisterWithStore();

  kiv::String group;  // "characters", "buddies" or "boosters"
  std::vector<kiv::String> categories;
  std::map<std::int32_t, ProductPrice> prices;
  kiv::String inGameId;
  bool enabled = false;
};

using StoreProductPtr = std::shared_ptr<StoreProductEntry>;

class StoreListener : public Listener {
 public:
  // A purchase result: the product's in-game id (empty when no product matched), the result
  // (0 success), the message and the component's extra value.
  virtual void OnPurchaseResult(const kiv::String& /*inGameId*/, std::int32_t /*result*/,
                                const kiv::String& /*message*/, std::int64_t /*extra*/) {}
  virtual void OnCatalogRefreshed() {}
  virtual void OnProductPurchased(StoreProductEntry& /*product*/) {}
  virtual void OnProductAvailabilityChanged(StoreProductEntry& /*product*/) {}
};

// What the purchase component reports about one transaction.
struct PurchaseRecord {
  kiv::String productId;
  // The platform's transaction id; a result is applied once per id (an empty id is never taken
  // for a repeat).
  kiv::String transactionId;
  // A purchase that is not counted (a restored one): the tracking still signals it.
  bool notCounted = false;
};

class PurchaseListener : public Listener {
 public:
  virtual void OnPurchaseResult(const PurchaseRecord& record, std::int32_t result, const kiv::String& message,
                                std::int64_t extra) = 0;
  virtual void OnPurchaseIdSeen(std::int32_t id) = 0;
};

// What the store's frame update asks of the screens above it (the Game answers).
class StoreScreenState {
 public:
  virtual ~StoreScreenState() = default;
  // The menu scene is current, no loading screen is on top of layer 0, no tutorial-start pop-up
  // (kind 11) is listed on layer 2 and no tutorial chapter runs.
  virtual bool IsMenuIdle() = 0;
};

class StoreManager : public PurchaseListener {
 public:
  static constexpr std::int64_t kRestoreWaitMs = 15000;

  StoreManager();
  ~StoreManager() override;
  StoreManager(const StoreManager&) = delete;
  StoreManager& operator=(const StoreManager&) = delete;
  // The manager while it lives; null otherwise.
  static StoreManager* Instance();

  // Once: the store becomes a purchase listener and the catalogue gets the stored configuration's
  // "offline_store" section (when the online client has one).
  void InitOfflineStore();
  // Empties the table of all products (when initialised) and leaves the purchase listeners.
  void Shutdown();

  // The first registration of an in-game id wins; null is ignored.
  void AddProduct(const StoreProductPtr& product);
  void AddCurrencyProduct(const StoreProductPtr& product);
  // Takes the product out of both tables where it is the one registered.
  void RemoveProduct(const StoreProductEntry& product);
  StoreProductPtr FindProduct(const kiv::String& inGameId) const;
  StoreProductPtr FindCurrencyProduct(const kiv::String& inGameId) const;

  // Nothing while the catalogue is not ready (or is being loaded). Otherwise the game-currency
  // products named by the catalogue take its prices, quantities and categories and are enabled;
  // the others are disabled; with notify each availability change is told; the listeners always
  // hear OnCatalogRefreshed. A price the catalogue cannot give (a failed query, a negative amount)
  // keeps the product's previous price.
  void RefreshCatalog(bool notify);
  // Per frame; active is false while the application is in the background.
  void Update(bool active);
  bool HasPromotedCashProduct() const;

  // PurchaseListener.
  void OnPurchaseResult(const PurchaseRecord& record, std::int32_t result, const kiv::String& message,
                        std::int64_t extra) override;
  void OnPurchaseIdSeen(std::int32_t id) override { seenPurchaseIds.insert(id); }

  void AddPurchaseListener(PurchaseListener* listener) { purchaseListeners_.Add(listener); }
  void RemovePurchaseListener(PurchaseListener* listener) { purchaseListeners_.Remove(listener); }
  ListenerList<PurchaseListener>& PurchaseListeners() { return purchaseListeners_; }
  ListenerList<StoreListener>& Listeners() { return listeners_; }
  void SetScreenState(StoreScreenState* state) { screens_ = state; }
  // Milliseconds of the Game's frame clock, read when useSystemClock is off.
  void SetFrameClock(std::function<std::int64_t()> nowMs) { frameClock_ = std::move(nowMs); }
  static std::int64_t SystemMs();

  bool IsInitialized() const { return initialized_; }
  std::size_t ProductCount() const { return products_.size(); }
  std::size_t CurrencyProductCount() const { return currencyProducts_.size(); }

  // Set by the purchase component.
  std::int32_t purchaseState = 0;
  // The shop screens redraw their texts when set (a cash promotion started or ended, the language
  // changed).
  bool changed = false;
  // The clock of the restore wait.
  bool useSystemClock = true;
  std::int64_t referenceTime = 0;
  bool elapsedOverrideSet = false;
  std::int64_t elapsedOverride = 0;
  // Copied from the catalogue by each refresh.
  std::int64_t promotionEndTime = 0;
  bool softCurrencyPromotion = false;
  kiv::String promotionDescription;
  // The purchase component's waiting boxes, as closers: each emits the box's closed signal and asks
  // it to close. Empty when no box is shown.
  std::function<void()> purchaseWaitingPopUp;
  std::function<void()> restoreWaitingPopUp;
  std::vector<kiv::String> restoredItemNames;
  std::set<std::int32_t> seenPurchaseIds;
  bool lastCashPromotion = false;

 private:
  // Takes one catalogue item's values into a game-currency product.
  void ApplyItem(const OfflineCatalogue& catalogue, std::uint32_t index, StoreProductEntry& product);

  ListenerList<StoreListener> listeners_;
  ListenerList<PurchaseListener> purchaseListeners_;
  std::map<kiv::String, StoreProductPtr> products_;
  std::map<kiv::String, StoreProductPtr> currencyProducts_;
  std::set<std::string> appliedTransactions_;
  bool initialized_ = false;
  std::mutex refreshLock_;
  StoreScreenState* screens_ = nullptr;
  bool screensMissingLogged_ = false;
  std::function<std::int64_t()> frameClock_;
  std::shared_ptr<const OfflineCatalogue> lastCatalogue_;
};
