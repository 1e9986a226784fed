#pragma once
// CurrencyConfigLink: how the player's currencies learn of the online configuration. It answers the
// currency manager's questions from the configuration manager (a configuration applied, the
// initial coins, a cloud save taken) and the Game's readiness test, and while the currencies wait
// for a configuration it sits in the configuration manager's listener list and hands the applied
// and wait-over news to the currency manager. The Game makes one and hands it to the profile.
// Main thread only.
#include <functional>

#include "Online/CrmConfigMgr.h"
#include "Profile/CurrencyManager.h"

class CurrencyConfigLink final : public CurrencyConfigSource, public CrmConfigListener {
 public:
  // ready: the Game's online-features test without the cloud-save part (which this link adds).
  CurrencyConfigLink(CrmConfigMgr& config, std::function<bool()> ready);
  ~CurrencyConfigLink() override;
  CurrencyConfigLink(const CurrencyConfigLink&) = delete;
  CurrencyConfigLink& operator=(const CurrencyConfigLink&) = delete;

  bool IsOnlineFeatureReady() const override;
  bool HasConfiguration() const override { return config_.appliedOnce; }
  std::int32_t InitialCoins() const override { return config_.initialCoins; }
  void Register(CurrencyManager& currencies) override;
  void Unregister(CurrencyManager& currencies) override;

  void OnApplied(bool ok) override;
  void OnInitialWaitOver() override;

 private:
  CrmConfigMgr& config_;
  std::function<bool()> ready_;
  CurrencyManager* currencies_ = nullptr;
};
