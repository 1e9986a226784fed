#pragma once
// The platform's web views, the user's browser and alerts, as the live-operations pages use them.
// A window system implements WebView (one view per page, in a window of its own where the host has
// windows), UrlOpener (the user's default browser) and AlertPresenter; the host installs its
// factory at start and headless runs install none, so no page opens and nothing is launched. Tests
// install testkit's recording fakes. Everything runs on the main thread: a view reports navigation
// decisions, finished and failed loads and script results there.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webview/TopLayer.h"

// One navigation the page is about to make.
struct NavigationAction {
  std::string url;             // the absolute address
  bool userActivated = false;  // the user followed a link
};

enum class NavigationDecision { kAllow, kCancel };

// The buttons of a browser window's toolbar (WebView::ShowToolbar).
enum class ToolbarButton { kBack, kForward, kReload, kClose };

// What a view's owner hears of its page. The operations with a body are optional: views without
// windows of their own never report them.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual NavigationDecision DecidePolicy(const NavigationAction& action) = 0;
  // A page (the main frame) finished loading.
  virtual void DidFinishNavigation() = 0;
  // A page failed before (provisional) or while it loaded.
  virtual void DidFailNavigation(const std::string& error, bool provisional) = 0;
  // A navigation of the main frame began, before its first answer arrived.
  virtual void DidStartProvisionalNavigation() {}
  // The page asked for a new window (a script's window.open, a link with a target) for the address;
  // the view makes none: its owner decides what to load, and where.
  virtual void DidRequestNewWindow(const std::string& /*url*/) {}
  // The page asked to close its window (a script's window.close); the view stays until its owner
  // removes it.
  virtual void DidRequestClose() {}
  // The user pressed a button of the window's toolbar.
  virtual void DidPressToolbarButton(ToolbarButton /*button*/) {}
};

// What a browser window's toolbar shows: back and forward enabled or not, and the running loading
// indicator in place of the reload button while a page loads.
struct ToolbarState {
  bool backEnabled = false;
  bool forwardEnabled = false;
  bool loading = false;

  bool operator==(const ToolbarState&) const = default;
};

struct WebViewColor {
  float red = 0, green = 0, blue = 0, alpha = 0;
};

struct WebViewFrame {
  int x = 0, y = 0, width = 0, height = 0;
};

class WebView : public TopLayerView {
 public:
  // The text of a script's result (an absent or null result: nullopt, as for a failing script).
  using ScriptResult = std::function<void(const std::optional<std::string>& result)>;

  virtual void LoadUrl(const std::string& url) = 0;
  virtual void LoadHtmlString(const std::string& html, const std::string& baseUrl) = 0;
  // Loads page (a path relative to folder, possibly with a query or fragment) through the package
  // scheme bound to folder: the page reads only files below that folder.
  virtual void LoadPackagePage(const std::string& folder, const std::string& page) = 0;
  virtual void StopLoading() = 0;
  virtual void EvaluateScript(const std::string& script, ScriptResult done) = 0;
  virtual void SetUserAgent(const std::string& userAgent) = 0;
  // Null detaches the delegate: nothing is reported any more.
  virtual void SetDelegate(WebViewDelegate* delegate) = 0;
  // Lets scripts open windows without a user action.
  virtual void SetScriptWindowsAllowed(bool allowed) = 0;
  virtual void SetBackgroundColor(const WebViewColor& color) = 0;
  virtual void SetFrame(const WebViewFrame& frame) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual float Alpha() const = 0;
  virtual void SetInteractionEnabled(bool enabled) = 0;
  virtual bool InteractionEnabled() const = 0;

  // The browser window's controls. With the toolbar shown, the view's window has a top bar with a
  // close button and a toolbar with back, forward and reload buttons (a loading indicator in place
  // of reload while a page loads); presses reach the delegate (DidPressToolbarButton), and the
  // frame given to SetFrame is the page's area between the bars. Off at creation; views without
  // windows of their own ignore all of it.
  // Calls `clicked` on every click of a platform button (a GtkButton beside the WebKitGTK view)
  // while both the view and the button live. Views without platform widgets ignore it.
  virtual void ObserveButton(void* /*button*/, std::function<void()> /*clicked*/) {}
  virtual void ShowToolbar(bool /*shown*/) {}
  virtual void SetToolbarState(const ToolbarState& /*state*/) {}
  // The page's history.
  virtual bool CanGoBack() const { return false; }
  virtual bool CanGoForward() const { return false; }
  virtual void GoBack() {}
  virtual void GoForward() {}
  virtual void Reload() {}
};

// Makes the views; parent is the host window's handle (GameBridge's root view).
class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;
  virtual std::unique_ptr<WebView> CreateView(void* parent) = 0;
};

// Opens an address outside the game, in the user's browser or the application its scheme names.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void OpenUrl(const std::string& url) = 0;
};

// A modal message with one button that only dismisses it.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  virtual void PresentAlert(const std::string& title, const std::string& message, const std::string& button) = 0;
};

// The installed platform parts (null: none, as headless). The caller keeps them alive while they
// are installed.
class WebPlatform {
 public:
  static void SetViewFactory(WebViewFactory* factory);
  static void SetUrlOpener(UrlOpener* opener);
  static void SetAlertPresenter(AlertPresenter* presenter);
  // A new view, or null without a factory or parent (logged).
  static std::unique_ptr<WebView> CreateView(void* parent);
  // Hands the address to the opener when it may open outside the game (IsOpenableOutside: http(s)
  // with a host or a configured scheme); a refused address, or any without an opener, is logged and
  // dropped.
  static void OpenUrl(const std::string& url);
  // Presents the alert; without a presenter it is logged.
  static void PresentAlert(const std::string& title, const std::string& message, const std::string& button);
};
