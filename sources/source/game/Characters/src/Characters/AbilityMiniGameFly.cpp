/*
 * Turns the player's press state into a vertical speed and writes it to the character's velocity
 * each frame, leaving the movement itself to the character. OnPress and OnRelease only flip
 * holding and may set atBound; CheckTransitions reads both flags and does the arithmetic. Start
 * has to run first, because it copies the speeds and accelerations from the definition and
 * switches gravity off, which would otherwise compete with the computed speed. Stop switches
 * gravity on again.
 */
#include "Characters/AbilityMiniGameFly.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include <algorithm>

#include "Characters/AbilityCommon.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "GameLevel/LevelFrameState.h"

namespace {

constexpr std::int32_t kLabelMiniGameFly = 15;

bool MiniGameRunning() {
  const GameLevel* level = GameLevel::Current();
  return level && level->Mode().MiniGameRunning();
}

}  // namespace

AbilityMiniGameFly::AbilityMiniGameFly(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

void AbilityMiniGameFly::Start() {
  if (definition_) {
    upMaxSpeed = definition_->miniGameFlyUpMaxSpeed;
    upAcceleration = definition_->miniGameFlyUpAcceleration;
    downMaxSpeed = definition_->miniGameFlyDownMaxSpeed;
    downAcceleration = definition_->miniGameFlyDownAcceleration;
  }
  // The flight begins in the sinking state, whatever holding was left at by an earlier flight.
  OnRelease();
  SetVisualStateLabel(*character_, kLabelMiniGameFly);
  character_->collisionEnabled = 1;
  character_->gravityEnabled = 0;
  character_->onGround = 0;
  character_->motionMode = 0;
  float lane = 0.0f;
  if (ChunkLateralPosition(lane)) {
    const float* at = character_->Entity::GetPosition();
    const float moved[3] = {at[0], lane, at[2]};
    character_->SetPosition(moved);
  }
  ShowSlotEffect(*character_, effect, CharacterEffects::kAttachFlags);
  BeginState();
}

void AbilityMiniGameFly::OnPress() {
  holding = true;
  // With atBound set, the next CheckTransitions skips the branch that zeroes the speed and
  // accelerates away from the bound.
  if (character_->clampHeight && character_->Entity::GetPosition()[2] <= character_->minHeight) atBound = true;
}

void AbilityMiniGameFly::OnRelease() {
  holding = false;
  if (character_->clampHeight && character_->Entity::GetPosition()[2] >= character_->maxHeight) atBound = true;
}

void AbilityMiniGameFly::CheckTransitions() {
  CheckActiveTransitions();
  if (!MiniGameRunning()) {
    verticalSpeed = 0.0f;
  } else {
    const float z = character_->Entity::GetPosition()[2];
    const bool atTop = z >= character_->maxHeight;
    const bool atBottom = z <= character_->minHeight;
    // Pushing on into a bound makes the two branches alternate while the height stays there: one
    // frame zeroes the speed and sets atBound, the next adds a single frame's acceleration and
    // clears it. The speed therefore doesn't build up at the bound.
    if (!atBound && character_->clampHeight && (atTop || atBottom)) {
      verticalSpeed = 0.0f;
      // Pushing into the bound it stands at: holding at the top, or letting go at the bottom.
      if ((atTop && holding) || (atBottom && !holding)) atBound = true;
    } else {
      const float dt = LevelFrameState::Instance().frameTimeS;
      verticalSpeed += holding ? upAcceleration * dt : -downAcceleration * dt;
      // downMaxSpeed is a positive magnitude and is negated here; with limits of 6 down and 4 up
      // the speed stays within -6 to 4.
      verticalSpeed = std::clamp(verticalSpeed, -downMaxSpeed, upMaxSpeed);
      atBound = false;
    }
  }
  character_->velocity[2] = verticalSpeed;
}

void AbilityMiniGameFly::Stop(AbilityRequest request) {
  HideSlotEffect(effect);
  Ability::Stop(request);
  character_->gravityEnabled = 1;
}
