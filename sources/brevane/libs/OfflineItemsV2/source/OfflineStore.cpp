/*
 * Turns configuration text into an immutable catalogue that readers share. The config store's
 * consumers call Initialize or Refresh, which hold the load lock while Load parses into a fresh
 * object and, on success, swaps it in through Publish. Refresh is refused until one Initialize has
 * succeeded. Readers take a snapshot under a second, briefly held lock, so they do not wait for
 * parsing.
 */
#include "OfflineItemsV2/OfflineStore.h"

#include <rapidjson/error/en.h>

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "core/SoleInstance.h"
#include "online-client/core/Nyra.h"
#include "online-client/storage/ConfigStore.h"
#include "sdkutils/TimeText.h"
#include "text/Json.h"

namespace {

// The consumers reach the catalogue through its weak handle: once it is gone they answer
// kNoCatalogue.
template <typename Load>
ConfigStore::Consumer Forward(Load load) {
  // The shared pointer is held for the whole call, so the store cannot be destroyed in the middle
  // of a load.
  return [load](const std::string& text) -> std::int32_t {
    const std::shared_ptr<OfflineStore> store = kiv::SoleInstance<OfflineStore>::Get();
    return store ? load(*store, text) : OfflineStore::kNoCatalogue;
  };
}

void OutOfRange() { OI_LOG(kMinor, "[General]: Index is out of range"); }

}  // namespace

// The pointer leads into this catalogue's vector and is good only as long as the catalogue lives.
// The index is unsigned, so a caller's -1 arrives as 4294967295 and ends in the logged null
// branch.
const StoreOfflineItem* OfflineCatalogue::Item(std::uint32_t index) const {
  if (index < items.size()) return &items[index];
  OutOfRange();
  return nullptr;
}

std::string OfflineCatalogue::GetItemName(std::uint32_t index) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->name : std::string();
}

std::int32_t OfflineCatalogue::GetItemQuantity(std::uint32_t index) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->quantity : 0;
}

std::int32_t OfflineCatalogue::GetItemReplacedQuantity(std::uint32_t index) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->replacedQuantity : 0;
}

std::uint32_t OfflineCatalogue::GetCategoryCount(std::uint32_t index) const {
  const StoreOfflineItem* item = Item(index);
  return item ? static_cast<std::uint32_t>(item->categories.size()) : 0;
}

std::string OfflineCatalogue::GetCategory(std::uint32_t index, std::uint32_t category) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->GetCategory(category) : std::string();
}

// With an index out of range, info is left as the caller passed it, so check the result before
// reading it.
std::int32_t OfflineCatalogue::GetPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price,
                                        PriceInfo& info) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->GetPrice(billing, price, info) : -7;
}

std::int32_t OfflineCatalogue::GetReplacedPrice(std::uint32_t index, std::uint32_t billing, std::uint32_t price,
                                                PriceInfo& info) const {
  const StoreOfflineItem* item = Item(index);
  return item ? item->GetReplacedPrice(billing, price, info) : -7;
}

std::shared_ptr<OfflineStore> OfflineStore::GetInstance() { return kiv::SoleInstance<OfflineStore>::Get(); }

// Starting with an empty catalogue keeps the snapshot pointer non-null, which the inline queries
// rely on: they dereference it unchecked.
OfflineStore::OfflineStore(std::weak_ptr<Nyra> client)
    : catalogue_(std::make_shared<const OfflineCatalogue>()), client_(std::move(client)) {}

OfflineStore::~OfflineStore() = default;

std::shared_ptr<OfflineStore> OfflineStore::Create(std::weak_ptr<Nyra> client) {
  // The constructor is private, so the object is made with new inside this member's lambda;
  // std::make_shared could not reach it.
  std::shared_ptr<OfflineStore> store =
      kiv::SoleInstance<OfflineStore>::Create([&] { return std::shared_ptr<OfflineStore>(new OfflineStore(client)); });
  if (!store) return nullptr;
  // A client that is gone, or one without a config store, is no failure: the store is still
  // returned, but no consumer is registered and loads must be called directly.
  if (const std::shared_ptr<Nyra> nyra = client.lock(); nyra && nyra->GetServices().Get<ConfigStore>()) {
    ConfigStore& config = *nyra->GetServices().Get<ConfigStore>();
    config.SetOfflineStoreCallback(
        Forward([](OfflineStore& s, const std::string& text) { return s.Initialize(text); }));
    config.SetIapCallback(Forward([](OfflineStore& s, const std::string& text) { return s.Refresh(text); }));
  }
  return store;
}

