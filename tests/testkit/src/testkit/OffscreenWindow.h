#pragma once
// A window for windowed-display tests: SDL's offscreen video driver gives a window with an EGL
// surface and no display server, so the desktop's windowed path (context from SDL, blit to the
// window, swap) runs headless.
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct SDL_Window;

namespace testkit {

// Keeps the leak checker (when the build has one) from counting what is allocated in its scope:
// for blocks that SDL and the GL driver it loads keep for the life of the process.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler;
#endif
};

class OffscreenWindow {
 public:
  // Starts SDL's video on the offscreen driver with the windowed display's hints and opens a
  // width x height window for OpenGL; Get() is null (and Error() says why) when either fails.
  OffscreenWindow(int width, int height);
  // Destroys the window. SDL's video stays up: quitting it unloads the GL driver, whose
  // process-lifetime blocks would then read as leaks of an unknown module.
  ~OffscreenWindow();
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  SDL_Window* Get() const { return window_; }
  const std::string& Error() const { return error_; }

 private:
  SDL_Window* window_ = nullptr;
  std::string error_;
};

}  // namespace testkit
