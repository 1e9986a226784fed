#include "Profile/OnlinePlayerData.h"

namespace {
OnlinePlayerDataStore* g_store = nullptr;
}  // namespace

void OnlinePlayerData::SetNickName(OnlinePlayerData& record, const kiv::String& text) {
  record.nickName = text.IsEmpty() ? kiv::String(kDefaultNickName) : text;
  ++record.changeCount;
}

OnlinePlayerDataStore::OnlinePlayerDataStore() { g_store = this; }

OnlinePlayerDataStore::~OnlinePlayerDataStore() {
  if (g_store == this) g_store = nullptr;
}

OnlinePlayerDataStore* OnlinePlayerDataStore::Instance() { return g_store; }

OnlinePlayerData* OnlinePlayerDataStore::GetOrCreate(const std::string& credential) {
  if (credential.empty()) return nullptr;
  std::unique_ptr<OnlinePlayerData>& record = records_[credential];
  if (!record) record = std::make_unique<OnlinePlayerData>();
  return record.get();
}

OnlinePlayerData* OnlinePlayerDataStore::Find(const std::string& credential) {
  const auto found = records_.find(credential);
  return found == records_.end() ? nullptr : found->second.get();
}
