/*
 * Builds a RailCamera from the record by sampling a temporary spline through the rail points and
 * passing the samples on. ReadFov must run before OnCreated, which hands the field of view to the
 * camera. A push of the entity's own camera arms a flag that the next transform change uses up to
 * shift the rail.
 */
#include "Entities/CameraRailEntity.h"

#include "Cameras/CameraManager.h"
#include "Entities/CameraPathPoints.h"
#include "Entities/PathEntity.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {
constexpr float kDegrees = 3.1415927f / 180.0f;
}  // namespace

CameraRailEntity::CameraRailEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  if (CameraManager* manager = CameraManager::Instance()) manager->Add(this);
}

CameraRailEntity::~CameraRailEntity() {
  if (CameraManager* manager = CameraManager::Instance()) manager->Remove(this);
  camera_.reset();
}

void CameraRailEntity::ReadFov() {
  GameEntity::SyncTransformFromNode();
  float degrees = 0.0f;
  GetFloat(kiv::String("Fov"), &degrees);
  fov_ = degrees * kDegrees;
}

void CameraRailEntity::OnCreated() {
  const kiv::String focusKey("FocusTarget");
  focusTarget_ = nullptr;
  mirel::Path reference;
  // An absent or unresolved target is logged below but does not stop creation: the camera is then
  // built with a null target.
  if (HasParamValue(focusKey, 0) && GetPath(focusKey, &reference)) focusTarget_ = FindCameraTarget(reference);
  if (!focusTarget_) {
    KIV_LOG(kiv::kLogError, "[%s] The camera '%s' needs a valid focus target", "CameraRailEntity",
            GetName().IsNull() ? "" : GetName().CStr());
  }
  GetVec3f(kiv::String("FocusOffset"), focusOffset_);
  std::int32_t railMode = 0;
  GetInt(kiv::String("RailMode"), &railMode);
  float distance = 0.0f, railWidth = 0.0f;
  GetFloat(kiv::String("Distance"), &distance);
  GetFloat(kiv::String("RailWidth"), &railWidth);
  const CameraPathInterpolation interpolation = CameraPathInterpolation::Read(
      *this, kiv::String("InterpType"), kiv::String("NumSamples"), kiv::String("Tension"), kiv::String("Bias"));

  // The spline is only a way to sample the rail; the camera keeps the samples.
  const CameraPathPoints points = CameraPathPoints::Read(*this, kiv::String("RailPoints"));
  // Stays empty when the record lists no points, and the camera is then given a count of 0.
  std::vector<float> rail;
  if (points.Count() > 0) {
    const Path spline(points.positions.data(), points.Count(), nullptr, nullptr, interpolation.kind,
                      interpolation.numSamples, PathEntity::kDebugColour, 0.0f, interpolation.tension,
                      interpolation.bias);
    const float* first = spline.Point(0);
    // The samples are read as one contiguous run of three floats each and copied, because the
    // spline ends with this block. With 40 samples, 120 floats are copied and the division by 3
    // below gives 40 again.
    rail.assign(first, first + 3 * static_cast<std::size_t>(spline.PointCount()));
  }
  camera_ = std::make_unique<RailCamera>(GetPosition(), focusTarget_, focusOffset_, railMode, rail.data(),
                                         rail.size() / 3, fov_, distance, railWidth);
  GameEntity::OnCreated();
}

void CameraRailEntity::SyncCamera() {
  if (!camera_ || !pushed_) return;
  pushed_ = false;
  camera_->MoveRail(GetPosition());
  // Set after the move, so that the new choice of segment works on the shifted rail.
  camera_->needsInit = true;
}

void CameraRailEntity::OnCameraPushed(BaseCamera* camera) {
  if (camera_ && camera == camera_.get()) pushed_ = true;
}
