#include "GameStates/CustomerCare.h"

#include "Online/MarketingLinks.h"
#include "core/Log.h"
#include "promotion/InGameBrowser.h"

void OpenCustomerCare(std::int32_t kind) {
  InGameBrowser* browser = InGameBrowser::Instance();
  if (!browser) {
    KIV_LOG(kiv::kLogWarning, "[CustomerCare] no in-game browser: the pages do not open");
    return;
  }
  KIV_LOG(kiv::kLogInfo, "[CustomerCare] opening the customer-care pages (kind %d)", kind);
  browser->ShowCustomerCare();
}

InGameBrowser* BrowserAtSite(const char* screen) {
  if (MarketingLinks* links = MarketingLinks::Instance()) links->GetUrl();
  InGameBrowser* browser = InGameBrowser::Instance();
  if (!browser) KIV_LOG(kiv::kLogWarning, "[%s] no in-game browser: the page does not open", screen);
  return browser;
}
