#pragma once
// CameraStaticEntity: a camera entity (record type "CameraStatic") that owns a static camera: a fixed
// position turning to look at its focus target, zooming to keep the target's apparent size within a
// band when "AutoZoom" asks for it. It observes the camera stack: when its camera leaves the stack,
// the camera gets the entity's settings back and its zoom rewound, so it starts unzoomed the next
// time it is shown.
#include <cstdint>
#include <memory>

#include "Cameras/CameraMgrObserver.h"
#include "Cameras/StaticCamera.h"
#include "Entities/CameraEntity.h"

class CameraStaticEntity : public CameraEntity, public CameraMgrObserver {
  DECLARE_TYPE_IDENTITY(CameraStaticEntity, "CameraStaticEntity", CameraEntity, CameraMgrObserver)
 public:
  static const kiv::String kRecordType;  // "CameraStatic"

  // Registers with the camera manager when one exists.
  explicit CameraStaticEntity(const EntityTemplate& entityTemplate);
  // Unregisters from the camera manager (while one exists), then deletes the camera.
  ~CameraStaticEntity() override;

  // Reads the record and builds the camera, then GameEntity::OnCreated.
  void OnCreated() override;
  // Moves the camera with the entity.
  void TransformChangedHook(std::uint32_t flags) override;

  BaseCamera* GetCamera() override { return camera_.get(); }
  const BaseCamera* GetCamera() const override { return camera_.get(); }
  StaticCamera* GetStaticCamera() const { return camera_.get(); }

  void OnCameraRemoved(BaseCamera* camera) override;

  float fieldOfView = kDefaultFieldOfView;
  CameraTarget* focusTarget = nullptr;
  float focusOffset[3] = {0, 0, 0};
  bool autoZoom = false;
  float minScreenSize = 0.2f;
  float maxScreenSize = 0.7f;
  std::uint32_t zoomDelay = 500;

 private:
  // Puts the auto-zoom settings into the camera and rewinds its zoom to the built field of view.
  void RestoreCamera();

  std::unique_ptr<StaticCamera> camera_;
};
