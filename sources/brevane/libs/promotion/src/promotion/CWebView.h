#pragma once
// CWebView: one platform web view filling the wrapper, with the forwarding operations the
// promotion pages use: loading an address, an HTML text or a package file, stopping, running
// scripts, the user agent, the navigation delegate, script-opened windows, and a hit test.
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "webview/WebView.h"

class IOSWebView;

class CWebView {
 public:
  // A wrapper around a new platform view over the parent (clear, not opaque, visible); null where
  // no view can be made (headless, or no parent view).
  static std::unique_ptr<CWebView> Create(void* parent);
  explicit CWebView(std::unique_ptr<WebView> view);
  CWebView(const CWebView&) = delete;
  CWebView& operator=(const CWebView&) = delete;

  WebView& GetNativeWebView() { return *webview_; }
  void LoadRequest(const std::string& url) { webview_->LoadUrl(url); }
  void LoadHTMLString(const std::string& html, const std::string& baseUrl) { webview_->LoadHtmlString(html, baseUrl); }
  // Loads a file below folder, which the page may read from; false (nothing loaded) when the file
  // is not below the folder.
  bool LoadHTMLFile(const std::string& file, const std::string& folder);
  void StopLoading() { webview_->StopLoading(); }
  void RunJavaScript(const std::string& script) { webview_->EvaluateScript(script, nullptr); }
  // The script's result reaches done as text; nullopt for no result, a null one or a failing script.
  void EvaluateJavaScript(const std::string& script, WebView::ScriptResult done) {
    webview_->EvaluateScript(script, std::move(done));
  }
  void SetUserAgent(const std::string& userAgent) { webview_->SetUserAgent(userAgent); }
  void EnableOnCreateWindow(bool enable);
  bool OpenWithModalWebview() const { return openWithModalWebview_; }
  void SetCustomDelegate(WebViewDelegate* delegate) { webview_->SetDelegate(delegate); }
  // Detaches the delegate: the page reports nothing any more.
  void StopNotifications() { webview_->SetDelegate(nullptr); }
  void SetFrame(const WebViewFrame& frame);
  const WebViewFrame& Frame() const { return frame_; }
  // Whether a touch at (x, y) in the wrapper's parent's coordinates hits it: visible, accepting
  // interaction, alpha 0.01 or more, the point inside the frame, and the event a touch.
  bool IsHit(int x, int y, bool touchEvent) const;

  // The view a point in the wrapper's parent's coordinates lands on, as the platform's own hit test
  // finds it: the hosted view (it fills the wrapper) when the wrapper is visible, accepts
  // interaction, has alpha 0.01 or more and holds the point; null otherwise. Unlike IsHit, the kind
  // of event plays no part.
  WebView* HitTest(int x, int y);
  // Registers ButtonClicked for the button's click (a GtkButton beside the WebKitGTK view), for as
  // long as the wrapper and the button live.
  void ObserveButton(void* button) {
    webview_->ObserveButton(button, [this, button] { ButtonClicked(button); });
  }
  // A click of an observed button: nothing to do.
  void ButtonClicked(void* /*sender*/) {}
  // The hosted view is of the platform's current web-view class (WebKitGTK here): always, since
  // the wrapper is only ever made over one.
  bool UsesWKWebView() const { return true; }

  IOSWebView* parent = nullptr;  // the embedder that owns the wrapper; not owned
  std::string modalWebViewParams;

 private:
  // Visible, accepting interaction, alpha 0.01 or more, and the point inside the frame.
  bool Hittable(int x, int y) const;
  std::unique_ptr<WebView> webview_;
  WebViewFrame frame_;
  bool openWithModalWebview_ = false;
};
