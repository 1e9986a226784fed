#pragma once
// InGameBrowser: the game's face of the in-game browser (InGameBrowserNative): the maker's pages
// (customer care, terms of use, privacy and cookie policies, licence, account-deletion contact
// form, store update and review pages), the browser's language and base address, and the callbacks
// run when a page opens over the game and when it closes.
//
// It keeps only its native side, set by the first complete Init. Every other call is a message to
// the native side queued on the main-thread queue: it returns at once and the message runs, in
// order, at the next drain (the game's frame). Calls before Init, and an empty language or
// address, are ignored with a warning in the log. A message queued by a browser that no longer
// lives runs no more. The Game owns the one browser (Instance).
#include <functional>
#include <memory>
#include <string>

class InGameBrowserNative;

class InGameBrowser {
 public:
  // What the game tells the browser once its managers exist.
  struct InitParams {
    std::string gameCode;          // the four-letter code of the build (phone or tablet); required
    std::string gameVersion;       // required
    std::string gameLanguage;      // the game's language code; required
    std::string clientID;          // the online services' client identifier; required
    std::string baseURL;           // the base address of the redirect pages; required
    std::string anonymousAccount;  // the online client's anonymous credential; empty without one
    int userAge = 0;               // ages of 12 and less are sent as 0
    std::string apiKey;            // the customer-support chat's key, domain and application id
    std::string domainName;
    std::string appID;
    void* parentView = nullptr;  // the view the browser's window opens over; required
  };
  using Callback = std::function<void()>;

  // A browser that takes the process's native side at Init.
  InGameBrowser();
  // A browser over a native side of its own (tests).
  explicit InGameBrowser(InGameBrowserNative& native);
  // Drops the callbacks it gave its native side and closes the window it may have open.
  ~InGameBrowser();
  InGameBrowser(const InGameBrowser&) = delete;
  InGameBrowser& operator=(const InGameBrowser&) = delete;
  // The browser while it lives; null otherwise.
  static InGameBrowser* Instance();

  // The first complete Init sets the native side's identity and settings; an incomplete one is
  // refused with the missing field in the log, a later one is ignored.
  void Init(const InitParams& params);
  bool IsInitialized() const { return native_ != nullptr; }
  // The native side once initialised (null before): the game reads whether the window is open.
  InGameBrowserNative* Native() const { return native_; }

  // The account-deletion contact form with the extra query text; the anonymous account is appended
  // as "&extra_4=".
  void ShowContactForm(const std::string& additionalParams);
  void ShowCookiesPolicy();
  void ShowCustomerCare();
  void ShowTermsOfUse();
  void ShowPrivacyPolicy();
  void ShowEULA();
  // The store's update and review pages; directLink asks the redirect server for the store address.
  void LaunchBrowserGameUpdate(bool directLink);
  void LaunchBrowserGameReview(bool directLink);
  void SetGameLanguage(const std::string& code);
  void SetBaseURL(const std::string& url);
  void SetStartCallback(Callback callback);
  void SetExitCallback(Callback callback);

 private:
  using Message = std::function<void(InGameBrowserNative& native)>;
  // Queues the message for the native side; before Init it is ignored with the operation's warning.
  void Queue(const char* operation, Message message);

  InGameBrowserNative* candidate_;
  InGameBrowserNative* native_ = nullptr;
  bool callbacksGiven_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
