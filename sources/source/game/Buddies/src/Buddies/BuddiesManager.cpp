#include "Buddies/BuddiesManager.h"

#include <algorithm>

#include "Buddies/BuddyAbility.h"

namespace {
BuddiesManager* g_instance = nullptr;
}  // namespace

BuddiesManager::BuddiesManager() { g_instance = this; }

BuddiesManager::~BuddiesManager() {
  if (g_instance == this) g_instance = nullptr;
}

BuddiesManager* BuddiesManager::Instance() { return g_instance; }

void BuddiesManager::AddActiveAbility(BuddyAbility* ability) {
  if (ability && std::find(abilities_.begin(), abilities_.end(), ability) == abilities_.end())
    abilities_.push_back(ability);
}

void BuddiesManager::RemoveActiveAbility(BuddyAbility* ability) { std::erase(abilities_, ability); }

BuddyAbility* BuddiesManager::GetActiveBuddyAbility(std::int32_t type) const {
  for (BuddyAbility* ability : abilities_) {
    if (ability->GetType() == type) return ability;
  }
  return nullptr;
}
