#pragma once
// FreemiumXPL: the promotion portal, a page of the promotion server advertising other games, shown
// over the game in a web view (a window of its own on a desktop) that the top layer keeps at z 200.
// It builds the encrypted page link, applies the navigation policy to the page's links, closes the
// portal after a page-load time-out with an alert in the portal's language, and tells the game
// when the portal opens and closes. It also runs redirect queries (update, push, social, review
// links) whose answer, an address, opens in the user's browser when it is http(s) or a configured
// scheme. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "promotion/CWebView.h"
#include "webview/WebView.h"

class FreemiumXPL : public WebViewDelegate {
 public:
  using StateCallback = void (*)(int state);
  using AutomationCallback = void (*)(const char* event, const char* link);

  static constexpr const char* kPhoneGameCode = "ZRQN";
  static constexpr const char* kTabletGameCode = "ZRQI";

  // The one portal object.
  static FreemiumXPL& SharedFreemiumXPL();
  FreemiumXPL();
  ~FreemiumXPL() override;
  FreemiumXPL(const FreemiumXPL&) = delete;
  FreemiumXPL& operator=(const FreemiumXPL&) = delete;

  // Opens the portal over the view (-1 keeps the language index); nothing while it is shown, and
  // nothing opens without a view (headless).
  void ShowOnView(void* view, int languageIndex, const std::string& gameVersion);
  void QuitXPLFreemium();
  // Builds the page link from the current state.
  void GetFreemiumXPLLink();
  const std::string& XplUrl() const { return xplUrl_; }
  // A redirect query of type 0 to 6; other types only log.
  void OpenRedirectLink(int type, int languageIndex, const std::string& gameVersion, const std::string& ctgSource = "");

  // The first table index equal to the code ignoring case; no match keeps the index.
  void SetLanguage(const std::string& code);
  int LanguageIndex() const { return languageIndex_; }
  // 0 for ages of 12 and less.
  void SetUserAge(int age) { userAge_ = age <= 12 ? 0 : age; }
  void SetGender(int gender) { gender_ = gender; }
  int Gender() const { return gender_; }
  std::string GetGameCodeIphone() const { return gameCodeIphone_.empty() ? kPhoneGameCode : gameCodeIphone_; }
  std::string GetGameCodeIpad() const { return gameCodeIpad_.empty() ? kTabletGameCode : gameCodeIpad_; }
  std::string GetPromotedGameCodeIphone() const {
    return promotedGameCodeIphone_.empty() ? kPhoneGameCode : promotedGameCodeIphone_;
  }
  std::string GetPromotedGameCodeIpad() const {
    return promotedGameCodeIpad_.empty() ? kTabletGameCode : promotedGameCodeIpad_;
  }
  void SetGameCodeIphone(const std::string& code) { gameCodeIphone_ = code; }
  void SetGameCodeIpad(const std::string& code) { gameCodeIpad_ = code; }
  void SetPromotedGameCodeIphone(const std::string& code) { promotedGameCodeIphone_ = code; }
  void SetPromotedGameCodeIpad(const std::string& code) { promotedGameCodeIpad_ = code; }
  void SetFreemiumXPLStateCallback(StateCallback callback) { stateCallback_ = callback; }
  void SetXPLAutomationCallback(AutomationCallback callback) { automationCallback_ = callback; }
  bool IsInFreemiumXPL() const { return isInFreemiumXPL_; }
  void SetIsInFreemiumXPL(bool shown) { isInFreemiumXPL_ = shown; }
  // The portal's screen size in points (short and long side), as the page link reports it.
  void SetScreenSize(double width, double height);

  // The time-out alert's message and button for a language index.
  static std::string TimeoutMessage(int languageIndex);
  static std::string TimeoutButton(int languageIndex);

  // The page's navigation.
  NavigationDecision DecidePolicy(const NavigationAction& action) override;
  void DidFinishNavigation() override;
  void DidFailNavigation(const std::string& error, bool provisional) override;

 private:
  void TimerStop() { ++timerGeneration_; }
  void ArmTimer();
  void XplTimerTimeout();
  // The query's common tail: the opt-out, gender and age texts.
  std::string QueryTail() const;
  std::string Replaced(std::string text, const std::string& version, int languageIndex) const;
  bool IsTablet() const;

  std::unique_ptr<CWebView> webView_;
  bool isInFreemiumXPL_ = false;
  double screenWidth_ = 0;
  double screenHeight_ = 0;
  std::string xplUrl_;
  int languageIndex_ = 0;
  std::string gameVersion_;
  std::uint64_t timerGeneration_ = 0;
  StateCallback stateCallback_ = nullptr;
  AutomationCallback automationCallback_ = nullptr;
  int userAge_ = 0;
  int gender_ = 0;
  std::string gameCodeIphone_, gameCodeIpad_, promotedGameCodeIphone_, promotedGameCodeIpad_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
