#pragma once
// The face through which the level enters an object in its list of shadow casters: the object's
// cast group (0: never casts) must be set and not above the device's. The level render asks every
// caster to add itself to the shadow pass.
#include <cstdint>

#include "core/TypeIdentity.h"

class ShadowCastable {
  DECLARE_ROOT_TYPE_IDENTITY(ShadowCastable, "ShadowCastable")
 public:
  // Adds the object to the scene pass of the "shadowmap" feature; nothing here.
  virtual void AddToShadowPass() {}
  // Whether the shadow is to be drawn now (decorations answer their render bit).
  virtual bool IsShadowVisible() const = 0;

  std::int32_t castGroup = 0;

 protected:
  // No object is destroyed through this interface, so it has no virtual destructor.
  ShadowCastable() = default;
  ShadowCastable(const ShadowCastable&) = default;
  ShadowCastable& operator=(const ShadowCastable&) = default;
  ~ShadowCastable() = default;
};
