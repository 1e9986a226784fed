#pragma once
// InGameBrowser: the web pages the game opens over itself (portal, customer care, terms). It keeps
// the language its pages are asked in, the configuration the game initialised it with and the
// callbacks it calls when a page opens over the game and when it closes again.
#include <functional>
#include <string>
#include <utility>

#include "core/KivString.h"

class InGameBrowser {
 public:
  // What the game tells the browser once its managers exist.
  struct Config {
    std::string gameCode;      // the four-letter code of the build (phone or tablet)
    std::string gameVersion;   // the game's version text
    std::string clientId;      // the client identifier of the online services
    std::string portalUrl;     // the base address of the promotion portal
    std::string credential;    // the anonymous credential of the online client; empty without one
    kiv::String language;      // the portal's language code
    void* rootView = nullptr;  // the view the pages open over; null where the platform has none
  };
  using Callback = std::function<void()>;

  InGameBrowser();
  ~InGameBrowser();
  InGameBrowser(const InGameBrowser&) = delete;
  InGameBrowser& operator=(const InGameBrowser&) = delete;
  // The browser while it lives; null otherwise.
  static InGameBrowser* Instance();

  // Takes the configuration; the page language starts as its language code.
  void Init(const Config& config);
  const Config& GetConfig() const { return config_; }

  // Called when a page opens over the game, and when it closes.
  void SetStartCallback(Callback callback) { onStart_ = std::move(callback); }
  void SetExitCallback(Callback callback) { onExit_ = std::move(callback); }
  // The platform layer's page events. Pages open only over a view, so without a root view none
  // opens.

  void SetGameLanguage(const kiv::String& code) { gameLanguage_ = code; }
  const kiv::String& GameLanguage() const { return gameLanguage_; }

  // The address the pages are opened under (the portal address of the configuration until set).
  void SetBaseURL(const std::string& url) { baseUrl_ = url; }
  const std::string& BaseURL() const { return baseUrl_.empty() ? config_.portalUrl : baseUrl_; }
  // Opens the contact form with the query text of the player's identities. No page opens on a
  // platform without web views; the request is kept so the caller's part can be checked.
  void ShowContactForm(const std::string& query) {
    contactQuery_ = query;
    ++contactForms_;
  }
  const std::string& LastContactQuery() const { return contactQuery_; }
  int ContactFormsShown() const { return contactForms_; }
  // Opens the game's page of the platform store (kind 1: the update page). No page opens on a
  // platform without web views; the request is counted so the caller's part can be checked.
  void LaunchBrowserGameUpdate(int kind) {
    lastGameUpdateKind_ = kind;
    ++gameUpdatePages_;
  }
  int GameUpdatePagesShown() const { return gameUpdatePages_; }
  int LastGameUpdateKind() const { return lastGameUpdateKind_; }

  // The legal and help pages. No page opens on a platform without web views; each request is kept
  // (the page's name and a count) so the caller's part can be checked.
  void ShowPrivacyPolicy() { RecordPage("privacy_policy"); }
  void ShowTermsOfUse() { RecordPage("terms_of_use"); }
  void ShowCookiesPolicy() { RecordPage("cookies_policy"); }
  void ShowCustomerCare() { RecordPage("customer_care"); }
  const std::string& LastPage() const { return lastPage_; }
  int PagesShown() const { return pages_; }
  // Whether a page is on screen over the game (the platform layer's view says so).
  bool IsShowing() const { return showing_; }
  void SetShowing(bool showing) { showing_ = showing; }

 private:
  Config config_;
  bool initialised_ = false;
  Callback onStart_;
  Callback onExit_;
  kiv::String gameLanguage_;
  std::string baseUrl_;
  std::string contactQuery_;
  int contactForms_ = 0;
  int gameUpdatePages_ = 0;
  int lastGameUpdateKind_ = 0;
  std::string lastPage_;
  int pages_ = 0;
  bool showing_ = false;

  void RecordPage(const char* page) {
    lastPage_ = page;
    ++pages_;
  }
};
