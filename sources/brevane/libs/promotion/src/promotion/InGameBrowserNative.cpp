// The in-game browser's identity, links, pages and direct-link query.
#include "promotion/InGameBrowserNative.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformDeviceInfo.h"
#include "platform/VendorIdentifier.h"
#include "promotion/InGameBrowserTexts.h"
#include "promotion/PromotionHttp.h"
#include "promotion/PromotionQuery.h"
#include "webview/NavigationPolicy.h"

// SetGameLanguage stores a position in this table and LanguageCode sends the spelling found there.
// Several languages appear under two spellings, such as SP and ES, and the one the game passed is
// the one sent. Index 0 is the fallback, so EN has to stay first.
const char* const InGameBrowserNative::kLanguages[kLanguageCount] = {
    "EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "BR", "RU", "TR",      "AR",
    "TH", "ID", "VI", "ZT", "PL", "ES", "JA", "KO", "ZH", "PT", "ZH-HANS", "ZH-HANT"};

namespace {

// The window pages' request body: the identity of the player and the device.
constexpr char kIgbTemplate[] =
    "from=FROM&op=IPHO&country=COUNTRY&lg=LANG&udid=UDIDPHONE&game_ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "anonymous=ANONYMOUS_ACCOUNT&fbid=FACEBOOK_ID&vtliveusername=VTLIVE_USERNAME&gcid=GAMECENTER_UID&idfa=D_IDFA&"
    "idfv=D_IDFV&clientid=CLIENT_ID&user_age=CURRENT_USER_AGE";
// A redirect page's query, before its category.
constexpr std::string_view kLinkHead = "from=FROM&op=IPHO&ctg=";
// Starts with "&" because the category is placed directly between the head and this tail: "TERMS"
// gives "...&ctg=TERMS&game_ver=...".
constexpr std::string_view kLinkTail =
    "&game_ver=VERSION&lg=LANG&country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE&idfa=D_IDFA&idfv=D_IDFV&"
    "clientid=CLIENT_ID&user_age=CURRENT_USER_AGE";

}  // namespace

InGameBrowserNative& InGameBrowserNative::SharedInGameBrowserNative() {
  static InGameBrowserNative browser;
  return browser;
}

InGameBrowserNative::InGameBrowserNative() {
  PlatformDeviceInfo device;
  SetScreenSize(device.GetScreenWidth(), device.GetScreenHeight());
}

// A connection handle of 0 means that no request is pending, so only non-zero ones are cancelled.
// The delegate is detached so that the web view cannot report to an object that is being
// destroyed.
InGameBrowserNative::~InGameBrowserNative() {
  *alive_ = false;
  if (directLinkConnection_) PromotionHttp::Instance().Cancel(directLinkConnection_);
  if (checkNewsNumberConnection_) PromotionHttp::Instance().Cancel(checkNewsNumberConnection_);
  if (checkNewsNumberConnectionSave_) PromotionHttp::Instance().Cancel(checkNewsNumberConnectionSave_);
  if (igbWebView_) igbWebView_->SetDelegate(nullptr);
}

// The smaller value is kept as the width in either orientation, so 1920 by 1080 is stored as 1080
// and 1920.
void InGameBrowserNative::SetScreenSize(double width, double height) {
  screenWidth_ = width < height ? width : height;
  screenHeight_ = width < height ? height : width;
}

// An unknown code resets the language to index 0. This differs from FreemiumXPL::SetLanguage,
// which keeps the current index when nothing matches.
void InGameBrowserNative::SetGameLanguage(const std::string& code) {
  languageIndex_ = 0;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (EqualsIgnoringCase(code, kLanguages[i])) {
      languageIndex_ = i;
      return;
    }
  }
}

// The address is stored in the form PromotionBaseUrl returns, not as given. An empty result counts
// as a refusal, and the log then states only its length.
void InGameBrowserNative::SetBaseURL(const std::string& url) {
  const std::string base = PromotionBaseUrl(url);
  if (base.empty()) {
    KIV_LOG(kiv::kLogWarning, "[InGameBrowser] a base address of %zu bytes refused: the previous one stays",
            url.size());
    return;
  }
  baseURL_ = base;
}

// Until SetBaseURL has accepted an address, the default from PromotionBaseUrl applies. That may be
// empty as well, so callers have to test the result.
std::string InGameBrowserNative::BaseURL() const { return baseURL_.empty() ? PromotionBaseUrl() : baseURL_; }

