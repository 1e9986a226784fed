#include "testkit/OffscreenWindow.h"

#include <SDL2/SDL.h>

#include "host/EglDisplay.h"

namespace testkit {

OffscreenWindow::OffscreenWindow(int width, int height) {
  // SDL's video start keeps allocations for the life of the process (its EGL loader).
  [[maybe_unused]] LeakCheckPause sdlOwned;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  host::EglDisplay::PrepareWindowHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL);
  if (!window_) error_ = SDL_GetError();
}

OffscreenWindow::~OffscreenWindow() {
  if (window_) SDL_DestroyWindow(window_);
}

}  // namespace testkit
