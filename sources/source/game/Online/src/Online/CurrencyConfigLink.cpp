/*
 * Stays in the configuration manager's listener list while a currency manager is registered and
 * forwards the applied and wait-over news to it. The configuration manager is held by reference
 * and must outlive the link.
 */
#include "Online/CurrencyConfigLink.h"

CurrencyConfigLink::CurrencyConfigLink(CrmConfigMgr& config, std::function<bool()> ready)
    : config_(config), ready_(std::move(ready)) {}

CurrencyConfigLink::~CurrencyConfigLink() {
  if (currencies_) config_.Remove(this);
}

bool CurrencyConfigLink::IsOnlineFeatureReady() const {
  // A cloud save that replaced the local one keeps the configuration's coins away from it.
  return ready_ && ready_() && !config_.skipStoredConfig;
}

void CurrencyConfigLink::Register(CurrencyManager& currencies) {
  // Joins the list once; a further registration only changes the receiver.
  if (!currencies_) config_.Add(this);
  currencies_ = &currencies;
}

void CurrencyConfigLink::Unregister(CurrencyManager& currencies) {
  // A currency manager that has been replaced must not cut off its successor.
  if (currencies_ != &currencies) return;
  currencies_ = nullptr;
  config_.Remove(this);
}

void CurrencyConfigLink::OnApplied(bool ok) {
  if (currencies_) currencies_->OnConfigApplied(ok);
}

void CurrencyConfigLink::OnInitialWaitOver() {
  if (currencies_) currencies_->OnConfigWaitOver();
}
