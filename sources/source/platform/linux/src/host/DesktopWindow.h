#pragma once
// The desktop's stand-in for the phone's window: an SDL window ready for the windowed display
// (GLES over EGL), the engine view that receives its touches, and the event pump that feeds the
// view, the keyboard text field and the application's lifecycle. Headless runs make none of this.
//
//   host::DesktopWindow window;
//   if (!window.Open("Brevane", 1280, 720)) ...;          // SDL video, the window, the view
//   display = std::make_unique<host::EglDisplay>(window.Window());
//   while (window.NextFrame()) { ...one frame... }
#include <cstdint>
#include <memory>

#include "host/EventPump.h"

namespace ios {
class EAGLView;
class EAGLViewController;
}  // namespace ios

namespace host {

class DesktopWindow {
 public:
  // The wait of one frame at about 60 frames a second.
  static constexpr unsigned kFrameMilliseconds = 16;

  DesktopWindow();
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Starts SDL video and opens a resizable window of width x height points; false (with a log
  // line) when there is no display to open it on.
  bool Open(const char* title, int width, int height);
  // Handles pending events; false once the window was asked to close.
  bool PumpEvents();
  // Keeps the frames' pace (about 60 a second: a frame's time passes), then handles the pending
  // events; false once the window was asked to close.
  bool NextFrame();
  // Waits ms milliseconds (the game's launch paces its frames itself).
  static void Wait(std::uint32_t ms);
  // The desktop's idle timer is the screen saver: the game keeps it off while it runs.
  static void SetScreenSaverEnabled(bool enabled);

  // The root view controller shows the engine view.
  void AttachController(ios::EAGLViewController& controller);
  void SetLifecycleHandler(LifecycleHandler* handler);

  // The refresh rate in Hz of the display the window is on; 0 when the window system reports none.
  int RefreshRate() const;

  SDL_Window* Window() const { return window_; }
  ios::EAGLView* View() const { return view_.get(); }

 private:
  SDL_Window* window_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<ios::EAGLView> view_;
  std::unique_ptr<EventPump> pump_;
};

}  // namespace host