void InGameBrowserNative::SetHelpShiftButtonState(bool active) {
  isChatButtonActive_ = active;
  // The install step runs at the first activation only. Switching the button off and on again
  // changes the flag that the page query reports but does not install a second time.
  if (active && !helpshiftSDKIsInitialized_) {
    helpshiftSDKIsInitialized_ = true;
    HelpshiftInstall();
  }
}

std::string InGameBrowserNative::CountryCode() const {
  const std::string& country = kiv::PlatformConfig::Instance().localeCountry;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The code also names a file: two letters or nothing.
  return country.size() == 2 && letter(country[0]) && letter(country[1]) ? country : std::string("XX");
}

// An index outside the table is read as 0, so the result is always a valid table entry.
const char* InGameBrowserNative::LanguageCode() const {
  return kLanguages[languageIndex_ >= 0 && languageIndex_ < kLanguageCount ? languageIndex_ : 0];
}

// With keepEmptyAccounts set, an account placeholder without a value stays in the text as its own
// name: an empty facebookID_ gives "fbid=FACEBOOK_ID". Without it the value is simply empty. Other
// placeholders are replaced even by an empty value.
std::string InGameBrowserNative::FillPlaceholders(const std::string& text, bool keepEmptyAccounts) const {
  PlatformDeviceInfo device;
  std::string vendor = PlatformIdentity::GetIdentifierForVendor();
  if (vendor.empty()) vendor = kZeroUuid;
  struct Placeholder {
    std::string_view name;
    std::string value;
    bool account;  // an account placeholder stays when its value is empty
  };
  const Placeholder placeholders[] = {
      {"FROM", gameCode_, false},
      {"COUNTRY", CountryCode(), false},
      {"LANG", LanguageCode(), false},
      {"UDIDPHONE", kPromotionDeviceId, false},
      {"VERSION", gameVersion_, false},
      {"DEVICE", device.GetModel(), false},
      {"FIRMWARE", device.GetOsVersion(), false},
      {"ANONYMOUS_ACCOUNT", anonymousAccount_, true},
      {"FACEBOOK_ID", facebookID_, true},
      {"VTLIVE_USERNAME", vtliveAccount_, true},
      {"GAMECENTER_UID", gameCenterUID_, true},
      // The advertising identifier is never known on this platform.
      {"D_IDFA", kZeroUuid, false},
      {"D_IDFV", vendor, false},
      {"CLIENT_ID", clientID_, false},
      {"CURRENT_USER_AGE", std::to_string(userAge_), false},
  };
  // One pass over the template: a value is never searched for placeholders itself.
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const Placeholder* found = nullptr;
    for (const Placeholder& placeholder : placeholders) {
      // Near the end of the text compare sees fewer characters than the name has and reports a
      // difference, so no bounds check is needed. The first match wins. No name here begins with
      // another, so their order is free; a new name that is the start of a longer one would have
      // to be listed after it.
      if (text.compare(at, placeholder.name.size(), placeholder.name) == 0) {
        found = &placeholder;
        break;
      }
    }
    if (!found) {
      out.push_back(text[at++]);
      continue;
    }
    const bool keep = found->account && (keepEmptyAccounts && found->value.empty());
    out.append(keep ? std::string(found->name) : found->value);
    // Moves on by the length of the placeholder, not of its value, because the position refers to
    // the template and the output is built separately.
    at += found->name.size();
  }
  return out;
}

std::string InGameBrowserNative::AdvertisingOptOut() const {
  return std::string("&idfa_optout=") + (kiv::PlatformConfig::Instance().advertisingTrackingEnabled ? "0" : "1");
}

// Values other than 1 and 2 leave the parameter out altogether, whereas the portal's query sends
// an empty one for 0.
std::string InGameBrowserNative::GenderText() const {
  if (userGender_ == 1) return "&gender=male";
  if (userGender_ == 2) return "&gender=female";
  return {};
}

// A direct link adds "&pp=1" to the query, so the flag has to match the way the caller then uses
// the address.
std::string InGameBrowserNative::GameParams(bool directLink) const {
  return "&game=" + gameCode_ + (directLink ? "&pp=1" : "");
}

