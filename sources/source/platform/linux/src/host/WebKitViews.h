#pragma once
// The desktop's web views: pages that answer the game (the promotion portal, pop-up packages) show
// in a WebKitGTK view in a window of their own, transient for the game's window where the window
// system allows it, because their "exit:" links, rewards and posted forms need an engine that sees
// each navigation. Package pages load through the package scheme, bound per view to the package's
// folder: a page reads only files below its own folder, never other local files. Cookies and caches
// stay in a private folder under the caches folder. A page's new window and its own close come to
// the view's owner (no second view is made); the in-game browser's toolbar (back, forward, reload
// with a loading indicator, close) sits above the page when asked for. Alerts are GTK dialogs;
// addresses handed to the user go to the default browser through GIO, without a shell.
//
// GTK runs on the main thread, inside the game's frames: Pump() once a frame delivers the pages'
// events (navigation decisions, finished loads, script results) to the views' delegates.
//
//   std::unique_ptr<host::WebKitPlatform> web = host::WebKitPlatform::Start(window, folder);
//   if (web) WebPlatform::SetViewFactory(web.get());   // null: no display, no web views
//   ... each frame: host::WebKitPlatform::Pump();
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "webview/WebView.h"

struct SDL_Window;

namespace host {

// The file a package address's path names below folder: its percent-escapes decoded, then checked
// to stay below the folder (after symbolic links are followed); nullopt when it leaves the folder,
// is empty, holds a NUL byte or does not name a regular file.
std::optional<std::filesystem::path> ResolvePackageFile(const std::filesystem::path& folder, std::string_view path);

// The media type the scheme answers for a package file, by its extension.
const char* PackageMediaType(const std::filesystem::path& file);

class WebKitPlatform : public WebViewFactory, public AlertPresenter {
 public:
  // Starts GTK on the process's display and makes the web context whose cookies and caches live in
  // dataFolder (made private, 0700). Null, with a log line, when GTK finds no display. The views
  // and alerts are made transient for gameWindow when it is an X11 window (null: none).
  static std::unique_ptr<WebKitPlatform> Start(SDL_Window* gameWindow, const std::filesystem::path& dataFolder);
  ~WebKitPlatform() override;
  WebKitPlatform(const WebKitPlatform&) = delete;
  WebKitPlatform& operator=(const WebKitPlatform&) = delete;

  // A view in a window of its own; parent is the game's root view (only checked to be there).
  std::unique_ptr<WebView> CreateView(void* parent) override;
  // A dialog with one button that dismisses it; it does not stop the game's frames.
  void PresentAlert(const std::string& title, const std::string& message, const std::string& button) override;

  // Runs the work GLib has ready (a bounded number of sources), without waiting.
  static void Pump();

  struct State;

 private:
  explicit WebKitPlatform(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// Opens an address in the user's default application through GIO (WebPlatform::OpenUrl hands it
// only addresses that may open outside the game).
class GioUrlOpener : public UrlOpener {
 public:
  void OpenUrl(const std::string& url) override;
};

}  // namespace host
