#include "GameStates/CustomerCare.h"

#include "Events/EventDispatcher.h"
#include "Online/MarketingLinks.h"
#include "core/Log.h"
#include "promotion/InGameBrowser.h"

void OpenCustomerCare(std::int32_t kind) {
  // The browser's pages live under the marketing site's address (the promotion address until the
  // site is known).
  if (MarketingLinks* links = MarketingLinks::Instance()) links->GetUrl();
  if (InGameBrowser* browser = InGameBrowser::Instance()) {
    KIV_LOG(kiv::kLogInfo, "[CustomerCare] opening the customer-care pages (kind %d)", kind);
    browser->ShowCustomerCare();
  } else {
    KIV_LOG(kiv::kLogWarning, "[CustomerCare] no in-game browser: the pages do not open");
  }
  // The game hears that the player went to customer care (whoever listens).
  if (EventDispatcher* dispatcher = EventDispatcher::Main()) {
    EventRecord event;
    event.type = kCustomerCareEvent;
    dispatcher->Dispatch(event);
  }
}

InGameBrowser* BrowserAtSite(const char* screen) {
  if (MarketingLinks* links = MarketingLinks::Instance()) links->GetUrl();
  InGameBrowser* browser = InGameBrowser::Instance();
  if (!browser) KIV_LOG(kiv::kLogWarning, "[%s] no in-game browser: the page does not open", screen);
  return browser;
}
