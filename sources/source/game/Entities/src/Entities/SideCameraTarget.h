#pragma once
// The narrower targets of the side-view and predicting cameras. SideCameraTarget is what a
// side-view camera follows (the main character, buddy clones): a position, a velocity and three
// states of the target that the camera consults; PositionXPredictor answers where along the run the
// target will be at the next frame (the main character). Interfaces without data.
#include "core/TypeIdentity.h"

class SideCameraTarget {
  DECLARE_ROOT_TYPE_IDENTITY(SideCameraTarget, "SideCameraTarget")
 public:
  virtual void GetPosition(float out[3]) const = 0;
  virtual void GetVelocity(float out[3]) const = 0;
  virtual bool IsOnGround() const = 0;
  virtual bool HasSecondContact() const = 0;
  // Whether the target takes part in collisions (a target that does not cannot be falling).
  virtual bool IsColliding() const = 0;

 protected:
  SideCameraTarget() = default;
  SideCameraTarget(const SideCameraTarget&) = default;
  SideCameraTarget& operator=(const SideCameraTarget&) = default;
  ~SideCameraTarget() = default;
};

class PositionXPredictor {
  DECLARE_ROOT_TYPE_IDENTITY(PositionXPredictor, "PositionXPredictor")
 public:
  // The x along the run expected at the next frame.
  virtual float PredictX() const = 0;

 protected:
  PositionXPredictor() = default;
  PositionXPredictor(const PositionXPredictor&) = default;
  PositionXPredictor& operator=(const PositionXPredictor&) = default;
  ~PositionXPredictor() = default;
};
