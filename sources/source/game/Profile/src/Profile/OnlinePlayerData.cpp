/*
 * Owns the online records in a map keyed by credential and lets other code reach the newest store
 * through one static pointer, which the constructor sets and the destructor clears.
 */
#include "Profile/OnlinePlayerData.h"

#include <cstdint>

#include "Profile/PlayerProfile.h"

namespace {
OnlinePlayerDataStore* g_store = nullptr;
}  // namespace

void OnlinePlayerData::SetNickName(OnlinePlayerData& record, const kiv::String& text) {
  // Without a text the record gets a default nick name; any seed will do, so the record's address
  // gives one.
  record.nickName = text.IsEmpty() ? PlayerProfile::MakeDefaultNickName(static_cast<std::int32_t>(
                                         reinterpret_cast<std::uintptr_t>(&record.displayName) & 0x7FFFFFFF))
                                   : text;
  ++record.changeCount;
}

OnlinePlayerDataStore::OnlinePlayerDataStore() { g_store = this; }

OnlinePlayerDataStore::~OnlinePlayerDataStore() {
  // A store made later may already have taken the pointer, and destroying the older one must not
  // clear it.
  if (g_store == this) g_store = nullptr;
}

OnlinePlayerDataStore* OnlinePlayerDataStore::Instance() { return g_store; }

OnlinePlayerData* OnlinePlayerDataStore::GetOrCreate(const std::string& credential) {
  if (credential.empty()) return nullptr;
  // A new key gets a null pointer here, filled just below; the record's address stays put while
  // the map grows.
  std::unique_ptr<OnlinePlayerData>& record = records_[credential];
  if (!record) record = std::make_unique<OnlinePlayerData>();
  return record.get();
}

OnlinePlayerData* OnlinePlayerDataStore::Find(const std::string& credential) {
  const auto found = records_.find(credential);
  return found == records_.end() ? nullptr : found->second.get();
}
