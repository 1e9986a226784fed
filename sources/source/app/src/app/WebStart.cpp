/*
 * Starts WebKit over the game window and registers it with WebPlatform by raw pointer; with no
 * window or a failed start, nothing is registered and frames pump nothing.
 */
#include "app/WebStart.h"

#include <filesystem>

#include "core/Log.h"
#include "ios/PlatformQueries.h"

namespace app {

WebStart::WebStart(SDL_Window* gameWindow) : window_(gameWindow) {
  if (!gameWindow) return;
  platform_ = host::WebKitPlatform::Start(gameWindow, std::filesystem::path(ios::GetCachesDirectory()) / "webview");
  if (!platform_) return;
  WebPlatform::SetViewFactory(platform_.get());
  WebPlatform::SetAlertPresenter(platform_.get());
  WebPlatform::SetUrlOpener(&opener_);
  KIV_LOG(kiv::kLogInfo72, "[Host] web pages open in windows of their own");
}

WebStart::~WebStart() {
  if (!platform_) return;
  // Cleared here because platform_ and opener_ are destroyed right after this body, which would
  // leave WebPlatform with dangling pointers.
  WebPlatform::SetViewFactory(nullptr);
  WebPlatform::SetAlertPresenter(nullptr);
  WebPlatform::SetUrlOpener(nullptr);
}

void WebStart::Frame() {
  if (platform_) host::WebKitPlatform::Pump();
}

}  // namespace app
