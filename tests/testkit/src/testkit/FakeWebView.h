#pragma once
// The live-operations pages' platform for tests: web views that record what they are asked to load,
// run and show and let the test drive their page (navigation decisions, finished and failed loads,
// script results), a recording browser opener and a recording alert presenter. FakeWebPlatform
// installs all three for its life.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webview/WebView.h"

namespace testkit {

class FakeWebView : public WebView {
 public:
  struct Load {
    enum class Kind { kUrl, kHtml, kPackage } kind;
    std::string text;  // the address, the HTML text or the package page
    std::string base;  // the base address or the package folder
  };
  // Answers a script; the default gives no result.
  using ScriptResponder = std::function<std::optional<std::string>(const std::string& script)>;

  explicit FakeWebView(void* parent) : parent(parent) {}

  void LoadUrl(const std::string& url) override { loads.push_back({Load::Kind::kUrl, url, ""}); }
  void LoadHtmlString(const std::string& html, const std::string& baseUrl) override {
    loads.push_back({Load::Kind::kHtml, html, baseUrl});
  }
  void LoadPackagePage(const std::string& folder, const std::string& page) override {
    loads.push_back({Load::Kind::kPackage, page, folder});
  }
  void StopLoading() override { ++stops; }
  void EvaluateScript(const std::string& script, ScriptResult done) override {
    scripts.push_back(script);
    if (done) done(responder ? responder(script) : std::nullopt);
  }
  void SetUserAgent(const std::string& text) override { userAgent = text; }
  void SetDelegate(WebViewDelegate* value) override { delegate = value; }
  void SetScriptWindowsAllowed(bool allowed) override { scriptWindowsAllowed = allowed; }
  void SetBackgroundColor(const WebViewColor& color) override { colors.push_back(color); }
  void SetFrame(const WebViewFrame& value) override { frame = value; }
  void SetVisible(bool value) override { visible = value; }
  bool Visible() const override { return visible; }
  void SetAlpha(float value) override { alpha = value; }
  float Alpha() const override { return alpha; }
  void SetInteractionEnabled(bool enabled) override { interaction = enabled; }
  bool InteractionEnabled() const override { return interaction; }
  void ShowToolbar(bool shown) override { toolbarShown = shown; }
  void SetToolbarState(const ToolbarState& state) override { toolbarStates.push_back(state); }
  bool CanGoBack() const override { return canGoBack; }
  bool CanGoForward() const override { return canGoForward; }
  void GoBack() override { ++backs; }
  void GoForward() override { ++forwards; }
  void Reload() override { ++reloads; }

  // The page's side: a navigation the delegate decides (cancel without a delegate), and the end of
  // a load.
  NavigationDecision Navigate(const std::string& url, bool userActivated = false) {
    navigations.push_back(url);
    return delegate ? delegate->DecidePolicy({url, userActivated}) : NavigationDecision::kCancel;
  }
  void FinishLoad() {
    if (delegate) delegate->DidFinishNavigation();
  }
  void FailLoad(const std::string& error, bool provisional) {
    if (delegate) delegate->DidFailNavigation(error, provisional);
  }
  void StartLoad() {
    if (delegate) delegate->DidStartProvisionalNavigation();
  }
  // The page's script asks for a window, or to close its own; the user presses a toolbar button.
  void RequestNewWindow(const std::string& url) {
    if (delegate) delegate->DidRequestNewWindow(url);
  }
  void RequestClose() {
    if (delegate) delegate->DidRequestClose();
  }
  void Press(ToolbarButton button) {
    if (delegate) delegate->DidPressToolbarButton(button);
  }

  void* parent;
  WebViewDelegate* delegate = nullptr;
  std::vector<Load> loads;
  std::vector<std::string> scripts;
  std::vector<std::string> navigations;
  std::vector<WebViewColor> colors;
  std::vector<ToolbarState> toolbarStates;  // every state the toolbar was given, oldest first
  ScriptResponder responder;
  std::string userAgent;
  WebViewFrame frame;
  int stops = 0;
  int backs = 0, forwards = 0, reloads = 0;
  bool toolbarShown = false;
  bool canGoBack = false;  // the page's history, as the test sets it
  bool canGoForward = false;
  bool scriptWindowsAllowed = false;
  bool visible = true;
  bool interaction = true;
  float alpha = 1.0f;
};

// Installs a view factory, an opener and an alert presenter that record; uninstalls them at its end.
class FakeWebPlatform : public WebViewFactory, public UrlOpener, public AlertPresenter {
 public:
  struct Alert {
    std::string title, message, button;
  };

  FakeWebPlatform();
  ~FakeWebPlatform() override;
  FakeWebPlatform(const FakeWebPlatform&) = delete;
  FakeWebPlatform& operator=(const FakeWebPlatform&) = delete;

  std::unique_ptr<WebView> CreateView(void* parent) override;
  void OpenUrl(const std::string& url) override { opened.push_back(url); }
  void PresentAlert(const std::string& title, const std::string& message, const std::string& button) override {
    alerts.push_back({title, message, button});
  }

  // The views made so far that still live, oldest first.
  std::vector<FakeWebView*> LiveViews() const;
  // The newest live view; null when none lives.
  FakeWebView* View() const;
  int ViewsMade() const { return made_; }

  std::vector<std::string> opened;
  std::vector<Alert> alerts;

 private:
  class Tracked;
  std::shared_ptr<std::vector<FakeWebView*>> live_ = std::make_shared<std::vector<FakeWebView*>>();
  int made_ = 0;
};

}  // namespace testkit
