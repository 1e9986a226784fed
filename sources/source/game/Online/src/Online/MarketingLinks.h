#pragma once
// MarketingLinks: the address of the maker's marketing site, which the in-game browser and the
// game-information report use as their base. Until the service locator has named the site, the
// default portal address stands in.
#include <string>

class MarketingLinks {
 public:
  static constexpr const char* kDefaultPortalUrl = "https://portal.vantorel.com/";

  MarketingLinks();
  ~MarketingLinks();
  MarketingLinks(const MarketingLinks&) = delete;
  MarketingLinks& operator=(const MarketingLinks&) = delete;
  // The links while they live; null otherwise.
  static MarketingLinks* Instance();

  // Until the site is known, looks "marketing_site" up in the online client's last locator answer;
  // a failed or empty lookup keeps the default.
  void FetchMarketingSite();
  // The site when known, otherwise the default portal address.
  std::string GetPortalUrl() const { return known ? site : std::string(kDefaultPortalUrl); }

  bool known = false;
  std::string site;
};
