#pragma once
// InGameBrowserNative: the platform side of the in-game browser. It holds the player's and the
// game's identity for the maker's web pages (customer care, forum, legal texts, contact form,
// store pages, news), builds the encrypted links to them, opens them in a browser window of its own
// above the game (a web view with a close button and a back / forward / reload toolbar, at z 200 in
// the top layer) or in the user's browser, asks the redirect server for direct store links, and
// counts and reports the player's unread news.
//
// The window applies its navigation policy to every address a page goes to: reward reports
// ("checkreward:", "exit:checkreward:"), the game's link schemes ("exit:", "play:", "link:",
// "startchat:"), store pages, and the exit address of a modal use in which another page waits for a
// result. A page that does not load in 30 seconds closes the window with an alert in the browser's
// language.
//
// One object serves the process (SharedInGameBrowserNative); tests make their own. Main thread
// only: the facade (InGameBrowser) queues every call there, and the web view, the HTTP exchanges
// and the time-out report there.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webview/WebView.h"

class InGameBrowserNative : public WebViewDelegate {
 public:
  using Callback = std::function<void()>;
  // The reward id a page reported and whether it was delivered.
  using RewardCallback = std::function<void(const std::string& rewardId, bool delivered)>;
  using UnreadNewsChangedCallback = std::function<void(int unread)>;
  // The direct link of the latest query ("" when the query failed).
  using DirectLinkCallback = std::function<void(const char* link)>;
  // The text after the exit address, or one of the "modalwebviewerror:" results.
  using ModalCompletion = std::function<void(const std::string& result)>;

  // The browser's language codes by index; the game's own codes come first.
  static constexpr int kLanguageCount = 24;
  static const char* const kLanguages[kLanguageCount];
  // Seconds a page may take to load before the window closes.
  static constexpr int kPageTimeoutSeconds = 30;
  static constexpr std::uint16_t kWindowDepth = 200;

  // Where the window's parts go for a screen (points), as a phone or tablet lays them out.
  struct Layout {
    WebViewFrame webView, navigationBar, toolbar, container;
  };
  static Layout ComputeLayout(double screenWidth, double screenHeight, bool landscape, bool tablet);

  // The one object of the process.
  static InGameBrowserNative& SharedInGameBrowserNative();
  InGameBrowserNative();
  ~InGameBrowserNative() override;
  InGameBrowserNative(const InGameBrowserNative&) = delete;
  InGameBrowserNative& operator=(const InGameBrowserNative&) = delete;
  // Held by work queued for this object: once it is gone the work does nothing.
  std::weak_ptr<bool> AliveToken() const { return alive_; }

  // Settings and identity.
  // The first table index equal to the code ignoring case; 0 when none is.
  void SetGameLanguage(const std::string& code);
  int LanguageIndex() const { return languageIndex_; }
  // Stores the address with "/" appended when it lacks one. An address that is not https (or http
  // to a loopback host) is refused with a log line and the previous one kept.
  void SetBaseURL(const std::string& url);
  // The stored base address; the configured promotion base until one is stored.
  std::string BaseURL() const;
  // 0 for ages of 12 and less.
  void SetUserAge(std::uint32_t age) { userAge_ = age <= 12 ? 0 : age; }
  std::uint32_t UserAge() const { return userAge_; }
  // 1 male, 2 female, anything else not given.
  void SetUserGender(int gender) { userGender_ = gender; }
  int UserGender() const { return userGender_; }
  // The customer-support chat's button; the chat service is installed at its first activation.
  void SetHelpShiftButtonState(bool active);
  bool IsChatButtonActive() const { return isChatButtonActive_; }
  bool HelpshiftSDKIsInitialized() const { return helpshiftSDKIsInitialized_; }
  // Hooks of the customer-support chat service, which this platform does not have.
  void HelpshiftInstall() {}
  void StartHelpshiftChat() {}

