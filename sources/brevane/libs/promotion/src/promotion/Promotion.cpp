#include <cstdint>
#include <string>
#include <utility>

#include "core/Log.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "promotion/SendInfo.h"
#include "promotion/SendInfoBridge.h"
#include "promotion/XplBridge.h"
#include "text/LocalizationManager.h"
#include "thread/MainThreadQueue.h"

namespace {
InGameBrowser* g_browser = nullptr;

kiv::String& PortalLanguageSlot() {
  static kiv::String language;
  return language;
}

void*& ParentViewSlot() {
  static void* view = nullptr;
  return view;
}

SendInfoBridge::Sender& SenderSlot() {
  static SendInfoBridge::Sender sender;
  return sender;
}
}  // namespace

kiv::String XplBridge::GetLanguageCode() {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  if (!texts) return kiv::String();
  std::string code(texts->CurrentLocale().Normalized().GameLanguageCode().View());
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (code == "LA") code = "SP";
  return kiv::String(code);
}

XplBridge& XplBridge::GetInstance() {
  static XplBridge bridge;
  return bridge;
}

void XplBridge::SetLanguage() {
  PortalLanguageSlot() = GetLanguageCode();
  GetInstance().SetLanguageNative(std::string(PortalLanguageSlot().View()).c_str());
}

const kiv::String& XplBridge::PortalLanguage() { return PortalLanguageSlot(); }

void XplBridge::Show() {
  SetLanguage();
  const InGameBrowser* browser = InGameBrowser::Instance();
  const InGameBrowserNative* native = browser ? browser->Native() : nullptr;
  GetInstance().ShowOnView(-1, native ? native->GameVersion().c_str() : "");
}

void XplBridge::SetParentView(void* view) { ParentViewSlot() = view; }

void XplBridge::ShowOnView(int languageIndex, const char* version) {
  FreemiumXPL::SharedFreemiumXPL().ShowOnView(ParentViewSlot(), languageIndex, version ? version : "");
}

void XplBridge::SetLanguageNative(const char* code) { FreemiumXPL::SharedFreemiumXPL().SetLanguage(code ? code : ""); }

InGameBrowser::InGameBrowser() : candidate_(&InGameBrowserNative::SharedInGameBrowserNative()) { g_browser = this; }

InGameBrowser::InGameBrowser(InGameBrowserNative& native) : candidate_(&native) { g_browser = this; }

InGameBrowser::~InGameBrowser() {
  *alive_ = false;
  if (g_browser == this) g_browser = nullptr;
  if (!native_) return;
  // The callbacks belong to the browser's owner, which is going too.
  if (callbacksGiven_) {
    native_->SetIGBStartCallback(nullptr);
    native_->SetIGBExitCallback(nullptr);
  }
  native_->QuitIGB();
}

InGameBrowser* InGameBrowser::Instance() { return g_browser; }

void InGameBrowser::Init(const InitParams& params) {
  if (native_) return;
  const struct {
    const std::string& value;
    const char* name;
  } required[] = {{params.gameCode, "initParams.gameCode"},
                  {params.gameVersion, "initParams.gameVersion"},
                  {params.gameLanguage, "initParams.gameLanguage"},
                  {params.clientID, "initParams.clientID"},
                  {params.baseURL, "initParams.baseURL"}};
  for (const auto& field : required) {
    if (field.value.empty()) {
      KIV_LOG(kiv::kLogWarning, "InGameBrowser::Init will be ignored - %s is empty.", field.name);
      return;
    }
  }
  if (!params.parentView) {
    KIV_LOG(kiv::kLogWarning, "InGameBrowser::Init will be ignored - initParams.parentView is NULL.");
    return;
  }
  native_ = candidate_;
  native_->SetGameCode(params.gameCode);
  native_->SetGameVersion(params.gameVersion);
  native_->SetGameLanguage(params.gameLanguage);
  native_->SetClientID(params.clientID);
  native_->SetBaseURL(params.baseURL);
  native_->SetAnonymousAccount(params.anonymousAccount);
  native_->SetUserAge(params.userAge < 0 ? 0u : static_cast<std::uint32_t>(params.userAge));
  native_->SetParentView(params.parentView);
  native_->SetApiKey(params.apiKey);
  native_->SetDomainName(params.domainName);
  native_->SetAppID(params.appID);
}

