/*
 * Fills query templates with player, device and game values, encrypts the result and either loads
 * it as a page in a web view or sends it as a redirect request. ShowOnView builds the address,
 * creates the view and registers the object as its delegate, so DecidePolicy then judges the
 * page's navigations. A generation counter acts as the page-load timer: arming or stopping it
 * outdates earlier timer callbacks, and one that is still current raises an alert and closes the
 * portal. QuitXPLFreemium undoes the opening and clears the game codes and version. Redirect
 * requests need no open portal and share only the placeholder filling, the query tail and the
 * alert texts.
 */
#include "promotion/FreemiumXPL.h"

#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformDeviceInfo.h"
#include "platform/VendorIdentifier.h"
#include "promotion/PromotionHttp.h"
#include "promotion/PromotionQuery.h"
#include "thread/MainThreadQueue.h"
#include "webview/NavigationPolicy.h"
#include "webview/TopLayer.h"

namespace {

constexpr std::uint16_t kPortalDepth = 200;
constexpr int kRedirectTypeCount = 7;

// The upper-case words are placeholders that Replaced fills in. The search is case-sensitive, so
// in "from=FROM" the key stays and only the value changes.
const char* const kPageTemplate =
    "from=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&width=DVC_PIXEL_WIDTH&"
    "height=DVC_PIXEL_HEIGHT&idfa=D_IDFA&idfv=D_IDFV&xpl_rev=1.0.0";

// Indexed by the redirect type, so the order is part of OpenRedirectLink's contract. Types 0 to 3
// put the promoted game's code in "game=", while types 4 to 6 put the running game's own code
// there.
const char* const kRedirectTemplates[kRedirectTypeCount] = {
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "ctg=UPDATE&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "ctg=PUSH&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "ctg=PUSH_R&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "t=facebook&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "t=twitter&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE&"
    "t=review&ctg=GAME_REVIEW&idfa=D_IDFA&idfv=D_IDFV",
};

// Time-out messages by language index (both spellings of a language share a text).
const char* const kTimeoutMessages[kPromotionLanguageCount] = {
    "Request timed out. Please check your connection or try again later.",
    "Délai de la demande expiré. Veuillez vérifier votre connexion ou réessayer plus tard.",
    "Zeitlimit für Anfrage überschritten. Überprüfe bitte deine Verbindung oder versuche es später erneut.",
    "Richiesta scaduta. Verifica la connessione a internet e riprova.",
    "El tiempo de petición ha expirado. Por favor, comprueba tu conexión o inténtalo de nuevo más tarde.",
    "タイムアウトしました 再度お試しください",
    "요청 시간이 만료되었습니다. 연결을 확인하거나 나중에 다시 시도하세요.",
    "请求超时。请检查您的网络连接或稍后重试。",
    "O tempo da solicitação esgotou-se. Favor verificar sua conexão ou tentar novamente mais tarde.",
    "Прерывание запроса. Пожалуйста, проверьте соединение или попробуйте еще раз.",
    "Talebin süresi doldu. Lütfen bağlantını kontrol edip tekrar dene.",
    "انتهى وقت الطلب. يرجى فحص الاتصال والمحاولة مرة أخرى لاحقًا.",
    "การร้องขอ|หมดเวลา |โปรด|ตรวจสอบ|การเชื่อมต่อ|ของคุณ |หรือลองใหม่|อีกครั้ง|ใน|ภายหลัง",
    "Koneksi terputus. Silakan periksa koneksi Internet atau coba beberapa saat lagi.",
    "Yêu cầu hết thời hạn. Xin kiểm tra kết nối của bạn hoặc thử lại sau.",
    "要求逾時。請檢查你的連線或稍後再試。",
    "Upłynął czas realizacji żądania. Sprawdź połączenie lub spróbuj ponownie później.",
    "El tiempo de petición ha expirado. Por favor, comprueba tu conexión o inténtalo de nuevo más tarde.",
    "タイムアウトしました 再度お試しください",
    "요청 시간이 만료되었습니다. 연결을 확인하거나 나중에 다시 시도하세요.",
    "请求超时。请检查您的网络连接或稍后重试。",
    "O tempo da solicitação esgotou-se. Favor verificar sua conexão ou tentar novamente mais tarde.",
    "请求超时。请检查您的网络连接或稍后重试。",
    "要求逾時。請檢查你的連線或稍後再試。",
};

// The search resumes after the inserted value, not at its start. Otherwise a value that contains
// its own placeholder would be replaced again without end.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// Turns an index outside the language tables into 0, the English entry, so -1 gives 0 and table
// lookups stay in bounds.
int ValidIndex(int index) { return index >= 0 && index < kPromotionLanguageCount ? index : 0; }

}  // namespace