  void SetGameCode(const std::string& value) { gameCode_ = value; }
  const std::string& GameCode() const { return gameCode_; }
  void SetGameVersion(const std::string& value) { gameVersion_ = value; }
  const std::string& GameVersion() const { return gameVersion_; }
  void SetAnonymousAccount(const std::string& value) { anonymousAccount_ = value; }
  const std::string& AnonymousAccount() const { return anonymousAccount_; }
  void SetFacebookID(const std::string& value) { facebookID_ = value; }
  const std::string& FacebookID() const { return facebookID_; }
  void SetVtliveAccount(const std::string& value) { vtliveAccount_ = value; }
  const std::string& VtliveAccount() const { return vtliveAccount_; }
  void SetGameCenterUID(const std::string& value) { gameCenterUID_ = value; }
  const std::string& GameCenterUID() const { return gameCenterUID_; }
  void SetClientID(const std::string& value) { clientID_ = value; }
  const std::string& ClientID() const { return clientID_; }
  void SetApiKey(const std::string& value) { apiKey_ = value; }
  const std::string& ApiKey() const { return apiKey_; }
  void SetDomainName(const std::string& value) { domainName_ = value; }
  const std::string& DomainName() const { return domainName_; }
  void SetAppID(const std::string& value) { appID_ = value; }
  const std::string& AppID() const { return appID_; }
  void SetParentView(void* view) { parentView_ = view; }
  void* ParentView() const { return parentView_; }
  // The screen's size in points (short and long side, whichever order), for the layout.
  void SetScreenSize(double width, double height);

  // Links. Each builds into IgbUrl: the window pages' request body, a redirect page's address, a
  // social-network page's address.
  void GetIGBLink();
  void GetLink(const std::string& category, const std::string& additionalParams = "");
  void GetFacebookLink(const std::string& kind, const std::string& additionalParams = "");
  // Fills the placeholders of IgbUrl with the settings and appends the advertising opt-out.
  void ReplaceLinkParams();
  // "data=<encrypted IgbUrl>&enc=2".
  std::string EncryptParams() const;
  const std::string& IgbUrl() const { return igbUrl_; }

  // Pages: in the window (terms, cookies, privacy, licence, contact form, news) or in the user's
  // browser (customer care, forum; the store pages unless a direct link is asked for).
  void ShowCustomerCare();
  void ShowForum();
  void ShowTermsOfUse();
  void ShowCookiesPolicy();
  void ShowPrivacyPolicy();
  void ShowEULA();
  void ShowContactForm(const std::string& additionalParams);
  void LaunchBrowserGameUpdate(bool directLink);
  void LaunchBrowserGameReview(bool directLink);
  void ShowFacebookShare(bool directLink);
  void ShowFacebookPage(bool directLink);
  // Nothing at all without a callback.
  void GetFacebookShareLink(bool directLink, DirectLinkCallback callback);
  void ShowNews();

  // The direct-link query: asks the redirect server (a GET of IgbUrl) for the final address, which
  // goes to the callback or, without one, to the user's browser when it is http(s) or a configured
  // scheme. Refused (logged, the callback never called) while one is in flight.
  void StartDirectLink(DirectLinkCallback callback);
  bool InsideDirectLinkQuery() const { return insideDirectLinkQuery_.load(std::memory_order_acquire); }

  // The window.
  // Opens the address (percent-escaped when urlDecodeLink is set) in the window over the host view
  // (the override, else the parent view); with a request body the address is reached by posting
  // the body as a form. Nothing while the window is open, or where no view can be made.
  void OpenCustomLink(const std::string& url, const std::string* postString, bool urlDecodeLink,
                      void* parentViewOverride = nullptr);
  // Opens the address for a page that waits for a result: the first navigation to an address that
  // starts with exitURL closes the window and completes with the rest of it. The script, when
  // given, runs in every page that finishes loading.
  void ShowModalWebView(const std::string& url, const std::string& exitURL, ModalCompletion completion,
                        WebView* parentWebView, const std::string& script);
  // Completes a waiting modal use with the result; false (nothing) when none waits.
  bool ModalWebViewFinish(const std::string& result);
  void QuitIGB();
  void Reload();
  void GoBack();
  void GoForward();
  void CheckNavigationStatus();
  void OrientationChanged();
  void TimerStop() { ++timerGeneration_; }
  void XplTimerTimeout();
  bool IsInIGBrowser() const { return isInIGBrowser_; }
  const Layout& CurrentLayout() const { return layout_; }
  void SetIGBStartCallback(Callback callback) { startCallback_ = std::move(callback); }
  void SetIGBExitCallback(Callback callback) { exitCallback_ = std::move(callback); }
  void SetRewardCallback(RewardCallback callback) { rewardCallback_ = std::move(callback); }
  void ProcessReward(const std::string& content);
  const std::string& LastRewardContent() const { return lastRewardContent_; }

