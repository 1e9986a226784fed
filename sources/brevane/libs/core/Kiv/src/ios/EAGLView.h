#pragma once
// The engine's view and its view controller. The view turns platform touches into surface-pixel
// positions for the game and closes the keyboard text input when the keyboard hides; the
// controller applies the allowed orientations and tells the orientation listeners about
// rotations. The platform layer feeds both from its own events.
#include <cstdint>
#include <functional>
#include <vector>

#include "ios/GameBridge.h"

namespace ios {

class EAGLViewDelegate {
 public:
  virtual ~EAGLViewDelegate() = default;
};

struct SurfaceSize {
  double width = 0;
  double height = 0;
};

// Where the view reads what it needs of the engine. Unset entries read the engine's own state:
// whether a current application exists (kiv::System::GetApplication), and the touch scale of the
// display in sub-system 0 (1 without a display).
struct ViewEnvironment {
  std::function<bool()> hasApplication;
  std::function<float()> touchScale;
};
void SetViewEnvironment(ViewEnvironment environment);

// A coordinate in points to surface pixels: toward zero, times the scale (single precision),
// toward zero again.
std::int32_t ScaleTouchCoordinate(double points, float scale);

class EAGLView {
 public:
  EAGLView();  // becomes the shared instance
  EAGLView(const EAGLView&) = delete;
  EAGLView& operator=(const EAGLView&) = delete;
  ~EAGLView();  // clears the shared instance when it is this view

  static EAGLView* SharedInstance();

  void TouchesBegan(const std::vector<Touch>& touches) { TouchesChangedWithEvent(touches); }
  void TouchesMoved(const std::vector<Touch>& touches) { TouchesChangedWithEvent(touches); }
  void TouchesEnded(const std::vector<Touch>& touches) { TouchesChangedWithEvent(touches); }
  void TouchesCancelled(const std::vector<Touch>& touches) { TouchesChangedWithEvent(touches); }
  // Forwards every touch, in order, with its scaled position; nothing before the game exists.
  void TouchesChangedWithEvent(const std::vector<Touch>& touches);

  // Closes the engine's keyboard text input.
  void KeyboardWillHide();

  bool ShouldAutorotateToInterfaceOrientation(int) const { return true; }
  std::uint32_t SupportedInterfaceOrientations() const { return 30; }

  EAGLViewDelegate* delegate() const { return delegate_; }
  void setDelegate(EAGLViewDelegate* d) { delegate_ = d; }
  bool autoresizesSurface() const { return autoresizesSurface_; }
  void setAutoresizesSurface(bool on) { autoresizesSurface_ = on; }
  SurfaceSize surfaceSize() const { return surfaceSize_; }

 private:
  EAGLViewDelegate* delegate_ = nullptr;
  bool autoresizesSurface_ = false;
  SurfaceSize surfaceSize_;
};

class EAGLViewController {
 public:
  EAGLViewController();  // becomes the shared instance
  EAGLViewController(const EAGLViewController&) = delete;
  EAGLViewController& operator=(const EAGLViewController&) = delete;
  virtual ~EAGLViewController();

  static EAGLViewController* SharedInstance();

  // The controller's view (not owned).
  void SetView(EAGLView* view) { view_ = view; }
  EAGLView* View() const { return view_; }

  // Mask of the allowed orientations (30 when all are allowed).
  std::uint32_t SupportedInterfaceOrientations() const;
  bool ShouldAutorotateToInterfaceOrientation(int platformValue) const;
  int PreferredInterfaceOrientationForPresentation() const;
  void DidRotateFromInterfaceOrientation(int previousPlatformValue);

 private:
  EAGLView* view_ = nullptr;
};

}  // namespace ios
