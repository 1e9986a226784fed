#pragma once
// Anything a camera can follow. Cameras hold their target as a CameraTarget (found with Cast) and
// never own it; the four queries are all they use of it.
#include "core/TypeIdentity.h"

class CameraTarget {
  DECLARE_ROOT_TYPE_IDENTITY(CameraTarget, "CameraTarget")
 public:
  virtual void GetTargetPosition(float out[3]) const = 0;
  // A quaternion (x, y, z, w).
  virtual void GetTargetRotation(float out[4]) const = 0;
  virtual float GetTargetRadius() const = 0;
  // The point to aim at; for the game's entities the position again.
  virtual void GetTargetAimPosition(float out[3]) const = 0;
  // Declared after the queries: an object is never destroyed through this interface alone.
  virtual ~CameraTarget();

 protected:
  CameraTarget() = default;
  CameraTarget(const CameraTarget&) = default;
  CameraTarget& operator=(const CameraTarget&) = default;
};