FreemiumXPL& FreemiumXPL::SharedFreemiumXPL() {
  static FreemiumXPL portal;
  return portal;
}

FreemiumXPL::FreemiumXPL() {
  PlatformDeviceInfo device;
  SetScreenSize(device.GetScreenWidth(), device.GetScreenHeight());
}

FreemiumXPL::~FreemiumXPL() { *alive_ = false; }

// Stores the short side as the width and the long side as the height whatever the orientation:
// 2048 by 1536 is kept as 1536 and 2048.
void FreemiumXPL::SetScreenSize(double width, double height) {
  screenWidth_ = width < height ? width : height;
  screenHeight_ = width < height ? height : width;
}

std::string FreemiumXPL::TimeoutMessage(int languageIndex) { return kTimeoutMessages[ValidIndex(languageIndex)]; }

// Cases 4 and 17 are the two Spanish entries of kTimeoutMessages, 11 is the Arabic one and 12 the
// Thai one. The case numbers must follow any reordering of that table.
std::string FreemiumXPL::TimeoutButton(int languageIndex) {
  switch (ValidIndex(languageIndex)) {
    case 4:
    case 17:
      return "Acep.";
    case 11:
      return "موافق";
    case 12:
      return "ตกลง";
    default:
      return "OK";
  }
}

bool FreemiumXPL::IsTablet() const { return kiv::PlatformConfig::Instance().deviceIdiom == 1; }

void FreemiumXPL::SetLanguage(const std::string& code) {
  const int index = PromotionLanguageIndex(code);
  if (index >= 0) languageIndex_ = index;
}

// Takes the text by value and edits that copy. The version and language come in as arguments
// because a redirect query may use others than the portal's stored ones.
std::string FreemiumXPL::Replaced(std::string text, const std::string& version, int languageIndex) const {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  PlatformDeviceInfo device;
  std::string vendor = PlatformIdentity::GetIdentifierForVendor();
  if (vendor.empty()) vendor = kZeroUuid;
  ReplaceAll(text, "VERSION", version);
  ReplaceAll(text, "FROM", IsTablet() ? GetGameCodeIpad() : GetGameCodeIphone());
  ReplaceAll(text, "GAMETOBUY", IsTablet() ? GetPromotedGameCodeIpad() : GetPromotedGameCodeIphone());
  // The cast drops the fraction, so 414.5 is sent as "414". std::to_string on the double itself
  // would give "414.500000".
  ReplaceAll(text, "DVC_PIXEL_WIDTH", std::to_string(static_cast<long long>(screenWidth_)));
  ReplaceAll(text, "DVC_PIXEL_HEIGHT", std::to_string(static_cast<long long>(screenHeight_)));
  ReplaceAll(text, "LANG", kPromotionLanguages[ValidIndex(languageIndex)]);
  // A country that is not exactly two characters long is sent as "XX".
  ReplaceAll(text, "COUNTRY", config.localeCountry.size() == 2 ? config.localeCountry : std::string("XX"));
  ReplaceAll(text, "DEVICE", device.GetModel());
  ReplaceAll(text, "FIRMWARE", device.GetOsVersion());
  ReplaceAll(text, "UDIDPHONE", kPromotionDeviceId);
  // The advertising identifier is never known on this platform.
  ReplaceAll(text, "D_IDFA", kZeroUuid);
  ReplaceAll(text, "D_IDFV", vendor);
  return text;
}

// Callers append this after Replaced has run, so it is not searched for placeholders. Gender 0
// sends an empty "&gender=", 1 and 2 send a word, and other values leave the parameter out. The
// opt-out is the inverse of the tracking setting: tracking enabled gives "0".
std::string FreemiumXPL::QueryTail() const {
  std::string tail =
      std::string("&idfa_optout=") + (kiv::PlatformConfig::Instance().advertisingTrackingEnabled ? "0" : "1");
  if (gender_ == 0) tail += "&gender=";
  if (gender_ == 1) tail += "&gender=male";
  if (gender_ == 2) tail += "&gender=female";
  tail += "&age=" + std::to_string(userAge_);
  return tail;
}

