#pragma once
// The desktop's event pump: turns SDL window events into what the phone platform would deliver
// to the engine — touches for the engine view (fingers, and the left mouse button as one finger),
// keyboard text for the keyboard text field, the space bar and the up arrow as a finger at the
// middle of the window while no text field is shown (held while either key is held), Escape (and
// the keyboard's browser-back key) as the phone's back key while no text field is shown, and
// application lifecycle calls (focus lost: resign
// active; minimised: enter background; focus back: become active; low memory: memory warning;
// quit or the system terminating the application: quit). Headless runs have no SDL at
// all and create no pump.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "ios/GameBridge.h"

namespace ios {
class EAGLView;
class KeyboardTextField;
}  // namespace ios

namespace host {

// The application delegate's lifecycle entries.
class LifecycleHandler {
 public:
  virtual ~LifecycleHandler() = default;
  virtual void OnResignActive() {}
  virtual void OnEnterBackground() {}
  virtual void OnBecomeActive() {}
  virtual void OnQuit() {}
  virtual void OnMemoryWarning() {}
  // Enter, the space bar or the up arrow went down: answers whether the application pressed a
  // button for it (the focused one, else its screen's main button); when not, the key stands for a
  // finger at the window's middle.
  virtual bool OnPressMainButton() { return false; }
  // The phone's back key: Escape or the browser-back key went down while no text field is shown.
  virtual void OnBack() {}
};

class EventPump {
 public:
  // Id of the touch that stands for the mouse; finger ids come from the touch device.
  static constexpr std::uint64_t kMouseTouchId = 1ull << 63;
  // Id of the touch that stands for Enter, the space bar and the up arrow.
  static constexpr std::uint64_t kKeyTouchId = 1ull << 62;

  // window: the engine's window (its size turns normalised finger positions into points); null
  // takes the window named by each event.
  explicit EventPump(SDL_Window* window);

  void SetLifecycleHandler(LifecycleHandler* handler) { lifecycle_ = handler; }
  // The view that receives touches (default: the engine view's shared instance).
  void SetView(ios::EAGLView* view) { view_ = view; }

  // Handles every pending event; false once quitting was asked for.
  bool Pump();
  void HandleEvent(const SDL_Event& event);
  bool QuitRequested() const { return quit_; }

 private:
  ios::EAGLView* View() const;
  void Deliver(ios::TouchPhase phase, std::uint64_t id, double x, double y);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void HandleKey(const SDL_KeyboardEvent& e);
  // Enter, the space bar and the up arrow: pressed (true) or released; false for other keys. The
  // first key down presses the application's main button when it has one; otherwise the keys are
  // one finger at the window's middle while any of them is held.
  bool HandleFingerKey(const SDL_KeyboardEvent& e, bool down);
  // Ends the keys' touch, cancelled, when it is down (focus lost).
  void CancelKeyFinger();
  bool WindowSize(std::uint32_t windowId, double& w, double& h) const;

  SDL_Window* window_;
  ios::EAGLView* view_ = nullptr;
  LifecycleHandler* lifecycle_ = nullptr;
  bool mouseDown_ = false;
  // The finger keys held: bit 0 the space bar, bit 1 the up arrow, bit 2 Enter.
  std::uint8_t fingerKeys_ = 0;
  // The keys held that pressed a button (their release does nothing).
  std::uint8_t buttonKeys_ = 0;
  bool quit_ = false;
};

}  // namespace host