// Leaves only the encrypted parameters in igbUrl_, in the form "data=...&enc=2", and no address.
// The caller puts the base and the page path in front.
void InGameBrowserNative::GetIGBLink() {
  std::string query = FillPlaceholders(kIgbTemplate, true) + GenderText() + "&can_open_external_pages=1" +
                      AdvertisingOptOut() + "&chat=" + (isChatButtonActive_ ? "1" : "0");
  KIV_LOG(kiv::kLogInfo, "[InGameBrowser] request body query: %s", MaskedQuery(query).c_str());
  // EncryptParams reads igbUrl_, so the plain query has to be stored there first. The next line
  // then replaces it with the encrypted form.
  igbUrl_ = std::move(query);
  igbUrl_ = EncryptParams();
}

// Works in place on the plain query in igbUrl_, so it must run before EncryptParams. Text appended
// after this call is not searched for placeholders.
void InGameBrowserNative::ReplaceLinkParams() {
  igbUrl_ = FillPlaceholders(igbUrl_, false) + AdvertisingOptOut();
  KIV_LOG(kiv::kLogInfo, "[InGameBrowser] %s\n", MaskedQuery(igbUrl_).c_str());
}

std::string InGameBrowserNative::EncryptParams() const { return "data=" + EncryptPromotionQuery(igbUrl_) + "&enc=2"; }

// Uses igbUrl_ as its working buffer: plain template, filled query, then the full address
// "<base>redir/?data=...&enc=2". The extra text is appended as it is, so it must bring its own
// leading "&". Without a base address igbUrl_ ends up empty, and callers test for that before
// opening anything.
void InGameBrowserNative::GetLink(const std::string& category, const std::string& additionalParams) {
  igbUrl_ = std::string(kLinkHead) + category + std::string(kLinkTail);
  ReplaceLinkParams();
  igbUrl_ += GenderText();
  igbUrl_ += additionalParams;
  const std::string base = BaseURL();
  igbUrl_ = base.empty() ? std::string() : base + "redir/?" + EncryptParams();
}

void InGameBrowserNative::GetFacebookLink(const std::string& kind, const std::string& additionalParams) {
  const bool page = kind == "page";
  igbUrl_ = std::string(kLinkHead) + (page ? "facebook" : "FBOOK") + std::string(kLinkTail);
  // The page link names its target with "t" instead of "ctg", so "&ctg=facebook" becomes
  // "&t=facebook". The search cannot fail, because kLinkHead ends with "&ctg=".
  if (page) igbUrl_.replace(igbUrl_.find("&ctg="), 5, "&t=");
  ReplaceLinkParams();
  igbUrl_ += additionalParams;
  const std::string base = BaseURL();
  igbUrl_ = base.empty() ? std::string() : base + "redir/?" + EncryptParams();
}

void InGameBrowserNative::OpenInWindow() {
  if (igbUrl_.empty()) return;
  // A copy is passed, so the address stays intact during the call even if igbUrl_ is changed
  // meanwhile.
  const std::string url = igbUrl_;
  OpenCustomLink(url, nullptr, true);
}

// The base is tested first because GetIGBLink fills igbUrl_ whether or not there is a base. The
// page opens outside the game, and the link is cleared afterwards because it carries the player's
// data.
void InGameBrowserNative::ShowCustomerCare() {
  const std::string base = BaseURL();
  if (base.empty()) return;
  GetIGBLink();
  const std::string url = base + "redir/ingamebrowser.php?ctg=SUPPORT&" + igbUrl_;
  KIV_LOG(kiv::kLogInfo, "showCustomerCare has been called. opening URL: %s", MaskedQuery(url).c_str());
  WebPlatform::OpenUrl(url);
  igbUrl_.clear();
}

void InGameBrowserNative::ShowForum() {
  GetLink("FORUM");
  KIV_LOG(kiv::kLogInfo, "showForum has been called. opening URL: %s", MaskedQuery(igbUrl_).c_str());
  if (!igbUrl_.empty()) WebPlatform::OpenUrl(igbUrl_);
  igbUrl_.clear();
}

void InGameBrowserNative::ShowTermsOfUse() {
  GetLink("TERMS");
  OpenInWindow();
}

void InGameBrowserNative::ShowCookiesPolicy() {
  GetLink("COOKIE");
  OpenInWindow();
}

void InGameBrowserNative::ShowPrivacyPolicy() {
  GetLink("PRIVACY");
  OpenInWindow();
}

void InGameBrowserNative::ShowEULA() {
  GetLink("EULA");
  OpenInWindow();
}

// The account-deletion page is the category "DLT_ACCOUNT". The caller's extra text joins the query
// before encryption, so it travels inside "data=".
void InGameBrowserNative::ShowContactForm(const std::string& additionalParams) {
  GetLink("DLT_ACCOUNT", additionalParams);
  OpenInWindow();
}