void InGameBrowser::Queue(const char* operation, Message message) {
  if (!native_) {
    KIV_LOG(kiv::kLogWarning, "InGameBrowser::%s will be ignored. The library must be initialized.", operation);
    return;
  }
  // A later drain, even on the main thread: the caller never runs into the page's opening.
  kiv::MainThreadQueue::Instance().PostAfter(0, [native = native_, browser = std::weak_ptr<bool>(alive_),
                                                 side = native_->AliveToken(), message = std::move(message)] {
    if (!browser.expired() && !side.expired()) message(*native);
  });
}

void InGameBrowser::ShowContactForm(const std::string& additionalParams) {
  if (!native_) {
    Queue("ShowContactForm", nullptr);
    return;
  }
  const std::string text = additionalParams + "&extra_4=" + native_->AnonymousAccount();
  Queue("ShowContactForm", [text](InGameBrowserNative& native) { native.ShowContactForm(text); });
}

void InGameBrowser::ShowCookiesPolicy() {
  Queue("ShowCookiesPolicy", [](InGameBrowserNative& native) { native.ShowCookiesPolicy(); });
}

void InGameBrowser::ShowCustomerCare() {
  Queue("ShowCustomerCare", [](InGameBrowserNative& native) { native.ShowCustomerCare(); });
}

void InGameBrowser::ShowTermsOfUse() {
  Queue("ShowTermsOfUse", [](InGameBrowserNative& native) { native.ShowTermsOfUse(); });
}

void InGameBrowser::ShowPrivacyPolicy() {
  Queue("ShowPrivacyPolicy", [](InGameBrowserNative& native) { native.ShowPrivacyPolicy(); });
}

void InGameBrowser::ShowEULA() {
  Queue("ShowEULA", [](InGameBrowserNative& native) { native.ShowEULA(); });
}

void InGameBrowser::LaunchBrowserGameUpdate(bool directLink) {
  Queue("LaunchBrowserGameUpdate",
        [directLink](InGameBrowserNative& native) { native.LaunchBrowserGameUpdate(directLink); });
}

void InGameBrowser::LaunchBrowserGameReview(bool directLink) {
  Queue("LaunchBrowserGameReview",
        [directLink](InGameBrowserNative& native) { native.LaunchBrowserGameReview(directLink); });
}

void InGameBrowser::SetGameLanguage(const std::string& code) {
  if (native_ && code.empty()) {
    KIV_LOG(kiv::kLogWarning, "InGameBrowser::SetGameLanguage will be ignored - gameLanguage is empty.");
    return;
  }
  Queue("SetGameLanguage", [code](InGameBrowserNative& native) { native.SetGameLanguage(code); });
}

void InGameBrowser::SetBaseURL(const std::string& url) {
  if (native_ && url.empty()) {
    KIV_LOG(kiv::kLogWarning, "InGameBrowser::SetBaseURL will be ignored - baseURL is empty.");
    return;
  }
  Queue("SetBaseURL", [url](InGameBrowserNative& native) { native.SetBaseURL(url); });
}

void InGameBrowser::SetStartCallback(Callback callback) {
  if (native_) callbacksGiven_ = true;
  Queue("SetStartCallback",
        [callback = std::move(callback)](InGameBrowserNative& native) { native.SetIGBStartCallback(callback); });
}

void InGameBrowser::SetExitCallback(Callback callback) {
  if (native_) callbacksGiven_ = true;
  Queue("SetExitCallback",
        [callback = std::move(callback)](InGameBrowserNative& native) { native.SetIGBExitCallback(callback); });
}

void SendInfoBridge::SendGameInfo(const kiv::String& language, const std::string& version, const std::string& gameCode,
                                  bool resumed, std::int32_t gameNumber, const std::string& baseUrl) {
  const GameInfoReport report{std::string(language.View()), version, gameCode, resumed, gameNumber, baseUrl};
  KIV_LOG(kiv::kLogInfo, "[SendInfo] game %s %s (%d) language %s resumed %d", report.gameCode.c_str(),
          report.version.c_str(), static_cast<int>(report.gameNumber), report.language.c_str(), resumed ? 1 : 0);
  if (SenderSlot()) {
    SenderSlot()(report);
    return;
  }
  SendInfo::Start(report.language, version, gameCode, resumed, gameNumber, baseUrl);
}

void SendInfoBridge::SetSender(Sender sender) { SenderSlot() = std::move(sender); }
