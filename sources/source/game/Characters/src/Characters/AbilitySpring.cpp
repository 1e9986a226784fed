/*
 * Flies the character along a straight line from the launch point, then turns it over to gravity
 * with a hop and a forward speed. Start reads parameters, so they have to be set before it; it
 * builds the line and sets the flags. CheckTransitions then drives the rest: it steps along the
 * line, ends the flight, shows the fall and finishes in a run on landing. The launching flag marks
 * the flight, during which gravity is off and presses are ignored, so every way out of it, Stop
 * included, turns gravity on again.
 */
#include "Characters/AbilitySpring.h"

#include <algorithm>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStumbleJumpPanel.h"
#include "Characters/Character.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Quaternion.h"

namespace {

constexpr std::int32_t kLabelFall = 6;
constexpr std::int32_t kLabelSpring = 8;
// A half turn about z, on the left of the saved rotation.
constexpr float kHalfTurn[4] = {0.0f, 0.0f, 1.0f, -4.371139e-08f};

}  // namespace

void AbilitySpring::Start() {
  BeginState();
  launching = true;
  falling = false;
  static constexpr float kUp[3] = {0.0f, 0.0f, 1.0f};
  float up[3];
  kiv::Quaternion::Rotate(parameters.rotation, kUp, up);
  character_->gravityEnabled = 0;
  character_->motionMode = 0;
  character_->onGround = 0;
  // up[2] is the cosine of the launcher's tilt from the vertical: a tilt of 60 degrees gives 0.5,
  // which passes a limit of 0.4 but not one of 0.7. Without a definition only an exactly upright
  // launcher passes.
  verticalLaunch = up[2] >= (definition_ ? definition_->verticalModeAngleCosine : 1.0f);
  float end[3];
  for (int i = 0; i < 3; ++i) end[i] = parameters.position[i] + up[i] * parameters.flyLength;
  move = std::make_shared<LineMoveHelper>(parameters.position, end, parameters.flyDuration);
  backwards = end[0] < parameters.position[0];
  const float* rotation = character_->Entity::GetRotation();
  std::copy(rotation, rotation + 4, savedRotation);
  character_->keepBodyRotation = backwards ? 1 : 0;
  if (parameters.magnet) MagnetManager::AttachCollector(parameters.magnet, static_cast<Collector*>(character_));
  if (GameLevel* level = GameLevel::Current(); parameters.buddyAbility && level)
    level->Buddies().ShowMagnetEffect(parameters.buddyAbility, true);
  // A level or downward launch shows the fall label from the start, although falling is still
  // false.
  SetVisualStateLabel(*character_, up[2] > 0.0f ? kLabelSpring : kLabelFall);
}

void AbilitySpring::SetLandingSpeed() {
  character_->velocity[0] = verticalLaunch ? ChunkRunSpeed() * parameters.fallHorizontalSpeedMultiplier
                                           : (move ? move->GetAxisSpeed(true) : 0.0f);
}

void AbilitySpring::ReleaseCameras() {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  if (LevelFrameState::Instance().applicationMode != AbilityStumbleJumpPanel::kCinematicMode)
    level->Mode().SetLevelCamera(AbilityStumbleJumpPanel::kSequenceCameraLevel, false,
                                 static_cast<std::int32_t>(definition_ ? definition_->cameraDisableTime : 0u));
  level->Mode().ResetSideCameraFollow();
}

void AbilitySpring::CheckTransitions() {
  CheckActiveTransitions();
  // Ground contact counts only after the minimum time, so contact reported at takeoff can't end
  // the spring at once.
  if (TimeInState() >= kMinLandingMs && character_->IsOnGround()) {
    if (launching) {
      character_->gravityEnabled = 1;
      launching = false;
      SetLandingSpeed();
    }
    auto* run = new AbilityRun::Parameters();
    run->continued = 0;
    Finish({run, AbilityKind::Run});
    return;
  }
  if (launching) {
    if (!move->IsFinished()) {
      move->Step(*character_);
    } else {
      ReleaseCameras();
      // A pending boost fires from a jump spring only, and a pit spring uses up a charge only when
      // no boost is pending; the other pairings do neither.
      if (character_->springBoostPending && parameters.mode == kJumpSpring) {
        character_->TriggerPendingSpringBoost();
      } else if (!character_->springBoostPending && parameters.mode == kPitSpring) {
        if (GameLevel* level = GameLevel::Current()) level->Boosters().UseSpringCharge();
      }
      character_->gravityEnabled = 1;
      launching = false;
      SetLandingSpeed();
      character_->StartJump(parameters.fallHeight);
    }
  }
  // Downward speed alone is not enough: a launcher that points down must finish its line before
  // this counts as the fall.
  if (!falling && character_->velocity[2] < 0.0f && move->IsFinished()) {
    falling = true;
    SetVisualStateLabel(*character_, kLabelFall);
  }
  if (backwards) {
    float turned[4];
    // Built from the saved rotation each step; applying the half turn to the current one would
    // flip the character back every second step.
    kiv::Quaternion::Multiply(kHalfTurn, savedRotation, turned);
    character_->Entity::SetRotation(turned);
  }
}

void AbilitySpring::OnPress() {
  if (launching) return;
  Finish({nullptr, AbilityKind::Jump});
}

bool AbilitySpring::HandleEvent(AbilityEventRequest& request) {
  if (request.event != AbilityEvent::EnemyContact) return false;
  if (!falling) return true;
  return TryBuddiesShield(*character_, request.parameters);
}

void AbilitySpring::Stop(AbilityRequest request) {
  // Covers a flight cut short; once the line is finished, CheckTransitions sets this speed itself.
  if (move && !move->IsFinished()) SetLandingSpeed();
  ReleaseCameras();
  if (parameters.magnet) MagnetManager::SetCollectorMagnet(parameters.magnet, false);
  if (GameLevel* level = GameLevel::Current(); parameters.buddyAbility && level)
    level->Buddies().ShowMagnetEffect(parameters.buddyAbility, false);
  character_->gravityEnabled = 1;
  character_->collisionEnabled = 1;
  Ability::Stop(request);
}