// With directLink the built address is not opened but queried, and igbUrl_ is left in place for
// StartDirectLink to read. Otherwise the redirect page itself opens outside the game and the link
// is cleared.
void InGameBrowserNative::LaunchBrowserGameUpdate(bool directLink) {
  GetLink("UPDATE", GameParams(directLink));
  if (directLink) {
    StartDirectLink(nullptr);
    return;
  }
  if (!igbUrl_.empty()) WebPlatform::OpenUrl(igbUrl_);
  igbUrl_.clear();
}

void InGameBrowserNative::LaunchBrowserGameReview(bool directLink) {
  GetLink("GAME_REVIEW", GameParams(directLink));
  if (directLink) {
    StartDirectLink(nullptr);
    return;
  }
  if (!igbUrl_.empty()) WebPlatform::OpenUrl(igbUrl_);
  igbUrl_.clear();
}

// Without directLink the page opens in the browser window over the game, unlike the update and
// review pages, which go to the user's browser.
void InGameBrowserNative::ShowFacebookShare(bool directLink) {
  GetFacebookLink("share", GameParams(directLink));
  if (directLink) {
    StartDirectLink(nullptr);
  } else {
    OpenInWindow();
  }
}

void InGameBrowserNative::ShowFacebookPage(bool directLink) {
  GetFacebookLink("page", GameParams(directLink));
  if (directLink) {
    StartDirectLink(nullptr);
  } else {
    OpenInWindow();
  }
}

// Without directLink the callback runs before this method returns and gets the redirect address
// itself, or an empty text without a base. The pointer refers to igbUrl_, which the next link
// overwrites, so the callback must copy what it wants to keep.
void InGameBrowserNative::GetFacebookShareLink(bool directLink, DirectLinkCallback callback) {
  if (!callback) return;
  GetFacebookLink("share", GameParams(directLink));
  if (directLink) {
    StartDirectLink(std::move(callback));
  } else {
    callback(igbUrl_.c_str());
  }
}

// Asks the redirect server for the final address and passes it to the callback, or opens it when
// there is none. One query runs at a time, since the callback and the connection handle are single
// members; a call during a pending query only logs.
void InGameBrowserNative::StartDirectLink(DirectLinkCallback callback) {
  if (InsideDirectLinkQuery()) {
    KIV_LOG(kiv::kLogInfo, "Already querying the server for the direct link");
    return;
  }
  if (igbUrl_.empty()) {
    // No base address: there is no server to ask.
    if (callback) callback("");
    return;
  }
  facebookShareLinkCallback_ = std::move(callback);
  insideDirectLinkQuery_.store(true, std::memory_order_release);
  PromotionHttp::Request request;
  request.url = igbUrl_;
  request.timeoutSeconds = kPageTimeoutSeconds;
  request.maxAnswerBytes = kiv::PlatformConfig::Instance().webAddressMaxBytes;
  std::weak_ptr<bool> alive = alive_;
  directLinkConnection_ = PromotionHttp::Instance().Send(request, [this, alive](const PromotionHttp::Answer& answer) {
    // An answer that arrives after the object is destroyed finds the weak pointer expired and
    // returns before it touches a member.
    if (alive.expired()) return;
    directLinkConnection_ = 0;
    // The callback is moved to a local and the busy flag cleared before it is called, so it may
    // start the next query itself. The member is then set to null explicitly, because a moved-from
    // std::function is left in an unspecified state.
    DirectLinkCallback done = std::move(facebookShareLinkCallback_);
    facebookShareLinkCallback_ = nullptr;
    insideDirectLinkQuery_.store(false, std::memory_order_release);
    if (!answer.ok) {
      KIV_LOG(kiv::kLogWarning, "connection did failed with error: status %lld", static_cast<long long>(answer.status));
      // A failed query reaches the callback as an empty text, the same as a missing base address.
      // Without a callback the failure is only logged.
      if (done) done("");
      return;
    }
    const std::string link = TrimmedAnswer(answer.body);
    KIV_LOG(kiv::kLogInfo, "directLink = %s", MaskedQuery(link).c_str());
    if (done) {
      // Only an address that could open outside is a link; anything else reaches the caller as none.
      done(IsOpenableOutside(link) ? link.c_str() : "");
    } else {
      WebPlatform::OpenUrl(link);
    }
  });
}