std::int32_t OfflineStore::Initialize(const std::string& text) {
  OI_LOG(kInfo, "Initializing Offline Store with $Revision: 42696 $ ");
  std::lock_guard<std::mutex> lock(lock_);
  // Only a successful load sets the flag, so Initialize may be tried again after a failure; after
  // a success it answers -2 without parsing the text.
  if (initialised_) {
    OI_LOG(kMajor, "[General]: Offline Store is already initialized. ");
    return -2;
  }
  const std::int32_t result = Load(text);
  if (result != 0) {
    OI_LOG(kFatal, "[General]: Offline Store failed to parse the config.");
    return result;
  }
  initialised_ = true;
  return 0;
}

// A failed refresh leaves the store initialised and the earlier catalogue in place.
std::int32_t OfflineStore::Refresh(const std::string& text) {
  std::lock_guard<std::mutex> lock(lock_);
  if (!initialised_) return -1;
  const std::int32_t result = Load(text);
  if (result != 0) OI_LOG(kFatal, "[General]: Offline Store failed to parse the config.");
  return result;
}

bool OfflineStore::IsReady() {
  // The flag is read only when the lock was obtained, since a load may be writing it otherwise.
  std::unique_lock<std::mutex> lock(lock_, std::try_to_lock);
  return lock.owns_lock() && initialised_;
}

std::shared_ptr<const OfflineCatalogue> OfflineStore::Snapshot() const {
  std::lock_guard<std::mutex> lock(snapshotLock_);
  return catalogue_;
}

void OfflineStore::Publish(std::shared_ptr<const OfflineCatalogue> catalogue) {
  std::lock_guard<std::mutex> lock(snapshotLock_);
  catalogue_.swap(catalogue);
  // The old catalogue is released here or by its last reader, outside the swap.
}

std::int32_t OfflineStore::Load(const std::string& text) {
  if (kiv::json::RefusesNesting(text, "The offline store's catalogue")) return -4;
  rapidjson::Document document;
  // Strict JSON, parsed without recursion so that a deeply nested section cannot exhaust the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) {
    // A text such as "[]" parses without an error, so the root's type needs a reason of its own.
    const char* reason =
        document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError()) : "the root is not an object";
    OI_LOG(kFatal, "[General]: Offline Store failed to parse the buffer : %s .", reason);
    return -4;
  }
  // Callers hold the load lock, so no other load can publish between this snapshot and the swap
  // below. Snapshot has released its own lock by then; Publish takes the same non-recursive mutex.
  const std::shared_ptr<const OfflineCatalogue> previous = Snapshot();
  auto next = std::make_shared<OfflineCatalogue>();
  // The promotion carries over: a refresh holding only "prices" replaces the items but keeps the
  // earlier promotion and its end time.
  next->promotion = previous->promotion;
  next->promotionEndTime = previous->promotionEndTime;
  std::int32_t result = 0;

  const rapidjson::Value& root = document;
  const auto promotion = root.FindMember("promotion");
  if (promotion == root.MemberEnd() || !promotion->value.IsObject()) {
    OI_LOG(kMinor, "[General]: Offline Store failed to parse the promotion info.");
  } else {
    // A promotion that fails to parse is only logged and does not change the result, so the items
    // can still be published.
    if (next->promotion.Parse(promotion->value) != 0)
      OI_LOG(kMinor, "[General]: Offline Store failed to parse the promotion info.");
    if (!next->promotion.endDate.empty())
      next->promotionEndTime = static_cast<std::int32_t>(sdkutils::ParseLocalDateTime(next->promotion.endDate));
  }

  const auto prices = root.FindMember("prices");
  // An empty array counts as a failure, so a load cannot replace a filled catalogue with an empty
  // one.
  if (prices == root.MemberEnd() || !prices->value.IsArray() || prices->value.Empty()) {
    OI_LOG(kMajor, "[General]: Offline Store failed to parse the items list: No items.");
    result = -6;
  } else {
    next->items.reserve(prices->value.Size());
    for (const rapidjson::Value& element : prices->value.GetArray()) {
      StoreOfflineItem item;
      const std::int32_t itemResult = item.Parse(element);
      if (itemResult == 0) {
        next->items.push_back(std::move(item));
      } else {
        // The loop goes on after a failure, and the last failing element's code becomes the
        // result. If the second of three items fails, the third is still parsed, yet none of the
        // three is published.
        result = itemResult;
      }
    }
  }
  if (result == 0) Publish(std::move(next));
  return result;
}
