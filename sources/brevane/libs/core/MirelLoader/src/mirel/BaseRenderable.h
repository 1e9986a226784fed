#pragma once
// The face through which the level enters an object in its render list: the level keeps the
// object there while IsRenderable and IsRenderEnabled both answer true and calls Render every
// frame.
#include <cstdint>

#include "core/TypeIdentity.h"

class BaseRenderable {
  DECLARE_ROOT_TYPE_IDENTITY(BaseRenderable, "BaseRenderable")
 public:
  // Entity classes answer with the render bit of their entity flags.
  virtual bool IsRenderEnabled() const = 0;
  virtual bool IsRenderable() const { return true; }
  virtual void Render() = 0;

  std::int32_t renderOrder = 0;

 protected:
  // No object is destroyed through this interface, so it has no virtual destructor.
  BaseRenderable() = default;
  BaseRenderable(const BaseRenderable&) = default;
  BaseRenderable& operator=(const BaseRenderable&) = default;
  ~BaseRenderable() = default;
};
