#pragma once
// MarketingLinks: the address of the maker's marketing site, which the in-game browser and the
// game-information report use as their base. Until the service locator has named the site, the
// promotion base address of the platform configuration stands in.
#include <functional>
#include <string>

#include "core/PlatformConfig.h"

class MarketingLinks {
 public:
  MarketingLinks();
  ~MarketingLinks();
  MarketingLinks(const MarketingLinks&) = delete;
  MarketingLinks& operator=(const MarketingLinks&) = delete;
  // The links while they live; null otherwise.
  static MarketingLinks* Instance();

  // Until the site is known, looks "marketing_site" up in the online client's last locator answer;
  // a failed or empty lookup keeps the default.
  void FetchMarketingSite();
  // The site when known, otherwise the configured promotion base address.
  std::string GetPortalUrl() const { return known ? site : kiv::PlatformConfig::Instance().promotionBaseUrl; }
  // Fetches the site and, once it is known, points the in-game browser at it.
  void GetUrl();
  // Opens the in-game browser's contact form with the player's identities (the profile's "hbr_id"
  // and the global device id, each percent-encoded as one query value).
  void OpenWithIdentity();
  // The query text OpenWithIdentity hands the contact form: the player's identities read now.
  std::string ContactQuery() const;
  // The query for these identities: English pages for a Polish locale country or settings
  // language, and each identity percent-encoded.
  static std::string BuildContactQuery(const std::string& country, const std::string& localization,
                                       const std::string& hbrId, const std::string& globalDeviceId);

  // The settings' "Localization" text, read through the game that keeps the settings.
  std::function<std::string()> settingsLocalization;

  bool known = false;
  std::string site;
};