void FreemiumXPL::GetFreemiumXPLLink() {
  const std::string query = Replaced(kPageTemplate, gameVersion_, languageIndex_) + QueryTail();
  const std::string base = PromotionBaseUrl();
  // Without a base address the link becomes empty, which ShowOnView takes as the sign not to open
  // anything.
  xplUrl_ = base.empty()
                ? std::string()
                : base + "redir/freemium/ifreemium.php?data=" + EncryptPromotionQuery(query) + "&enc=2&xpl_rev=1.0.0";
  KIV_LOG(kiv::kLogInfo, "[FreemiumXPL] page link of %zu bytes", xplUrl_.size());
}

void FreemiumXPL::ShowOnView(void* view, int languageIndex, const std::string& gameVersion) {
  if (isInFreemiumXPL_) return;
  gameVersion_ = gameVersion;
  // Only -1 keeps the stored language. Another value outside the table selects index 0.
  if (languageIndex != -1) languageIndex_ = ValidIndex(languageIndex);
  GetFreemiumXPLLink();
  if (xplUrl_.empty()) return;
  webView_ = CWebView::Create(view);
  if (!webView_) return;
  // Set before the state callback runs, so a callback that calls ShowOnView again returns at once.
  isInFreemiumXPL_ = true;
  if (stateCallback_) stateCallback_(1);
  TopLayer::Present(webView_->GetNativeWebView(), kPortalDepth);
  webView_->GetNativeWebView().SetBackgroundColor({0, 0, 0, 0.5f});
  if (automationCallback_) automationCallback_("XPL Launch", xplUrl_.c_str());
  // The delegate is attached before the load starts, so the first navigation can already be judged
  // by DecidePolicy and timed.
  webView_->SetCustomDelegate(this);
  webView_->LoadRequest(xplUrl_);
  // The long side is passed ahead of the short one: a stored 1080 and 1920 give {0, 0, 1920,
  // 1080}.
  webView_->SetFrame({0, 0, static_cast<int>(screenHeight_), static_cast<int>(screenWidth_)});
}

// Harmless when the portal is closed. The game codes are cleared too, so their getters return the
// built-in codes until the game sets them again, which it has to do before the next opening if it
// needs its own.
void FreemiumXPL::QuitXPLFreemium() {
  if (!isInFreemiumXPL_) return;
  xplUrl_.clear();
  gameVersion_.clear();
  gameCodeIphone_.clear();
  gameCodeIpad_.clear();
  promotedGameCodeIphone_.clear();
  promotedGameCodeIpad_.clear();
  if (webView_) {
    webView_->StopLoading();
    webView_->StopNotifications();
    // The view may be reporting into this call: it goes at the next drain, not inside its own report.
    std::shared_ptr<CWebView> closing(std::move(webView_));
    // The empty lambda exists only to own the view until the queue releases it. The ownership
    // moves to a shared_ptr because a std::function needs a copyable callable, which a captured
    // unique_ptr would not allow.
    kiv::MainThreadQueue::Instance().PostAfter(0, [closing] {});
  }
  TimerStop();
  // Cleared before the callback, so the game sees the portal as closed and may open it again from
  // inside the callback.
  isInFreemiumXPL_ = false;
  if (stateCallback_) stateCallback_(0);
}

// Each call outdates the previous timer. If the counter goes from 4 to 5, this callback holds 5; a
// later TimerStop or ArmTimer makes it 6, and the callback then finds a mismatch and does nothing.
// Queued callbacks are not removed, only ignored.
void FreemiumXPL::ArmTimer() {
  const std::uint64_t generation = ++timerGeneration_;
  std::weak_ptr<bool> alive = alive_;
  kiv::MainThreadQueue::Instance().PostAfter(
      static_cast<std::int64_t>(kiv::PlatformConfig::Instance().promotionPageTimeoutMs) * 1000,
      [this, alive, generation] {
        // The weak pointer expires when the portal object is destroyed, so it must be tested
        // before the member counter is read.
        if (!alive.expired() && timerGeneration_ == generation) XplTimerTimeout();
      });
}

void FreemiumXPL::XplTimerTimeout() {
  WebPlatform::PresentAlert("", TimeoutMessage(languageIndex_), TimeoutButton(languageIndex_));
  QuitXPLFreemium();
}

