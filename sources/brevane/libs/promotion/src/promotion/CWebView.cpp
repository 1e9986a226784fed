/*
 * Wraps a platform web view, forwarding settings to it, loading pages only from within a given
 * folder and answering hit tests from its own copy of the frame. Create() returns null when the
 * platform gives no view, as the constructor needs one.
 */
#include "promotion/CWebView.h"

#include <filesystem>
#include <utility>

#include "core/Log.h"

std::unique_ptr<CWebView> CWebView::Create(void* parent) {
  std::unique_ptr<WebView> view = WebPlatform::CreateView(parent);
  if (!view) return nullptr;
  return std::make_unique<CWebView>(std::move(view));
}

CWebView::CWebView(std::unique_ptr<WebView> view) : webview_(std::move(view)) {
  webview_->SetBackgroundColor(WebViewColor{});
  webview_->SetVisible(true);
}

bool CWebView::LoadHTMLFile(const std::string& file, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(folder).lexically_normal();
  // Normalising first resolves "..": "/p/a/../b" against "/p/a" gives "../b" and is refused. The
  // folder itself gives "." and is refused too.
  const fs::path relative = fs::path(file).lexically_normal().lexically_relative(base);
  if (folder.empty() || relative.empty() || relative.is_absolute() || *relative.begin() == ".." ||
      *relative.begin() == ".") {
    KIV_LOG(kiv::kLogWarning, "[CWebView] refused a page outside its folder");
    return false;
  }
  webview_->LoadPackagePage(base.string(), relative.generic_string());
  return true;
}

void CWebView::EnableOnCreateWindow(bool enable) {
  openWithModalWebview_ = enable;
  webview_->SetScriptWindowsAllowed(enable);
}

void CWebView::SetFrame(const WebViewFrame& frame) {
  frame_ = frame;
  webview_->SetFrame(frame);
}

bool CWebView::IsHit(int x, int y, bool touchEvent) const { return Hittable(x, y) && touchEvent; }

WebView* CWebView::HitTest(int x, int y) { return Hittable(x, y) ? webview_.get() : nullptr; }

bool CWebView::Hittable(int x, int y) const {
  // The right and bottom edges are excluded: x 10 with width 100 covers 10 to 109.
  return webview_->Visible() && webview_->InteractionEnabled() && webview_->Alpha() >= 0.01f && x >= frame_.x &&
         y >= frame_.y && x < frame_.x + frame_.width && y < frame_.y + frame_.height;
}
