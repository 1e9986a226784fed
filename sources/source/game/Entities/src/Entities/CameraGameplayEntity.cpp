/*
 * Fills one parameter set from the record, blends it with that of a wide-screen sibling and hands
 * the result to the side-box camera. The record sync reads the values; creation then finds the
 * sibling by name, blends for the level camera's aspect and passes the set on. The blend is
 * written back into the same set, so the order of these steps matters.
 */
#include "Entities/CameraGameplayEntity.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <string>

#include "GameLevel/GameLevel.h"
#include "core/Quaternion.h"
#include "mirel/Project.h"
#include "scene/Camera.h"

namespace {

constexpr char kWidescreen[] = "_widescreen";

// Tells whether the suffix occurs anywhere in the name, whatever its case: "Cam_WideScreen_2"
// matches.
bool HasWidescreenInName(const kiv::String& name) {
  if (name.IsNull()) return false;
  const char* text = name.CStr();
  const std::size_t length = std::strlen(text);
  const std::size_t n = sizeof(kWidescreen) - 1;
  // Comparing start + n with the length, rather than subtracting, keeps the unsigned arithmetic
  // from wrapping when the name is shorter than the suffix.
  for (std::size_t start = 0; start + n <= length; ++start) {
    std::size_t i = 0;
    while (i < n && std::tolower(static_cast<unsigned char>(text[start + i])) == kWidescreen[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

float Mix(float own, float other, float t) { return own * (1.0f - t) + other * t; }

// Delays are mixed in double, since a float cannot hold every 32-bit integer, and the fraction is
// dropped: 100 and 201 at t = 0.5 give 150.
std::uint32_t Mix(std::uint32_t own, std::uint32_t other, float t) {
  const double w = static_cast<double>(t);
  return static_cast<std::uint32_t>(static_cast<double>(own) * (1.0 - w) + static_cast<double>(other) * w);
}

}  // namespace

CameraGameplayEntity::CameraGameplayEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {}

CameraGameplayEntity::~CameraGameplayEntity() { camera_.reset(); }

void CameraGameplayEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  ReadParams();
}

void CameraGameplayEntity::ReadParams() {
  GameplayCameraParams& p = params;
  GetQuatf(kiv::String("Rotation"), p.rotation);
  float degrees = 0.0f;
  if (GetFloat(kiv::String("Fov"), &degrees)) p.fov = degrees * 3.1415927f / 180.0f;
  // Advance and Distance are stored with their sign turned, Height as it is read: a Distance of 12
  // puts -12 in offset[1].
  float advance = -p.offset[0];
  float distance = -p.offset[1];
  if (GetFloat(kiv::String("Advance"), &advance)) p.offset[0] = -advance;
  if (GetFloat(kiv::String("Distance"), &distance)) p.offset[1] = -distance;
  GetFloat(kiv::String("Height"), &p.offset[2]);
  GetU32(kiv::String("TargetSmoothDelay"), &p.targetSmoothDelay);
  GetFloat(kiv::String("TopScrollOffsetDelta"), &p.topScrollOffsetDelta);
  GetFloat(kiv::String("BottomScrollOffsetDelta"), &p.bottomScrollOffsetDelta);
  GetFloat(kiv::String("BottomScrollOffsetDeltaFall"), &p.bottomScrollOffsetDeltaFall);
  GetFloat(kiv::String("FallZSpeedDotProductLimit"), &p.fallZSpeedDotProductLimit);
  GetFloat(kiv::String("FallAltitudeLimit"), &p.fallAltitudeLimit);
  GetFloat(kiv::String("UpperAltitudeLimitTargetDistanceStretch"), &p.upperAltitudeLimit);
  GetFloat(kiv::String("LowerAltitudeLimitTargetDistanceStretch"), &p.lowerAltitudeLimit);
  GetU32(kiv::String("TargetDistanceStretchDelay"), &p.targetDistanceStretchDelay);
  GetFloat(kiv::String("TargetDistanceStretchValue"), &p.targetDistanceStretchValue);
  GetFloat(kiv::String("UpperTargetDistanceHardLimit"), &p.upperTargetDistanceHardLimit);
  GetFloat(kiv::String("LowerTargetDistanceHardLimit"), &p.lowerTargetDistanceHardLimit);
  GetFloat(kiv::String("ZoomOutHeight"), &p.zoomOutHeight);
  GetFloat(kiv::String("ZoomOutCoeficient"), &p.zoomOutCoeficient);
  GetFloat(kiv::String("ZoomOutMax"), &p.zoomOutMax);
  GetVec2f(kiv::String("SpeedZoomOutMin"), p.speedZoomOutMin);
  GetVec2f(kiv::String("SpeedZoomOutMax"), p.speedZoomOutMax);
  // The record gives the step per second of a 60 Hz frame; the camera takes it per update.
  float step = 0.0f;
  if (GetFloat(kiv::String("SpeedZoomOutDelay"), &step)) p.speedZoomOutStep = step / 60.0f;
  GetU32(kiv::String("ZoomInDelay"), &p.zoomInDelay);
}

void CameraGameplayEntity::ApplyAspect(float newAspect) {
  // The blend overwrites its own input, so a second call with the same aspect must do nothing.
  // With a fov of 0.8, a sibling's 1.0 and t = 0.5 the first pass gives 0.9; another would move it
  // on to 0.95.
  if (newAspect == aspect) return;
  aspect = newAspect;
  if (!widescreenVariant) return;
  // An undefined aspect (a view of no size) keeps the camera's own values.
  if (std::isnan(newAspect)) return;
  // An aspect of 1.5 gives t = 0.375, so the sibling counts for three eighths; 2.35 is clamped to
  // 16:9 and gives t = 1.
  const float t = (std::clamp(newAspect, 1.3333334f, 1.7777778f) - 1.3333334f) / 0.44444442f;
  GameplayCameraParams& p = params;
  const GameplayCameraParams& w = widescreenVariant->params;
  float rotation[4];
  // The result goes to a temporary, so the interpolation does not write into the quaternion it is
  // still reading.
  kiv::Quaternion::Slerp(p.rotation, w.rotation, t, rotation);
  std::copy(rotation, rotation + 4, p.rotation);
  for (int i = 0; i < 3; ++i) p.offset[i] = Mix(p.offset[i], w.offset[i], t);
  p.fov = Mix(p.fov, w.fov, t);
  p.targetSmoothDelay = Mix(p.targetSmoothDelay, w.targetSmoothDelay, t);
  p.topScrollOffsetDelta = Mix(p.topScrollOffsetDelta, w.topScrollOffsetDelta, t);
  p.bottomScrollOffsetDelta = Mix(p.bottomScrollOffsetDelta, w.bottomScrollOffsetDelta, t);
  p.bottomScrollOffsetDeltaFall = Mix(p.bottomScrollOffsetDeltaFall, w.bottomScrollOffsetDeltaFall, t);
  p.fallZSpeedDotProductLimit = Mix(p.fallZSpeedDotProductLimit, w.fallZSpeedDotProductLimit, t);
  p.fallAltitudeLimit = Mix(p.fallAltitudeLimit, w.fallAltitudeLimit, t);
  p.upperAltitudeLimit = Mix(p.upperAltitudeLimit, w.upperAltitudeLimit, t);
  p.lowerAltitudeLimit = Mix(p.lowerAltitudeLimit, w.lowerAltitudeLimit, t);
  p.targetDistanceStretchDelay = Mix(p.targetDistanceStretchDelay, w.targetDistanceStretchDelay, t);
  p.targetDistanceStretchValue = Mix(p.targetDistanceStretchValue, w.targetDistanceStretchValue, t);
  p.upperTargetDistanceHardLimit = Mix(p.upperTargetDistanceHardLimit, w.upperTargetDistanceHardLimit, t);
  p.lowerTargetDistanceHardLimit = Mix(p.lowerTargetDistanceHardLimit, w.lowerTargetDistanceHardLimit, t);
  p.zoomOutHeight = Mix(p.zoomOutHeight, w.zoomOutHeight, t);
  p.zoomOutCoeficient = Mix(p.zoomOutCoeficient, w.zoomOutCoeficient, t);
  p.zoomOutMax = Mix(p.zoomOutMax, w.zoomOutMax, t);
  for (int i = 0; i < 2; ++i) {
    p.speedZoomOutMin[i] = Mix(p.speedZoomOutMin[i], w.speedZoomOutMin[i], t);
    p.speedZoomOutMax[i] = Mix(p.speedZoomOutMax[i], w.speedZoomOutMax[i], t);
  }
  p.speedZoomOutStep = Mix(p.speedZoomOutStep, w.speedZoomOutStep, t);
  p.zoomInDelay = Mix(p.zoomInDelay, w.zoomInDelay, t);
}

void CameraGameplayEntity::OnCreated() {
  widescreenVariant = nullptr;
  const kiv::String& name = GetName();
  mirel::Project* project = mirel::Project::Instance();
  // An entity that already carries the suffix is itself the wide-screen variant and looks for no
  // sibling, so the blend goes one way only.
  if (project && !name.IsEmpty() && !HasWidescreenInName(name)) {
    const kiv::String sibling((std::string(name.CStr()) + kWidescreen).c_str());
    // The blend reads the sibling's params as they stand at this moment, so its record must have
    // been read before this entity is created.
    widescreenVariant = kiv::Cast<CameraGameplayEntity>(project->FindRootEntity(sibling));
  }
  // A camera made earlier is kept, so pointers handed out by GetCamera stay valid if creation runs
  // again.
  if (!camera_) camera_ = std::make_unique<SideBoxCamera>();
  // Without a level the aspect is unknown and the entity's own values go to the camera unblended.
  if (GameLevel* level = GameLevel::Current()) ApplyAspect(level->GetMainCamera().GetAspect());
  // This must follow ApplyAspect, or the camera would be given the values from before the blend.
  camera_->SetParams(params);
  GameEntity::OnCreated();
}
