#pragma once
// A camera entity: its camera gives the field of view, position and rotation; with a target it
// turns to look at the target.
#include "Entities/Base/GameEntity.h"

class BaseCamera;

class CameraEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(CameraEntity, "CameraEntity", GameEntity)
 public:
  explicit CameraEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The camera the priority layer and the scripts push on the camera stack; null for an entity that
  // carries none (the kinds of camera entity give theirs).
  virtual BaseCamera* GetCamera() { return nullptr; }
  virtual const BaseCamera* GetCamera() const { return nullptr; }

  void SetTarget(Entity* target) { target_ = target; }
  Entity* GetTarget() const { return target_; }
  // The rotation the camera has now: looking at the target when it has one (and is not at the
  // target's position), else its own rotation.
  void GetOrientation(float out[4]) const;
  // The rotation of a camera at `eye` that looks at `target` with world up (0, 0, 1): its forward
  // (0, -1, 0) turns towards the target and its right axis stays horizontal. A target straight
  // above or below uses (0, 1, 0) as the reference up. False (out untouched) when the points
  // coincide.
  static bool LookAtRotation(const float eye[3], const float target[3], float out[4]);

  float fieldOfView = 0.7853982f;

 private:
  Entity* target_ = nullptr;
};
