#pragma once
// CameraCinematicEntity (record type "CameraCinematic"): a camera entity that shows the camera node
// of an animated decoration ("CinematicDeco"). Without that key the entity is left uncreated: no
// camera, and it is not activated.
#include <memory>

#include "Cameras/CinematicCamera.h"
#include "Entities/CameraEntity.h"

class Deco;

class CameraCinematicEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(CameraCinematicEntity, "CameraCinematicEntity", CameraEntity)
 public:
  explicit CameraCinematicEntity(const EntityTemplate& entityTemplate);
  ~CameraCinematicEntity() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }

  // Resolves the decoration; with a decoration, the camera of its model's first camera node placed
  // where the model's root node is, then GameEntity::OnCreated.
  void OnCreated() override;

  Deco* GetDeco() const { return deco_; }
  CinematicCamera* GetCinematicCamera() const { return camera_.get(); }

 private:
  Deco* deco_ = nullptr;
  std::unique_ptr<CinematicCamera> camera_;
};
