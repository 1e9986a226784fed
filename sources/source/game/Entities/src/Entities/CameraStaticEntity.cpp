/*
 * Reads the record into the entity's public settings, builds a StaticCamera from them and copies
 * the auto-zoom part into it through RestoreCamera. The same copy runs again when the camera
 * leaves the stack, so the entity's fields are the lasting settings and the camera's are working
 * values.
 */
#include "Entities/CameraStaticEntity.h"

#include <algorithm>
#include <cstdint>

#include "Cameras/CameraManager.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

const kiv::String CameraStaticEntity::kRecordType("CameraStatic");

CameraStaticEntity::CameraStaticEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  if (CameraManager* manager = CameraManager::Instance()) manager->Add(this);
}

CameraStaticEntity::~CameraStaticEntity() {
  if (CameraManager* manager = CameraManager::Instance()) manager->Remove(this);
}

void CameraStaticEntity::OnCreated() {
  // Without "Fov" the camera keeps the usual 45-degree view: a field of view of 0 would leave it
  // with no picture at all.
  float fov = 0.0f;
  fieldOfView = GetFloat(kiv::String("Fov"), &fov) ? fov * kDegreesToRadians : kDefaultFieldOfView;

  mirel::Path path;
  GetPath(kiv::String("FocusTarget"), &path);
  if (path.components.Empty()) {
    KIV_LOG(kiv::kLogError, "[%s] 'FocusTarget' param is empty! Camera name - '%s'", "CameraStaticEntity",
            GetName().CStr());
  } else {
    focusTarget = FindCameraTarget(path);
  }
  GetVec3f(kiv::String("FocusOffset"), focusOffset);

  // Must exist before the auto-zoom block, since RestoreCamera dereferences it without a check.
  camera_ = std::make_unique<StaticCamera>(GetPosition(), focusTarget, focusOffset, fieldOfView);

  GetBool(kiv::String("AutoZoom"), &autoZoom);
  if (autoZoom) {
    GetU32(kiv::String("ZoomDelay"), &zoomDelay);
    std::uint32_t percent = 0;
    // A percentage of 30 becomes 0.3; a missing key keeps the default from the header.
    if (GetU32(kiv::String("MinScreenSizePercent"), &percent)) minScreenSize = static_cast<float>(percent) * 0.01f;
    if (GetU32(kiv::String("MaxScreenSizePercent"), &percent)) maxScreenSize = static_cast<float>(percent) * 0.01f;
    RestoreCamera();
  }
  GameEntity::OnCreated();
}

void CameraStaticEntity::TransformChangedHook(std::uint32_t flags) {
  CameraEntity::TransformChangedHook(flags);
  // The hook can run before OnCreated has built the camera.
  if (camera_) camera_->SetPosition(GetPosition());
}

void CameraStaticEntity::OnCameraRemoved(BaseCamera* camera) {
  // The null test matters before the camera is built: a null argument would equal the empty
  // pointer and RestoreCamera would dereference it.
  if (camera && camera == camera_.get()) RestoreCamera();
}

void CameraStaticEntity::RestoreCamera() {
  StaticCamera& camera = *camera_;
  camera.autoZoom = autoZoom;
  camera.minScreenSize = minScreenSize;
  camera.maxScreenSize = maxScreenSize;
  FloatTween& tween = camera.fovTween;
  // All three values are the same, so the stopped tween rests at the built field of view.
  tween.from = tween.current = tween.target = camera.fieldOfView;
  // Capped because a larger unsigned delay would not fit the signed duration.
  tween.duration = static_cast<std::int32_t>(std::min<std::uint32_t>(zoomDelay, INT32_MAX));
  tween.elapsed = 0;
  tween.running = false;
}
