/*
 * Reuses the bounce and its elapsed time, changing the label shown, the answer to a press and to
 * enemies, and the camera once the bounce has started.
 */
#include "Characters/AbilityStumbleJumpPanel.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/LevelFrameState.h"

namespace {
constexpr std::int32_t kLabelStumble = 7;
}  // namespace

void AbilityStumbleJumpPanel::Start() {
  AbilityBounce::Start();
  // The bounce itself has already begun here; a cinematic skips only the camera change.
  if (LevelFrameState::Instance().applicationMode == kCinematicMode) return;
  if (GameLevel* level = GameLevel::Current())
    level->Mode().SetLevelCamera(kSequenceCameraLevel, false,
                                 static_cast<std::int32_t>(definition_ ? definition_->cameraDisableTime : 0u));
}

void AbilityStumbleJumpPanel::OnPress() {
  // Without a definition the limit is 0, so a press can end the bounce right away.
  if (elapsed >= (definition_ ? definition_->stumbleUntouchTime : 0.0f)) Finish({nullptr, AbilityKind::Jump});
}

bool AbilityStumbleJumpPanel::HandleEvent(AbilityEventRequest& request) {
  return request.event == AbilityEvent::EnemyContact;
}

void AbilityStumbleJumpPanel::ShowBounceState() { SetVisualStateLabel(*character_, kLabelStumble); }
