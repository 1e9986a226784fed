#pragma once
// The program's web views: in a window, the pages that answer the game (the promotion portal, pop-up
// packages) open in WebKitGTK windows of their own, addresses handed to the user in the default
// browser, and alerts as dialogs; the game's root view is the game's window. Headless runs, and
// windows on a display GTK cannot open, install none: no page opens and the root view stays null.
#include <memory>

#include "host/WebKitViews.h"

struct SDL_Window;

namespace app {

class WebStart {
 public:
  // Before the game starts; gameWindow is null for a headless run.
  explicit WebStart(SDL_Window* gameWindow);
  // Uninstalls what it installed.
  ~WebStart();
  WebStart(const WebStart&) = delete;
  WebStart& operator=(const WebStart&) = delete;

  // The game's root view for the bridge: the window while web views can open over it, else null.
  void* RootView() const { return platform_ ? window_ : nullptr; }
  // Once per frame: the pages' events reach their owners.
  void Frame();

 private:
  SDL_Window* window_ = nullptr;
  std::unique_ptr<host::WebKitPlatform> platform_;
  host::GioUrlOpener opener_;
};

}  // namespace app
