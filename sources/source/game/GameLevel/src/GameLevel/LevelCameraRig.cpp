/*
 * Builds the spare cameras up front and re-aims the fixed one at each event's subject. The event
 * is held weakly, so GetSubject gives null once its owners let it go.
 */
#include "GameLevel/LevelCameraRig.h"

#include "Cameras/DirectCamera.h"
#include "Cameras/FixedCamera.h"
#include "GameLevel/GameLevel.h"
#include "scene/Camera.h"

namespace {
// Where the fixed camera would stand behind and above its subject, if it were ever drawn through.
constexpr float kFocusOffset[3] = {0.0f, 0.0f, 0.0f};
constexpr float kBehind = 6.0f;
constexpr float kAbove = 2.0f;
}  // namespace

LevelCameraRig::LevelCameraRig()
    : spare_(std::make_unique<kiv::scene::Camera>()),
      fixed_(std::make_unique<FixedCamera>(false, nullptr, kFocusOffset, kBehind, kAbove, GameLevel::kCameraFieldOfView,
                                           0.0f)) {
  spare_->SetFieldOfView(GameLevel::kCameraFieldOfView);
  for (std::unique_ptr<DirectCamera>& direct : direct_) direct = std::make_unique<DirectCamera>();
}

// Defined here because unique_ptr needs the complete camera types to delete them.
LevelCameraRig::~LevelCameraRig() = default;

void LevelCameraRig::OnEvent(const std::shared_ptr<LevelEvent>& event) {
  latest_ = event;
  // A null event clears the target.
  fixed_->target = event ? event->GetSubject() : nullptr;
}

CameraTarget* LevelCameraRig::GetSubject() const {
  // The lock keeps the event alive only for this call.
  const std::shared_ptr<LevelEvent> event = latest_.lock();
  return event ? event->GetSubject() : nullptr;
}
