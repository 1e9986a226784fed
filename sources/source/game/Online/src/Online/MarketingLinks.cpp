#include "Online/MarketingLinks.h"

#include <memory>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Dressin.h"

void MarketingLinks::FetchMarketingSite() {
  if (known) return;
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  if (!client || !client->locatorFrontEnd) return;
  std::string url;
  if (client->locatorFrontEnd->LookupServiceUrl("marketing_site", url) == 0 && !url.empty()) {
    site = url;
    known = true;
  }
}
