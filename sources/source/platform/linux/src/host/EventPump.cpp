/*
 * Drains SDL's queue and routes each event by type. Fingers, the left mouse button and the finger
 * keys become touches that reach the engine view through Deliver, typed text goes to the
 * registered text field, and window and application events go to the lifecycle handler when one is
 * set. A key press is offered to HandleFingerKey first and reaches HandleKey only when that
 * declines it. The mouse flag and the two key masks remember what is held, so that a release or a
 * loss of focus can end the touch its press began.
 */
#include "host/EventPump.h"

#include "ios/EAGLView.h"
#include "ios/KeyboardTextField.h"

namespace host {

EventPump::EventPump(SDL_Window* window) : window_(window) {}

ios::EAGLView* EventPump::View() const { return view_ ? view_ : ios::EAGLView::SharedInstance(); }

bool EventPump::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  // Nothing here clears the flag again, so after a quit event later calls return false too, though
  // they still handle what is pending.
  return !quit_;
}

bool EventPump::WindowSize(std::uint32_t windowId, double& w, double& h) const {
  SDL_Window* window = window_ ? window_ : SDL_GetWindowFromID(windowId);
  if (!window) return false;
  int iw = 0, ih = 0;
  // This is the size in window units, not pixels. Mouse events use the same units, so finger and
  // mouse positions agree on a scaled display.
  SDL_GetWindowSize(window, &iw, &ih);
  w = iw;
  h = ih;
  return iw > 0 && ih > 0;
}

void EventPump::Deliver(ios::TouchPhase phase, std::uint64_t id, double x, double y) {
  ios::EAGLView* view = View();
  if (!view) return;
  // One touch per call: fingers that move together arrive in separate calls, told apart by their
  // ids.
  const std::vector<ios::Touch> touches{{id, phase, x, y}};
  switch (phase) {
    case ios::TouchPhase::kBegan:
      view->TouchesBegan(touches);
      break;
    case ios::TouchPhase::kMoved:
      view->TouchesMoved(touches);
      break;
    case ios::TouchPhase::kEnded:
      view->TouchesEnded(touches);
      break;
    default:
      view->TouchesCancelled(touches);
      break;
  }
}

void EventPump::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      double w = 0, h = 0;
      // SDL gives finger positions as fractions of the window, so they mean nothing without its
      // size. In a 400 x 800 window, 0.25 and 0.5 become 100 and 400.
      if (!WindowSize(event.tfinger.windowID, w, h)) return;
      const ios::TouchPhase phase = event.type == SDL_FINGERDOWN ? ios::TouchPhase::kBegan
                                    : event.type == SDL_FINGERUP ? ios::TouchPhase::kEnded
                                                                 : ios::TouchPhase::kMoved;
      // Finger ids are small non-negative numbers; the mouse's id has the top bit set.
      Deliver(phase, static_cast<std::uint64_t>(event.tfinger.fingerId) & ~kMouseTouchId, event.tfinger.x * w,
              event.tfinger.y * h);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL makes up from touches are already delivered as fingers.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) return;
      // Motion and release count only while this is set, so a release without a press seen here
      // sends no touch.
      mouseDown_ = true;
      Deliver(ios::TouchPhase::kBegan, kMouseTouchId, event.button.x, event.button.y);
      return;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
      Deliver(ios::TouchPhase::kMoved, kMouseTouchId, event.motion.x, event.motion.y);
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
      mouseDown_ = false;
      Deliver(ios::TouchPhase::kEnded, kMouseTouchId, event.button.x, event.button.y);
      return;
    case SDL_TEXTINPUT:
      if (ios::KeyboardTextField* field = ios::RegisteredKeyboardTextField()) field->InsertText(event.text.text);
      return;
    case SDL_KEYDOWN:
      // With a text field shown this declines Enter, which then goes on to HandleKey and presses
      // return in the field.
      if (HandleFingerKey(event.key, true)) return;
      HandleKey(event.key);
      return;
    case SDL_KEYUP:
      HandleFingerKey(event.key, false);
      return;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      if (lifecycle_) lifecycle_->OnEnterBackground();
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      if (lifecycle_) lifecycle_->OnBecomeActive();
      return;
    case SDL_APP_LOWMEMORY:
      if (lifecycle_) lifecycle_->OnMemoryWarning();
      return;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      // Set before the handler runs, so QuitRequested is already true inside OnQuit.
      quit_ = true;
      if (lifecycle_) lifecycle_->OnQuit();
      return;
    default:
      return;
  }
}