// The order of the tests matters: invalid links go first, then user taps, then store addresses,
// then the scheme. The timer is armed at the start, so each branch that ends the load without a
// replacement has to stop it, or the time-out alert would appear later over a page that is no
// longer loading.
NavigationDecision FreemiumXPL::DecidePolicy(const NavigationAction& action) {
  const std::string& url = action.url;
  KIV_LOG(kiv::kLogInfo, "should start loading with:%zu bytes", url.size());
  ArmTimer();
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const ClassifiedLink link = ClassifyLink(url, config.webAddressMaxBytes);
  if (link.scheme == LinkScheme::kInvalid) {
    TimerStop();
    return NavigationDecision::kCancel;
  }
  // A tapped link is cancelled and loaded as a fresh request in the same view. The timer stays
  // armed to cover that load.
  if (action.userActivated) {
    if (webView_) webView_->LoadRequest(url);
    return NavigationDecision::kCancel;
  }
  for (const std::string& prefix : config.promotionStorePrefixes) {
    // An empty prefix is skipped because comparing zero characters matches every address, which
    // would send all pages out of the portal.
    if (!prefix.empty() && url.compare(0, prefix.size(), prefix) == 0) {
      TimerStop();
      WebPlatform::OpenUrl(url);
      return NavigationDecision::kCancel;
    }
  }
  switch (link.scheme) {
    case LinkScheme::kPlay:
      TimerStop();
      WebPlatform::OpenUrl(std::string(link.rest));
      return NavigationDecision::kCancel;
    case LinkScheme::kExit:
      TimerStop();
      QuitXPLFreemium();
      return NavigationDecision::kAllow;
    case LinkScheme::kWeb:
    case LinkScheme::kAboutBlank:
      return NavigationDecision::kAllow;
    default:
      // The portal's pages load only over the web; other schemes (files, scripts) are refused.
      TimerStop();
      return NavigationDecision::kCancel;
  }
}

void FreemiumXPL::DidFinishNavigation() { TimerStop(); }

// Does not stop the timer, so after a failed load the pending time-out still shows the alert and
// closes the portal.
void FreemiumXPL::DidFailNavigation(const std::string& error, bool /*provisional*/) {
  KIV_LOG(kiv::kLogWarning, "Error:%s", error.c_str());
}

// The language index given here applies to the query alone and is not stored. A failure alert uses
// the portal's own language as it stands when the answer arrives.
void FreemiumXPL::OpenRedirectLink(int type, int languageIndex, const std::string& gameVersion,
                                   const std::string& ctgSource) {
  if (type < 0 || type >= kRedirectTypeCount) {
    KIV_LOG(kiv::kLogWarning, "UNKNOWN redirect type!!!");
    return;
  }
  std::string query = Replaced(kRedirectTemplates[type], gameVersion, languageIndex);
  // Only the two push types carry a source. It is added after the placeholders are filled, so its
  // text goes into the query unchanged.
  if ((type == 2 || type == 3) && !ctgSource.empty()) query += "&ctg_source=" + ctgSource;
  query += QueryTail();
  const std::string base = PromotionBaseUrl();
  if (base.empty()) return;
  PromotionHttp::Request request;
  request.url = base + "redir/?data=" + EncryptPromotionQuery(query) + "&enc=2&pp=1";
  // Rounds up to whole seconds: 1500 ms becomes 2 and 2000 ms stays 2. Plain division would turn a
  // limit below one second into 0.
  request.timeoutSeconds = (kiv::PlatformConfig::Instance().promotionPageTimeoutMs + 999) / 1000;
  request.maxAnswerBytes = kiv::PlatformConfig::Instance().webAddressMaxBytes;
  KIV_LOG(kiv::kLogInfo, "[FreemiumXPL] redirect query of type %d", type);
  std::weak_ptr<bool> alive = alive_;
  PromotionHttp::Instance().Send(request, [this, alive, address = request.url](const PromotionHttp::Answer& answer) {
    // The answer can arrive after the portal object is gone, so no member may be touched before
    // this test.
    if (alive.expired()) return;
    if (!answer.ok) {
      WebPlatform::PresentAlert("", TimeoutMessage(languageIndex_), TimeoutButton(languageIndex_));
      KIV_LOG(kiv::kLogWarning, "Connection failed! Error - status %lld", static_cast<long long>(answer.status));
      return;
    }
    WebPlatform::OpenUrl(TrimmedAnswer(answer.body));
  });
}
