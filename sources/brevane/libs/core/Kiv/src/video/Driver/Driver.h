#pragma once
// kiv::video::Driver: the video driver, as far as the engine's start-up wires it to the display.
#include "core/TypeIdentity.h"

namespace kiv {
class Display;
}

namespace kiv::video {

class Driver {
  DECLARE_ROOT_TYPE_IDENTITY(Driver, "Driver")
 public:
  Driver() = default;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  virtual ~Driver() = default;

  // Initialises the driver on a display newly installed as an engine sub-system.
  virtual bool Init(Display* display) = 0;
  // Forgets a display that is being replaced.
  virtual void DetachDisplay(Display* display) = 0;
};

}  // namespace kiv::video
