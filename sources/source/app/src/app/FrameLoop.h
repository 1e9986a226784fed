#pragma once
// The program's frame loop: the engine's display and video driver running frames of one scene,
// headless or in the host's window.
#include <cstdint>
#include <functional>
#include <string>

#include "host/EventsFile.h"

struct SDL_Window;

namespace app {

class Scene;

struct FrameLoopOptions {
  bool headless = true;
  int frames = 0;                           // 0: headless runs 60 frames, windowed runs until closed
  std::string pngOut;                       // the last frame is written here when set (a failure fails the run)
  std::uint32_t width = 640, height = 360;  // the headless surface (a window has its own size)
  // Headless: what a window system would deliver, by frame, as the game's run takes it: touches
  // reach the scene through the engine view, resigning or leaving for the background stops the
  // frames until the application is active again, terminating ends the run; a memory warning
  // finds nothing to purge.
  host::EventsFile events;
  SDL_Window* window = nullptr;  // the host's window (windowed runs)
};

// Runs the frames; returns the process exit code. Before each frame `next_frame` (when given)
// comes from the host: it handles the pending events and keeps the frames' pace; false ends the
// run. Each frame is presented by the display: in a window it is shown there, headless it stays
// in the main framebuffer. The driver is registered once, for the whole run. The scene stands in
// for the application: the engine view hands it the host's touches.
int RunFrames(const FrameLoopOptions& options, Scene& scene, const std::function<bool()>& nextFrame);

}  // namespace app
