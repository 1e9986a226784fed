// The in-game browser's window: opening (a plain load or a posted form), the toolbar, the layout,
// the navigation policy with its link schemes and reward reports, the page-load time-out, modal
// use and closing.
#include <string_view>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/InGameBrowserNative.h"
#include "promotion/InGameBrowserTexts.h"
#include "promotion/PromotionHttp.h"
#include "thread/MainThreadQueue.h"
#include "webview/NavigationPolicy.h"
#include "webview/TopLayer.h"

namespace {

constexpr int kPolishIndex = 16;
constexpr char kPolishTimeoutMessage[] =
    "Nie udało się połączyć z serwerem. Nie znaleziono sieci. Spróbuj ponownie później.";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

InGameBrowserNative::Layout InGameBrowserNative::ComputeLayout(double screenWidth, double screenHeight, bool landscape,
                                                               bool tablet) {
  const int vertical = static_cast<int>(landscape ? screenWidth : screenHeight);
  const int horizontal = static_cast<int>(landscape ? screenHeight : screenWidth);
  const bool tallBars = tablet && landscape;
  Layout layout;
  layout.webView = {0, tablet ? 44 : 32, horizontal, vertical - (tallBars ? 88 : 76)};
  layout.navigationBar = {0, 0, horizontal, tallBars ? 44 : 32};
  layout.toolbar = {0, vertical - 44, horizontal, 44};
  layout.container = {0, 0, static_cast<int>(landscape ? screenHeight : screenWidth),
                      static_cast<int>(landscape ? screenWidth : screenHeight)};
  return layout;
}

void InGameBrowserNative::OpenCustomLink(const std::string& url, const std::string* postString, bool urlDecodeLink,
                                         void* parentViewOverride) {
  if (isInIGBrowser_) return;
  std::unique_ptr<WebView> view = WebPlatform::CreateView(parentViewOverride ? parentViewOverride : parentView_);
  if (!view) {
    // Headless, or no host view: nothing opens, so the game's music is not paused either.
    KIV_LOG(kiv::kLogInfo, "[InGameBrowser] no window here: the page does not open");
    return;
  }
  if (startCallback_) startCallback_();
  igbWebView_ = std::move(view);
  igbWebView_->SetDelegate(this);
  isInIGBrowser_ = true;
  TopLayer::Present(*igbWebView_, kWindowDepth);
  igbWebView_->SetBackgroundColor({1, 1, 1, 1});
  const std::string address = urlDecodeLink ? PercentEscaped(url) : url;
  KIV_LOG(kiv::kLogInfo, "url = %s", MaskedQuery(address).c_str());
  if (!postString) {
    igbWebView_->LoadUrl(address);
  } else {
    KIV_LOG(kiv::kLogInfo, "WebView: IGB - customLinkString:%s", MaskedQuery(url).c_str());
    KIV_LOG(kiv::kLogInfo, "WebView: IGB - postString:%s", MaskedQuery(*postString).c_str());
    igbWebView_->LoadHtmlString(BuildAutoSubmitPage(url, *postString), address);
  }
  igbWebView_->ShowToolbar(true);
  toolbarLoading_ = false;
  igbWebView_->SetToolbarState({});
  ArmTimer();
  OrientationChanged();
}

void InGameBrowserNative::ShowModalWebView(const std::string& url, const std::string& exitURL,
                                           ModalCompletion completion, WebView* parentWebView,
                                           const std::string& script) {
  modalWebViewExitURL_ = exitURL;
  modalWebViewCompletionHandler_ = std::move(completion);
  modalWebViewParent_ = parentWebView;
  onModalWebviewLoad_ = script;
  // The waiting page's window hosts the modal one where the platform can tell it; here the game's
  // view does.
  OpenCustomLink(url, nullptr, false);
  // A page that cannot open still answers the page that waits.
  if (!isInIGBrowser_) ModalWebViewFinish("modalwebviewerror:LoadPageFailed");
}

bool InGameBrowserNative::ModalWebViewFinish(const std::string& result) {
  if (modalWebViewExitURL_.empty()) return false;
  ModalCompletion completion = std::move(modalWebViewCompletionHandler_);
  modalWebViewExitURL_.clear();
  modalWebViewCompletionHandler_ = nullptr;
  modalWebViewParent_ = nullptr;
  onModalWebviewLoad_.clear();
  if (completion) completion(result);
  return true;
}

void InGameBrowserNative::QuitIGB() {
  if (!isInIGBrowser_) return;
  ModalWebViewFinish("modalwebviewerror:UserCancel");
  if (newsWereDisplayed_) RefreshUnreadNewsNumberInternal();
  if (InsideDirectLinkQuery()) {
    PromotionHttp::Instance().Cancel(directLinkConnection_);
    directLinkConnection_ = 0;
    facebookShareLinkCallback_ = nullptr;
    insideDirectLinkQuery_.store(false, std::memory_order_release);
  }
  newsWereDisplayed_ = false;
  igbUrl_.clear();
  if (igbWebView_) {
    igbWebView_->StopLoading();
    igbWebView_->SetDelegate(nullptr);
    TopLayer::Dismiss(*igbWebView_);
    // The view may be reporting into this call: it goes at the next drain, not inside its report.
    std::shared_ptr<WebView> closing(std::move(igbWebView_));
    kiv::MainThreadQueue::Instance().PostAfter(0, [closing] {});
  }
  TimerStop();
  isInIGBrowser_ = false;
  const std::string content = std::move(lastRewardContent_);
  lastRewardContent_.clear();
  ProcessReward(content);
  // The desktop has no status bar to hide again.
  if (exitCallback_) exitCallback_();
}

void InGameBrowserNative::ProcessReward(const std::string& content) {
  if (!rewardCallback_) return;
  const RewardOutcome outcome = ParseRewardContent(content);
  if (outcome.call) rewardCallback_(outcome.id, outcome.delivered);
}

void InGameBrowserNative::Reload() {
  if (igbWebView_) igbWebView_->Reload();
}

void InGameBrowserNative::GoBack() {
  if (igbWebView_ && igbWebView_->CanGoBack()) igbWebView_->GoBack();
  CheckNavigationStatus();
}

void InGameBrowserNative::GoForward() {
  if (igbWebView_ && igbWebView_->CanGoForward()) igbWebView_->GoForward();
  CheckNavigationStatus();
}

void InGameBrowserNative::CheckNavigationStatus() {
  if (!igbWebView_) return;
  igbWebView_->SetToolbarState({igbWebView_->CanGoBack(), igbWebView_->CanGoForward(), toolbarLoading_});
}

void InGameBrowserNative::SetToolbarLoading(bool loading) {
  toolbarLoading_ = loading;
  CheckNavigationStatus();
}

void InGameBrowserNative::OrientationChanged() {
  if (!isInIGBrowser_ || !igbWebView_) return;
  // A desktop window lies landscape.
  layout_ = ComputeLayout(screenWidth_, screenHeight_, true, kiv::PlatformConfig::Instance().deviceIdiom == 1);
  igbWebView_->SetFrame(layout_.webView);
}

void InGameBrowserNative::ArmTimer() {
  const std::uint64_t generation = ++timerGeneration_;
  std::weak_ptr<bool> alive = alive_;
  kiv::MainThreadQueue::Instance().PostAfter(std::int64_t{kPageTimeoutSeconds} * 1000000, [this, alive, generation] {
    if (!alive.expired() && timerGeneration_ == generation && isInIGBrowser_) XplTimerTimeout();
  });
}

void InGameBrowserNative::XplTimerTimeout() {
  const std::string message =
      languageIndex_ == kPolishIndex ? kPolishTimeoutMessage : FreemiumXPL::TimeoutMessage(languageIndex_);
  WebPlatform::PresentAlert("", message, FreemiumXPL::TimeoutButton(languageIndex_));
  TimerStop();
  ModalWebViewFinish("modalwebviewerror:Timeout");
  QuitIGB();
}

NavigationDecision InGameBrowserNative::DecidePolicy(const NavigationAction& action) {
  const std::string& url = action.url;
  KIV_LOG(kiv::kLogInfo, "should start loading with:%s", MaskedQuery(url).c_str());
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const ClassifiedLink link = ClassifyLink(url, config.webAddressMaxBytes);
  if (link.scheme == LinkScheme::kInvalid) return NavigationDecision::kCancel;
  if (!modalWebViewExitURL_.empty() && StartsWith(url, modalWebViewExitURL_)) {
    ModalWebViewFinish(ModalResultText(std::string_view(url).substr(modalWebViewExitURL_.size())));
    QuitIGB();
    return NavigationDecision::kCancel;
  }
  if (action.userActivated) {
    // A followed web link comes back as a load of its own; other schemes meet the rules below.
    if (link.scheme == LinkScheme::kWeb) {
      if (igbWebView_) igbWebView_->LoadUrl(url);
      TimerStop();
      return NavigationDecision::kCancel;
    }
  }
  if (StartsWith(url, "exit:checkreward:")) {
    lastRewardContent_ = url.substr(17);
    TimerStop();
    QuitIGB();
    return NavigationDecision::kCancel;
  }
  if (StartsWith(url, "checkreward:")) {
    lastRewardContent_ = url.substr(12);
    return NavigationDecision::kCancel;
  }
  for (const std::string& prefix : config.promotionStorePrefixes) {
    if (!prefix.empty() && StartsWith(url, prefix)) {
      TimerStop();
      WebPlatform::OpenUrl(url);
      return NavigationDecision::kCancel;
    }
  }
  if (StartsWith(url, "play:")) {
    TimerStop();
    WebPlatform::OpenUrl(url.substr(5));
    return NavigationDecision::kCancel;
  }
  if (StartsWith(url, "exit:")) {
    TimerStop();
    QuitIGB();
    return NavigationDecision::kCancel;
  }
  if (StartsWith(url, "startchat:")) {
    StartHelpshiftChat();
    TimerStop();
    QuitIGB();
    return NavigationDecision::kCancel;
  }
  if (StartsWith(url, "link:")) {
    WebPlatform::OpenUrl(url.substr(5));
    TimerStop();
    return NavigationDecision::kCancel;
  }
  // Pages load only over the web; files, scripts and unknown schemes are refused.
  if (link.scheme == LinkScheme::kWeb || link.scheme == LinkScheme::kAboutBlank) return NavigationDecision::kAllow;
  return NavigationDecision::kCancel;
}

void InGameBrowserNative::DidStartProvisionalNavigation() { SetToolbarLoading(true); }

void InGameBrowserNative::DidFinishNavigation() {
  // Linking the new page's opener to the waiting page's window is not offered by this platform's
  // views; the waiting page hears of the modal page through its exit address only.
  if (!onModalWebviewLoad_.empty()) {
    std::weak_ptr<bool> alive = alive_;
    kiv::MainThreadQueue::Instance().PostAfter(0, [this, alive, script = onModalWebviewLoad_] {
      if (!alive.expired() && igbWebView_) igbWebView_->EvaluateScript(script, nullptr);
    });
  }
  TimerStop();
  SetToolbarLoading(false);
}

void InGameBrowserNative::DidFailNavigation(const std::string& error, bool /*provisional*/) {
  KIV_LOG(kiv::kLogWarning, "WebView Error:%s", error.c_str());
  toolbarLoading_ = false;
  CheckNavigationStatus();
  if (ModalWebViewFinish("modalwebviewerror:LoadPageFailed")) QuitIGB();
}

void InGameBrowserNative::DidRequestNewWindow(const std::string& url) {
  KIV_LOG(kiv::kLogInfo, "WebView: IGB - create window");
  // The page's new window opens in this one; only web addresses load (others would skip the
  // navigation policy).
  if (igbWebView_ && ClassifyLink(url, kiv::PlatformConfig::Instance().webAddressMaxBytes).scheme == LinkScheme::kWeb)
    igbWebView_->LoadUrl(url);
}

void InGameBrowserNative::DidRequestClose() { KIV_LOG(kiv::kLogInfo, "WebView: IGB - webViewDidClose"); }

void InGameBrowserNative::DidPressToolbarButton(ToolbarButton button) {
  switch (button) {
    case ToolbarButton::kBack:
      GoBack();
      break;
    case ToolbarButton::kForward:
      GoForward();
      break;
    case ToolbarButton::kReload:
      Reload();
      break;
    case ToolbarButton::kClose:
      QuitIGB();
      break;
  }
}
