#pragma once
// kiv::Display: the engine's display, installed as engine sub-system 0. This is the part the engine
// core relies on; the platform's display implements it.
#include "core/TypeIdentity.h"

namespace kiv {

// A rendering context record of the display (the main one or one shared with it); opaque here.
class DisplayContext;

class Display {
  DECLARE_ROOT_TYPE_IDENTITY(Display, "Display")
 public:
  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  virtual ~Display() = default;

  // A new context in the main context's share group for a graphics job lane, or null when the
  // display is not active. The context stays the display's.
  virtual DisplayContext* CreateSharedContext() = 0;
  // Makes a context (null: none) current on the calling thread; false when refused.
  virtual bool MakeCurrent(DisplayContext* context) = 0;
};

}  // namespace kiv
