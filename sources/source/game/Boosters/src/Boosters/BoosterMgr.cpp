#include "Boosters/BoosterMgr.h"

#include <algorithm>

namespace {
BoosterMgr* g_instance = nullptr;
}  // namespace

BoosterMgr::BoosterMgr() { g_instance = this; }

BoosterMgr::~BoosterMgr() {
  if (g_instance == this) g_instance = nullptr;
}

BoosterMgr* BoosterMgr::Instance() { return g_instance; }

bool BoosterMgr::HasActiveBooster(std::int32_t type) const {
  return std::find(active_.begin(), active_.end(), type) != active_.end();
}

void BoosterMgr::ActivateBooster(std::int32_t type, std::int32_t source, float duration) {
  activations_.push_back(Activation{type, source, duration});
  if (!HasActiveBooster(type)) active_.push_back(type);
}

void BoosterMgr::StopBooster(std::int32_t type) { std::erase(active_, type); }

void BoosterMgr::AddEquippedBooster(std::int32_t type, bool /*free*/) { ++equipped_[type]; }

std::int32_t BoosterMgr::EquippedCount(std::int32_t type) const {
  const auto found = equipped_.find(type);
  return found == equipped_.end() ? 0 : found->second;
}
