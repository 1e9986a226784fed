#pragma once
// The program's frame loop: the engine's display and video driver running frames of one scene,
// headless or in the host's window.
#include <functional>
#include <string>

struct SDL_Window;

namespace app {

class Scene;

struct FrameLoopOptions {
  bool headless = true;
  int frames = 0;                // 0: headless runs 60 frames, windowed runs until closed
  std::string png_out;           // the last frame is written here when set
  SDL_Window* window = nullptr;  // the host's window (windowed runs)
};

// Runs the frames; returns the process exit code. Before each frame `next_frame` (when given)
// comes from the host: it handles the pending events and keeps the frames' pace; false ends the
// run. Each frame is presented by the display: in a window it is shown there, headless it stays
// in the main framebuffer. The driver is registered once, for the whole run.
int RunFrames(const FrameLoopOptions& options, Scene& scene, const std::function<bool()>& next_frame);

}  // namespace app
