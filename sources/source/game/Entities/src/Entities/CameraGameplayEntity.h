#pragma once
// CameraGameplayEntity: the level's gameplay camera entity (record type "CameraGameplay"). It reads
// the gameplay camera's parameters from its record and owns the side-box camera that follows the
// runner. On a wide screen it blends its parameters toward those of its "_widescreen" sibling.
#include <memory>

#include "Entities/CameraEntity.h"
#include "Entities/SideBoxCamera.h"

class CameraGameplayEntity : public CameraEntity {
  DECLARE_TYPE_IDENTITY(CameraGameplayEntity, "CameraGameplayEntity", CameraEntity)
 public:
  explicit CameraGameplayEntity(const EntityTemplate& entityTemplate);
  ~CameraGameplayEntity() override;

  // GameEntity's sync, then the parameters from the record (again when the record is re-applied).
  void SyncTransformFromNode() override;
  // Finds the wide-screen sibling, makes the side-box camera and gives it the parameters blended
  // for the level camera's aspect, then GameEntity::OnCreated.
  void OnCreated() override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  SideBoxCamera* GetSideBoxCamera() const { return camera_.get(); }

  // Reads every parameter key of the record; a missing key leaves its field as it is.
  void ReadParams();
  // Blends params toward the sibling's for aspect: 4:3 or narrower keeps the own values, 16:9 or
  // wider takes the sibling's; rotations by spherical interpolation.
  void ApplyAspect(float aspect);

  GameplayCameraParams params;
  float aspect = 0.0f;
  CameraGameplayEntity* widescreenVariant = nullptr;  // not owned

 private:
  std::unique_ptr<SideBoxCamera> camera_;
};
