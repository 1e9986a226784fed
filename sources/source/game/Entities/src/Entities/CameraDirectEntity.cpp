/*
 * Builds a fixed-view camera from the record and keeps it in step with the entity's transform. The
 * record sync makes a new camera whenever "Fov" is present, fitting the angle to the screen first.
 * Transform changes then go straight to the camera, while those that come before it exists leave a
 * flag that the update clears once it has copied them.
 */
#include "Entities/CameraDirectEntity.h"

#include <algorithm>

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "scene/Camera.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kAspect4By3 = 1.3333334f;
constexpr float kAspect16By9 = 1.7777778f;

}  // namespace

const kiv::String CameraDirectEntity::kRecordType("CameraDirect");

CameraDirectEntity::CameraDirectEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  updateOrder = kUpdateOrder;
}

CameraDirectEntity::~CameraDirectEntity() = default;

void CameraDirectEntity::SyncTransformFromNode() {
  CameraEntity::SyncTransformFromNode();
  float fov = 0.0f;
  if (!GetFloat(kiv::String("Fov"), &fov)) return;
  bool overrideFov = false;
  GetBool(kiv::String("OverrideFov"), &overrideFov);
  float fov34 = 0.0f;
  if (overrideFov && GetFloat(kiv::String("Fov34"), &fov34)) {
    // Without a level there is no screen to fit: the 16:9 value stands.
    float aspect = kAspect16By9;
    if (GameLevel* level = GameLevel::Current()) aspect = level->GetMainCamera().GetAspect();
    // The divisor is the span from 4:3 to 16:9, so t runs from 0 to 1. With Fov 50 and Fov34 60,
    // an aspect of 1.6 gives t = 0.6 and 54 degrees.
    const float t = (std::clamp(aspect, kAspect4By3, kAspect16By9) - kAspect4By3) / 0.44444442f;
    fov = fov34 + (fov - fov34) * t;
  }
  const float offset = static_cast<float>(LevelFrameState::Instance().toggles.directCameraFovMod);
  fieldOfView = (fov + offset) * kDegreesToRadians;
  camera_ = std::make_unique<DirectCamera>(GetPosition(), GetRotation(), fieldOfView);
}

void CameraDirectEntity::TransformChangedHook(std::uint32_t flags) {
  CameraEntity::TransformChangedHook(flags);
  if (camera_)
    CopyTransform();
  else
    transformPending = 1;
}

void CameraDirectEntity::Update() {
  if (camera_ && transformPending) CopyTransform();
}

void CameraDirectEntity::CopyTransform() {
  camera_->SetPosition(GetPosition());
  const float* rotation = GetRotation();
  std::copy(rotation, rotation + 4, camera_->rotation);
  transformPending = 0;
}