bool EventPump::HandleFingerKey(const SDL_KeyboardEvent& e, bool down) {
  std::uint8_t bit = 0;
  if (e.keysym.sym == SDLK_SPACE) bit = 1;
  if (e.keysym.sym == SDLK_UP) bit = 2;
  if (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER) bit = 4;
  if (bit == 0) return false;
  if (down) {
    // A shown text field takes the keys; a held key's repeats change nothing.
    if (ios::RegisteredKeyboardTextField()) return false;
    // Repeats stop here and are reported as handled, so they neither press the button again nor
    // reach HandleKey.
    if ((fingerKeys_ | buttonKeys_) & bit) return true;
    // Only a key that finds no finger down may press a button; one that joins a held finger just
    // adds its bit.
    if (fingerKeys_ == 0 && lifecycle_ && lifecycle_->OnPressMainButton()) {
      buttonKeys_ = static_cast<std::uint8_t>(buttonKeys_ | bit);
      return true;
    }
    double w = 0, h = 0;
    if (!WindowSize(e.windowID, w, h)) return true;
    // Space sets the mask to 1 and begins the touch; the up arrow makes it 3 without a second one.
    // Releasing space leaves 2, and releasing the arrow leaves 0, which ends the touch.
    const bool first = fingerKeys_ == 0;
    fingerKeys_ = static_cast<std::uint8_t>(fingerKeys_ | bit);
    if (first) Deliver(ios::TouchPhase::kBegan, kKeyTouchId, w * 0.5, h * 0.5);
    return true;
  }
  // Releases are worked off even when a text field has appeared since the press, so no bit is left
  // behind.
  if (buttonKeys_ & bit) {
    buttonKeys_ = static_cast<std::uint8_t>(buttonKeys_ & ~bit);
    return true;
  }
  if (!(fingerKeys_ & bit)) return true;
  fingerKeys_ = static_cast<std::uint8_t>(fingerKeys_ & ~bit);
  if (fingerKeys_ != 0) return true;
  double w = 0, h = 0;
  // The result is not needed: without a window the sizes stay 0 and the touch still gets its end,
  // at 0, 0.
  WindowSize(e.windowID, w, h);
  Deliver(ios::TouchPhase::kEnded, kKeyTouchId, w * 0.5, h * 0.5);
  return true;
}

void EventPump::CancelKeyFinger() {
  buttonKeys_ = 0;
  if (fingerKeys_ == 0) return;
  // Cleared before the touch is cancelled; a release that arrives later finds no bit and sends no
  // second end.
  fingerKeys_ = 0;
  Deliver(ios::TouchPhase::kCancelled, kKeyTouchId, 0, 0);
}

void EventPump::HandleKey(const SDL_KeyboardEvent& e) {
  ios::KeyboardTextField* field = ios::RegisteredKeyboardTextField();
  if (!field) {
    // A held key's repeats would press back once per repeat.
    const bool backKey = e.keysym.sym == SDLK_ESCAPE || e.keysym.sym == SDLK_AC_BACK;
    if (backKey && !e.repeat && lifecycle_) lifecycle_->OnBack();
    return;
  }
  switch (e.keysym.sym) {
    case SDLK_BACKSPACE:
      field->DeleteBackward();
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      field->PressReturn();
      break;
    case SDLK_ESCAPE:
      // Dismissing the keyboard ends text input, as hiding the on-screen keyboard does.
      if (ios::EAGLView* view = View()) view->KeyboardWillHide();
      break;
    default:
      break;
  }
}

void EventPump::HandleWindowEvent(const SDL_WindowEvent& e) {
  // A pump without a window of its own takes the events of any window.
  if (window_ && e.windowID != SDL_GetWindowID(window_)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A held mouse button will not be released to us: end its touch.
      if (mouseDown_) {
        mouseDown_ = false;
        Deliver(ios::TouchPhase::kCancelled, kMouseTouchId, 0, 0);
      }
      // Held touches are cancelled before the application hears that it resigns active.
      CancelKeyFinger();
      if (lifecycle_) lifecycle_->OnResignActive();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (lifecycle_) lifecycle_->OnEnterBackground();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (lifecycle_) lifecycle_->OnBecomeActive();
      break;
    default:
      break;
  }
}

}  // namespace host
