/*
 * Opens an SDL window and runs its events through an EventPump that is bound to the engine view
 * made beside it. Open comes first: until it succeeds there is no pump, so PumpEvents and
 * NextFrame return false and SetLifecycleHandler drops its handler.
 */
#include "host/DesktopWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "core/Log.h"
#include "host/EglDisplay.h"
#include "ios/EAGLView.h"

namespace host {

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() {
  // The pump was given raw pointers to the window and the view, so it goes before both; SDL video
  // stops last, once its window is gone.
  pump_.reset();
  view_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::Open(const char* title, int width, int height) {
#if defined(__SANITIZE_ADDRESS__)
  // What SDL and the window system's drivers allocate while starting is theirs to keep.
  __lsan::ScopedDisabler sdlOwned;
#endif
  // Has to precede the start of SDL video: without EGL under X11, EglDisplay::CreateContext
  // refuses the window's context.
  EglDisplay::PrepareWindowHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    KIV_LOG(kiv::kLogError, "[Host] no window system: %s", SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    KIV_LOG(kiv::kLogError, "[Host] cannot open the window: %s", SDL_GetError());
    return false;
  }
  view_ = std::make_unique<ios::EAGLView>();
  pump_ = std::make_unique<EventPump>(window_);
  pump_->SetView(view_.get());
  return true;
}

bool DesktopWindow::PumpEvents() { return pump_ && pump_->Pump(); }

void DesktopWindow::Wait(std::uint32_t ms) { SDL_Delay(ms); }

int DesktopWindow::RefreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  // SDL gives a rate of 0 when a mode leaves it unspecified; the desktop mode of the window's
  // display is then asked instead.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  const int index = SDL_GetWindowDisplayIndex(window_);
  if (index >= 0 && SDL_GetDesktopDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;
}

void DesktopWindow::SetScreenSaverEnabled(bool enabled) {
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool DesktopWindow::NextFrame() {
  SDL_Delay(kFrameMilliseconds);
  return PumpEvents();
}

void DesktopWindow::AttachController(ios::EAGLViewController& controller) { controller.SetView(view_.get()); }

void DesktopWindow::SetLifecycleHandler(LifecycleHandler* handler) {
  if (pump_) pump_->SetLifecycleHandler(handler);
}

}  // namespace host
