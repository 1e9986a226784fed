#include "Profile/CurrencyManager.h"

#include <algorithm>
#include <climits>

namespace {
CurrencyManager* g_instance = nullptr;
}  // namespace

CurrencyManager::CurrencyManager() { g_instance = this; }

CurrencyManager::~CurrencyManager() {
  if (g_instance == this) g_instance = nullptr;
}

CurrencyManager* CurrencyManager::Instance() { return g_instance; }

void CurrencyManager::Earn(std::int32_t type, std::int32_t amount, std::int32_t reason) {
  std::int64_t& balance = balances_[type];
  balance += amount;
  if (amount > 0 && balance > INT32_MAX) balance = INT32_MAX;
  earnings_.push_back(Earning{type, amount, reason});
  // A handler may add handlers; those hear the next change.
  const std::vector<ChangeHandler> handlers = handlers_;
  for (const ChangeHandler& handler : handlers) handler(type);
}

void CurrencyManager::SetAmount(std::int32_t type, std::int32_t value, std::int32_t reason) {
  const std::int64_t before = GetBalance(type);
  balances_[type] = value;
  const std::int64_t change = std::clamp<std::int64_t>(value - before, INT32_MIN, INT32_MAX);
  earnings_.push_back(Earning{type, static_cast<std::int32_t>(change), reason});
  const std::vector<ChangeHandler> handlers = handlers_;
  for (const ChangeHandler& handler : handlers) handler(type);
}

std::int64_t CurrencyManager::GetBalance(std::int32_t type) const {
  const auto found = balances_.find(type);
  return found == balances_.end() ? 0 : found->second;
}

std::int64_t CurrencyManager::Spend(std::int32_t type, std::int32_t amount, std::int32_t /*reason*/, bool force) {
  const std::int64_t balance = GetBalance(type);
  if (amount > balance && !force) return amount - balance;
  balances_[type] = balance - amount;
  const std::vector<ChangeHandler> handlers = handlers_;
  for (const ChangeHandler& handler : handlers) handler(type);
  return 0;
}