  // News.
  void RefreshUnreadNewsNumber();
  void RefreshUnreadNewsNumberInternal();
  void ReadAllNews() { RefreshUnreadNewsNumberInternal(); }
  // The id in the last-news-index file of the current country and language; 0 without one.
  int GetLastNewsIndex() const;
  // Writes the id to that file (its folder made when missing); false when it could not be written.
  bool SaveLastNewsIndex(int index);
  // "<caches>/lastnewsindex/LNI_<country>_<language>.txt".
  std::string LastNewsIndexPath() const;
  void SetUnreadNewsChangedCallback(UnreadNewsChangedCallback callback) {
    unreadNewsChangedCallback_ = std::move(callback);
  }
  int UnreadNewsNumber() const { return unreadNewsNumber_; }
  void SetUnreadNewsNumber(int number) { unreadNewsNumber_ = number; }
  bool NewsWereDisplayed() const { return newsWereDisplayed_; }

  // The page's side.
  NavigationDecision DecidePolicy(const NavigationAction& action) override;
  void DidStartProvisionalNavigation() override;
  void DidFinishNavigation() override;
  void DidFailNavigation(const std::string& error, bool provisional) override;
  void DidRequestNewWindow(const std::string& url) override;
  void DidRequestClose() override;
  void DidPressToolbarButton(ToolbarButton button) override;

 private:
  // The settings' values of the link placeholders.
  std::string CountryCode() const;
  const char* LanguageCode() const;
  std::string FillPlaceholders(const std::string& text, bool keepEmptyAccounts) const;
  std::string AdvertisingOptOut() const;
  std::string GenderText() const;
  // "&game=<code>&pp=1" or "&game=<code>".
  std::string GameParams(bool directLink) const;
  void OpenInWindow();
  void ArmTimer();
  void SetToolbarLoading(bool loading);
  // Starts a news query (count or report) to the action's address; each has its own in-flight mark.
  void SendNewsQuery(const char* action, bool report);
  void OnNewsAnswer(bool report, bool ok, const std::string& body);

  std::unique_ptr<WebView> igbWebView_;
  bool isInIGBrowser_ = false;
  bool newsWereDisplayed_ = false;
  bool toolbarLoading_ = false;
  double screenWidth_ = 0;
  double screenHeight_ = 0;
  Layout layout_;
  std::string igbUrl_;
  int languageIndex_ = 0;
  std::string gameCode_, gameVersion_, anonymousAccount_, facebookID_, vtliveAccount_, gameCenterUID_;
  std::string apiKey_, domainName_, appID_;
  std::string baseURL_;  // empty: the configured promotion base
  std::string clientID_;
  std::uint32_t userAge_ = 0;
  int userGender_ = 0;
  void* parentView_ = nullptr;
  std::uint64_t timerGeneration_ = 0;
  bool isChatButtonActive_ = false;
  bool helpshiftSDKIsInitialized_ = false;

  std::uint64_t directLinkConnection_ = 0;  // the HTTP exchange's number; 0 when none runs
  std::atomic<bool> insideDirectLinkQuery_{false};
  DirectLinkCallback facebookShareLinkCallback_;

  std::uint64_t checkNewsNumberConnection_ = 0;
  std::uint64_t checkNewsNumberConnectionSave_ = 0;
  int lastUnreadNewsIndex_ = -1;
  int unreadNewsNumber_ = 0;
  UnreadNewsChangedCallback unreadNewsChangedCallback_;

  std::string modalWebViewExitURL_;
  ModalCompletion modalWebViewCompletionHandler_;
  WebView* modalWebViewParent_ = nullptr;
  std::string onModalWebviewLoad_;
  std::string lastRewardContent_;

  Callback startCallback_;
  Callback exitCallback_;
  RewardCallback rewardCallback_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
