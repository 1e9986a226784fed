/*
 * Steers a flight by writing the character's velocity each frame, with gas as the fuel shared by
 * presses and climbing. OnPress and OnRelease only set the holding state, the press cost and the
 * effect; CheckTransitions turns them into a climb, a hover or a sink. The vertical speeds written
 * there allow for the gravity that the physics step takes off afterwards.
 */
#include "Characters/AbilityFly.h"

#include <algorithm>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "GameLevel/LevelFrameState.h"

namespace {

constexpr std::int32_t kLabelSpecialAbility = 4;
constexpr float kTiny = 1.1920929e-7f;

}  // namespace

AbilityFly::AbilityFly(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

void AbilityFly::Start() {
  gas = definition_ ? definition_->flyGasPeriod : 0.0f;
  SetVisualStateLabel(*character_, kLabelSpecialAbility);
  ShowSlotEffect(*character_, effect, CharacterEffects::kAttachFlags);
  // The opening press is charged like a later one: a gas period of 3 with a cost of 0.5 leaves
  // 2.5. Gas must be filled before this call.
  OnPress();
  BeginState();
}

void AbilityFly::OnPress() {
  holding = true;
  climbStart = true;
  gas -= definition_ ? definition_->flyGasDecreaseEveryTouch : 0.0f;
  if (gas > 0.0f) {
    PlayAbilitySound("mc_flyJump_2");
    RestartSlotEffect(effect);
  }
}

void AbilityFly::OnRelease() {
  holding = false;
  FinishSlotEmitters(effect);
}

bool AbilityFly::HandleEvent(AbilityEventRequest& request) {
  // True takes the obstacle contact away from further handling. Without a manager the character
  // counts as not invincible.
  return request.event == AbilityEvent::ObstacleContact && !(manager_ && manager_->IsInvincible());
}

void AbilityFly::CheckTransitions() {
  CheckActiveTransitions();
  if (!definition_) return;
  const float dt = LevelFrameState::Instance().frameTimeS;
  float gravity[3];
  character_->GetWorldGravity(gravity);
  // The speed the physics step takes away this frame: the values set here are the net ones.
  const float g = dt * -gravity[2];
  float& vx = character_->velocity[0];
  float& vz = character_->velocity[2];
  if (character_->lastForwardHitKind == kBreakableHit) {
    vx = 0.0f;
  } else {
    if (holding && std::fabs(vz) <= kTiny * std::max(std::fabs(vz), 1.0f)) climbStart = true;
    ApproachForwardSpeed(*this, ChunkRunSpeed() * definition_->flySpeedFactor, character_->GetAirAccelerationFactor());
  }
  if (holding && gas > 0.0f) {
    // Gas burns while hovering too, as it is taken off before the height check.
    gas -= dt;
    const float* position = character_->Entity::GetPosition();
    if (position[2] - ChunkGroundAt(position[0]) >= definition_->flyLimitHeightFromChunkGround) {
      vz = 0.0f;
    } else if (gas > 0.0f) {
      if (climbStart) {
        vz = definition_->flySpeedUpInitWhenTouch;
        climbStart = false;
      }
      // The cap applies before g is added, so the speed left after gravity does not exceed the
      // maximum.
      vz = g + std::min(vz + definition_->flyAccelerationUp * dt, definition_->flySpeedUpMax);
    } else {
      StopSlotEmission(effect);
    }
    return;
  }
  climbStart = true;
  if (vz < -definition_->flySpeedDownMax) {
    vz = g - definition_->flySpeedDownMax;
  } else {
    // Only part of gravity remains: with g 0.2 and a factor of 0.25, 0.15 is added and 0.2 taken
    // off, a net loss of 0.05.
    vz = vz + g * (1.0f - definition_->flyGravityFactor);
  }
  // Landing counts only while sinking, because the holding branch returns earlier.
  if (character_->IsOnGround()) {
    auto* run = new AbilityRun::Parameters();
    run->continued = 0;
    Finish({run, AbilityKind::Run});
  }
}

void AbilityFly::Stop(AbilityRequest request) {
  // A breakable hit had set the forward speed to zero, so the next ability gets the chunk's speed
  // back.
  if (character_->lastForwardHitKind == kBreakableHit) RestoreChunkSpeed(*this);
  HideSlotEffect(effect);
  Ability::Stop(request);
}
