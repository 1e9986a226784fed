/*
 * Routes web views, outside addresses and alerts to whichever implementations the host has
 * registered. Each slot starts null, and a missing implementation leads to a log line instead of a
 * call. The slots hold plain pointers and own nothing, so a registered object must stay alive
 * until it is replaced or set to null.
 */
#include "webview/WebView.h"

#include "core/Log.h"
#include "webview/NavigationPolicy.h"

namespace {

WebViewFactory*& FactorySlot() {
  static WebViewFactory* factory = nullptr;
  return factory;
}

UrlOpener*& OpenerSlot() {
  static UrlOpener* opener = nullptr;
  return opener;
}

AlertPresenter*& PresenterSlot() {
  static AlertPresenter* presenter = nullptr;
  return presenter;
}

}  // namespace

void WebPlatform::SetViewFactory(WebViewFactory* factory) { FactorySlot() = factory; }

void WebPlatform::SetUrlOpener(UrlOpener* opener) { OpenerSlot() = opener; }

void WebPlatform::SetAlertPresenter(AlertPresenter* presenter) { PresenterSlot() = presenter; }

std::unique_ptr<WebView> WebPlatform::CreateView(void* parent) {
  // Without a factory or a parent the caller gets null and has to handle it.
  if (!FactorySlot() || !parent) {
    KIV_LOG(kiv::kLogInfo, "[WebView] no web view here (%s)", FactorySlot() ? "no parent view" : "no web views");
    return nullptr;
  }
  return FactorySlot()->CreateView(parent);
}

void WebPlatform::OpenUrl(const std::string& url) {
  // The policy check comes before the opener is looked up, so no opener receives an address the
  // policy refuses. The log lines give only the size, which keeps the address itself out of the
  // log.
  if (!IsOpenableOutside(url)) {
    KIV_LOG(kiv::kLogWarning, "[WebView] refused to open an address of %zu bytes outside the game", url.size());
    return;
  }
  if (!OpenerSlot()) {
    KIV_LOG(kiv::kLogInfo, "[WebView] no browser to open an address of %zu bytes", url.size());
    return;
  }
  OpenerSlot()->OpenUrl(url);
}

void WebPlatform::PresentAlert(const std::string& title, const std::string& message, const std::string& button) {
  if (!PresenterSlot()) {
    KIV_LOG(kiv::kLogInfo, "[WebView] alert not shown: %s", message.c_str());
    return;
  }
  PresenterSlot()->PresentAlert(title, message, button);
}
