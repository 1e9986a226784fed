#pragma once
// The store catalogue: one per process, fed with the "offline_store" section of the game
// configuration (a JSON object with an optional "promotion" and the "prices" array of items).
// The first load that succeeds (Initialize) makes it initialised for good; later configurations
// reload it (Refresh).
//
// Loads may come from the online client's worker thread and from the game thread; a lock
// serialises them. Each successful load publishes a new immutable catalogue (OfflineCatalogue)
// in one pointer swap, so a reader on another thread sees either the old catalogue or the new one,
// never a half-built list; a load that fails publishes nothing and the previous catalogue stays.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OfflineItemsV2/object/Promotion.h"
#include "OfflineItemsV2/object/StoreOfflineItem.h"

class Nyra;

// One published catalogue. Index queries out of range log and answer the empty text, 0 or -7.
struct OfflineCatalogue {
  std::vector<StoreOfflineItem> items;
  Promotion promotion;
  // Seconds since 1970 of the promotion's end date (local time, kept to 32 bits); 0 until a
  // promotion with an end date was read.
  std::int64_t promotionEndTime = 0;

  std::uint32_t GetItemCount() const { return static_cast<std::uint32_t>(items.size()); }
  std::string GetItemName(std::uint32_t index) const;
  std::int32_t GetItemQuantity(std::uint32_t index) const;
  std::int32_t GetItemReplacedQuantity(std::uint32_t index) const;
  std::uint32_t GetCategoryCount(std::uint32_t index) const;
  std::string GetCategory(std::uint32_t index, std::uint32_t category) const;
  std::int32_t GetPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price, PriceInfo& info) const;
  std::int32_t GetReplacedPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price, PriceInfo& info) const;

 private:
  const StoreOfflineItem* Item(std::uint32_t index) const;
};

class OfflineStore {
 public:
  // The answer of the config store's consumers once the catalogue is gone.
  static constexpr std::int32_t kNoCatalogue = -47;

  // Makes the process-wide catalogue, or an empty pointer while one made earlier is alive. When
  // the client is alive its config store gets the catalogue's two consumers: the initialisation
  // one (Initialize) and the refresh one (Refresh).
  static std::shared_ptr<OfflineStore> Create(std::weak_ptr<Nyra> client);
  // The live catalogue, empty when there is none.
  static std::shared_ptr<OfflineStore> GetInstance();

  ~OfflineStore();
  OfflineStore(const OfflineStore&) = delete;
  OfflineStore& operator=(const OfflineStore&) = delete;

  // The first load: 0; -2 when already initialised; -4 when the text is not a JSON object; -6 when
  // "prices" is missing or empty or an item had to be dropped.
  std::int32_t Initialize(const std::string& text);
  // A later load: 0; -1 while not initialised; otherwise as Initialize.
  std::int32_t Refresh(const std::string& text);
  // False while a load runs (never waits), else whether the catalogue is initialised.
  bool IsReady();

  // The catalogue published last (an empty one before the first successful load). Readers that
  // make several queries take it once, so all of them see the same catalogue.
  std::shared_ptr<const OfflineCatalogue> Snapshot() const;

  // Queries on the catalogue published last.
  std::uint32_t GetItemCount() const { return Snapshot()->GetItemCount(); }
  std::int64_t GetPromotionEndTime() const { return Snapshot()->promotionEndTime; }
  std::string GetPromotionDescription() const { return Snapshot()->promotion.description; }
  std::string GetItemName(std::uint32_t index) const { return Snapshot()->GetItemName(index); }
  std::int32_t GetItemQuantity(std::uint32_t index) const { return Snapshot()->GetItemQuantity(index); }
  std::int32_t GetItemReplacedQuantity(std::uint32_t index) const { return Snapshot()->GetItemReplacedQuantity(index); }
  std::uint32_t GetCategoryCount(std::uint32_t index) const { return Snapshot()->GetCategoryCount(index); }
  std::string GetCategory(std::uint32_t index, std::uint32_t category) const {
    return Snapshot()->GetCategory(index, category);
  }
  std::int32_t GetPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price, PriceInfo& info) const {
    return Snapshot()->GetPrice(index, billing, price, info);
  }
  std::int32_t GetReplacedPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price,
                                PriceInfo& info) const {
    return Snapshot()->GetReplacedPrice(index, billing, price, info);
  }

 private:
  explicit OfflineStore(std::weak_ptr<Nyra> client);
  // Reads a section into a new catalogue, under the load lock, and publishes it when the load
  // succeeds: 0, -4 or -6.
  std::int32_t Load(const std::string& text);
  void Publish(std::shared_ptr<const OfflineCatalogue> catalogue);

  bool initialised_ = false;
  std::mutex lock_;
  mutable std::mutex snapshotLock_;
  std::shared_ptr<const OfflineCatalogue> catalogue_;
  std::weak_ptr<Nyra> client_;
};
