#pragma once
// The face through which the level enters an object in its update list: the level keeps the
// object there while IsUpdatable and IsUpdateEnabled both answer true and calls Update once per
// frame, ordered by updateOrder (higher first).
#include <cstdint>

#include "core/TypeIdentity.h"

class BaseUpdatable {
  DECLARE_ROOT_TYPE_IDENTITY(BaseUpdatable, "BaseUpdatable")
 public:
  virtual ~BaseUpdatable();
  virtual bool IsUpdatable() const { return true; }
  // Entity classes answer with the update bit of their entity flags.
  virtual bool IsUpdateEnabled() const = 0;
  // The per-frame work; the object reads the frame time itself. Nothing by default. Defined out of
  // line: with the empty body in view the compiler guards every call of the level's walk with a
  // test for it, which costs the walk more than the calls it would save.
  virtual void Update();

  std::int32_t updateOrder = 0;

 protected:
  BaseUpdatable() = default;
  BaseUpdatable(const BaseUpdatable&) = default;
  BaseUpdatable& operator=(const BaseUpdatable&) = default;
};
