/*
 * Finds the marketing site's address through the online client and opens the in-game browser's
 * contact form with the player's ids in the query. The address is looked up until one is found and
 * then kept, and the browser is pointed at it before the form is shown. The ids are read afresh
 * for each query and encoded one by one.
 */
#include "Online/MarketingLinks.h"

#include <json/value.h>

#include <memory>

#include "ios/GameBridge.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/storage/UserProfile.h"
#include "promotion/InGameBrowser.h"
#include "vtwebtools/Codec.h"

namespace {

// A query value as the form reads it back: percent-encoded, so an "&" in it stays one value.
std::string QueryValue(const std::string& text) {
  std::string out;
  // A failed encoding gives an empty value, not the raw text.
  return vtwebtools::Codec::EncodeUrlRFC3986(text, out) ? out : std::string();
}

}  // namespace

void MarketingLinks::FetchMarketingSite() {
  if (known) return;
  // The locked pointer keeps the client alive while the locator obtained from it is in use.
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  Nyra_Dressin* locator = client ? client->GetServices().Get<Nyra_Dressin>() : nullptr;
  if (!locator) return;
  std::string url;
  // Both a zero result and a non-empty address are needed; otherwise known stays false and the
  // next call looks again.
  if (locator->LookupServiceUrl("marketing_site", url) == 0 && !url.empty()) {
    site = url;
    known = true;
  }
}

void MarketingLinks::GetUrl() {
  FetchMarketingSite();
  if (!known) return;
  if (InGameBrowser* browser = InGameBrowser::Instance()) browser->SetBaseURL(site);
}

std::string MarketingLinks::BuildContactQuery(const std::string& country, const std::string& localization,
                                              const std::string& hbrId, const std::string& globalDeviceId) {
  // Only these two spellings match, and either the country or the language is enough.
  const bool polish = country == "pl" || country == "PL" || localization == "pl" || localization == "PL";
  // Starts with "&" because it continues an existing query. For Poland with the ids "a&b" and "7"
  // the result is "&lg=en&initial_hbr_id=a%26b&ndid=7".
  std::string query = polish ? "&lg=en&initial_hbr_id=" : "&initial_hbr_id=";
  query += QueryValue(hbrId);
  query += "&ndid=";
  query += QueryValue(globalDeviceId);
  return query;
}

std::string MarketingLinks::ContactQuery() const {
  std::string hbrId;
  Json::Value field;
  // The convertibility test matters because asString throws for arrays and objects. Without a
  // usable field the parameter is still sent, with an empty value.
  if (UserProfile::GetInstance()->GetField("hbr_id", field) == 0 && field.isConvertibleTo(Json::stringValue))
    hbrId = field.asString();
  std::string deviceId;
  if (const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock()) client->GetGlobalDeviceId(deviceId);
  return BuildContactQuery(GameBridge::GetLocaleCountry(),
                           settingsLocalization ? settingsLocalization() : std::string(), hbrId, deviceId);
}

void MarketingLinks::OpenWithIdentity() {
  // Comes first so that the form opens on the marketing site if its address is known by now.
  GetUrl();
  if (InGameBrowser* browser = InGameBrowser::Instance()) browser->ShowContactForm(ContactQuery());
}
