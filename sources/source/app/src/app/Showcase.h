#pragma once
// What the program shows while the game itself is not there yet: the engine's display and video
// driver running frames, headless or in the desktop window.
#include <SDL.h>

#include <string>

namespace app {

struct ShowcaseOptions {
  bool headless = true;
  int frames = 0;       // 0: headless runs 60 frames, windowed runs until closed
  std::string png_out;  // the last frame is written here when set
  SDL_Window* window = nullptr;
};

// Runs the frames; returns the process exit code. Before each frame `pump` (when given) handles
// the host's pending events and paces the frames; false ends the run. Each frame is presented by
// the display: in a window it is shown there, headless it stays in the main framebuffer.
int RunShowcase(const ShowcaseOptions& options, bool (*pump)(void*), void* pump_context);

}  // namespace app
