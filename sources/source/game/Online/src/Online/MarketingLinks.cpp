#include "Online/MarketingLinks.h"

#include <memory>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Dressin.h"

void MarketingLinks::FetchMarketingSite() {
  if (known) return;
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  Nyra_Dressin* locator = client ? client->GetServices().Get<Nyra_Dressin>() : nullptr;
  if (!locator) return;
  std::string url;
  if (locator->LookupServiceUrl("marketing_site", url) == 0 && !url.empty()) {
    site = url;
    known = true;
  }
}
