#include "OfflineItemsV2/OfflineStore.h"

#include <rapidjson/document.h>

#include "core/SoleInstance.h"
#include "online-client/core/Nyra.h"
#include "online-client/storage/ConfigStore.h"

namespace {

// The consumers reach the catalogue through its weak handle: once it is gone they answer
// kNoCatalogue.
template <typename Load>
ConfigStore::Consumer Forward(Load load) {
  return [load](const std::string& text) -> std::int32_t {
    const std::shared_ptr<OfflineStore> store = kiv::SoleInstance<OfflineStore>::Get();
    return store ? load(*store, text) : OfflineStore::kNoCatalogue;
  };
}

}  // namespace

std::shared_ptr<OfflineStore> OfflineStore::GetInstance() { return kiv::SoleInstance<OfflineStore>::Get(); }

OfflineStore::OfflineStore(std::weak_ptr<Nyra> client) : client_(std::move(client)) {}

OfflineStore::~OfflineStore() = default;

std::shared_ptr<OfflineStore> OfflineStore::Create(std::weak_ptr<Nyra> client) {
  std::shared_ptr<OfflineStore> store =
      kiv::SoleInstance<OfflineStore>::Create([&] { return std::shared_ptr<OfflineStore>(new OfflineStore(client)); });
  if (!store) return nullptr;
  if (const std::shared_ptr<Nyra> nyra = client.lock(); nyra && nyra->GetServices().Get<ConfigStore>()) {
    ConfigStore& config = *nyra->GetServices().Get<ConfigStore>();
    config.SetOfflineStoreCallback(
        Forward([](OfflineStore& s, const std::string& text) { return s.Initialize(text); }));
    config.SetIapCallback(Forward([](OfflineStore& s, const std::string& text) { return s.Refresh(text); }));
  }
  return store;
}

std::int32_t OfflineStore::Initialize(const std::string& text) {
  std::lock_guard<std::mutex> lock(lock_);
  if (initialised_) return -2;
  const std::int32_t result = Load(text);
  if (result == 0) initialised_ = true;
  return result;
}

std::int32_t OfflineStore::Refresh(const std::string& text) {
  std::lock_guard<std::mutex> lock(lock_);
  if (!initialised_) return -1;
  return Load(text);
}

bool OfflineStore::IsReady() {
  std::unique_lock<std::mutex> lock(lock_, std::try_to_lock);
  return lock.owns_lock() && initialised_;
}

std::int32_t OfflineStore::Load(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) return -4;
  return 0;
}
