#include "LegalManager/LegalManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Log.h"
#include "ios/GameBridge.h"

namespace {
LegalManager* g_legal = nullptr;
}  // namespace

std::string RestrictionName(std::int32_t key) {
  return key == LegalManager::kForbidConsent ? std::string("forbid_didomi") : std::to_string(key);
}

LegalManager::LegalManager() { g_legal = this; }

LegalManager::~LegalManager() {
  if (g_legal == this) g_legal = nullptr;
}

LegalManager* LegalManager::Instance() { return g_legal; }

bool LegalManager::GetRestriction(std::int32_t key, std::vector<std::int32_t>& list, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = list.begin(); it != list.end(); ++it) {
    const bool match = *it == key;
    KIV_LOG(kiv::kLogInfo, "Restriction present: %s = %s", RestrictionName(*it).c_str(), match ? "true" : "false");
    if (!match) continue;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

bool LegalManager::ConsentForbidden() {
  LegalManager* legal = Instance();
  return legal && legal->GetRestriction(kForbidConsent, legal->restrictions, false);
}

void LegalManager::SetRestrictions(std::vector<std::int32_t> keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  restrictions = std::move(keys);
}
