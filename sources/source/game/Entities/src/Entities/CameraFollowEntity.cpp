/*
 * Reads the required keys in order and gives up at the first one missing, before the camera and
 * the base creation step; fields read up to then keep their new values.
 */
#include "Entities/CameraFollowEntity.h"

#include "mirel/Path.h"
#include "mirel/Project.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

const kiv::String CameraFollowEntity::kRecordType("CameraFollow");

void CameraFollowEntity::OnCreated() {
  if (!GetFloat(kiv::String("Distance"), &distance)) return;
  if (!GetFloat(kiv::String("Height"), &height)) return;
  if (!GetFloat(kiv::String("Fov"), &fieldOfView)) return;
  fieldOfView *= kDegreesToRadians;
  mirel::Path path;
  GetPath(kiv::String("FocusTarget"), &path);
  if (!path.components.Empty()) {
    mirel::Project* project = mirel::Project::Instance();
    // The focus target is optional: an empty path or an entity that is no GameEntity leaves the
    // field as it was, and the camera is still built.
    if (GameEntity* entity = project ? kiv::Cast<GameEntity>(project->FindEntity(path)) : nullptr) focusTarget = entity;
  }
  if (!GetVec3f(kiv::String("FocusOffset"), focusOffset)) return;
  if (!GetBool(kiv::String("TestCollisions"), &testCollisions)) return;

  camera_ = std::make_unique<FollowCameraEx>(focusTarget, focusOffset, distance, height, fieldOfView);
  camera_->testCollisions = testCollisions;
  GameEntity::OnCreated();
}
