#pragma once
// CameraEntity: the base of every camera entity of the level. Each kind builds and owns one camera
// from its record; the level's camera priority layer and the scripts ask for it and push it on the
// camera manager (camera entities never push their camera themselves).
#include "Entities/Base/GameEntity.h"

class BaseCamera;
class CameraTarget;
namespace mirel {
class Path;
}

class CameraEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(CameraEntity, "CameraEntity", GameEntity)
 public:
  // The field of view a camera keeps when its record gives none (radians).
  static constexpr float kDefaultFieldOfView = 0.7853982f;

  explicit CameraEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // The entity's camera; null while there is none (a record that built none, or a kind that
  // carries none), which callers must expect.
  virtual BaseCamera* GetCamera() = 0;
  virtual const BaseCamera* GetCamera() const = 0;

 protected:
  // The camera-target part of the scene entity the path names; null for an empty path, an entity
  // not found or one that is no camera target (no message).
  static CameraTarget* FindCameraTarget(const mirel::Path& path);
};
