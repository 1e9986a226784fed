/*
 * Launches an arc and follows it through the take-off phases until landing, a press or an outside
 * request ends it. Start sets the phase and the stopwatch that Ended reads in CheckTransitions.
 * Stop hides the effects and resets the model offset.
 */
#include "Characters/AbilityJump.h"

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/NewAbilityDef.h"

namespace {

constexpr std::int32_t kLabelJump = 3;
constexpr std::int32_t kLabelFall = 6;

AbilityRequest LandInRun() {
  auto* run = new AbilityRun::Parameters();
  run->continued = 0;
  return {run, AbilityKind::Run};
}

}  // namespace

AbilityJump::AbilityJump(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (!definition) return;
  jumpEffect = definition->psSlot;
  takeOffEffect = definition->secondPsSlot;
}

void AbilityJump::Start() {
  BeginState();
  // Read before StartJump, as leaving the ground would change the answer. Stop uses it again to
  // hide the take-off effect only if it was shown.
  startedOnGround = character_->IsOnGround() ? 1 : 0;
  character_->StartJump(definition_ ? definition_->height : 0.0f);
  ShowSlotEffect(*character_, jumpEffect, kJumpEffectFlags);
  if (startedOnGround) ShowSlotEffect(*character_, takeOffEffect, CharacterEffects::kAttachFlags);
  phase = kTakingOff;
  stopwatch.Restart();
  SetVisualStateLabel(*character_, kLabelJump);
  character_->breakBreakablesForward = 1;
  character_->breakBreakablesVertical = 0;
  static constexpr float kNoOffset[3] = {0, 0, 0};
  SetVisualModelOffset(*character_, definition_ ? definition_->modelOffset : kNoOffset);
  if (startedOnGround) PlayAbilitySound("mc_jump");
}

void AbilityJump::CheckTransitions() {
  CheckActiveTransitions();
  // Leaving the ground after 50 ms makes the jump airborne, and the next ground contact ends it.
  // Still standing at 250 ms, it ends in a run at once.
  if (Ended(character_->IsOnGround())) Stop(LandInRun());
}

void AbilityJump::OnPress() {
  if (phase == kStopped) return;
  // Without a super ability the press is ignored and the jump goes on.
  if (!HasSuperAbility(*this)) return;
  Stop({nullptr, AbilityKind::SuperAbility});
}

// Also called by AbilityDashPower, which passes ground contacts to its own jump after jumping out.
void AbilityJump::ShowGroundAhead() {
  HideSlotEffect(jumpEffect);
  SetVisualStateLabel(*character_, kLabelFall);
}

bool AbilityJump::HandleEvent(AbilityEventRequest& request) {
  if (request.event != AbilityEvent::GroundContact) return false;
  ShowGroundAhead();
  return true;
}

void AbilityJump::Stop(AbilityRequest request) {
  // Set first, so a press that comes after the stop is ignored by OnPress.
  phase = kStopped;
  HideSlotEffect(jumpEffect);
  if (startedOnGround) HideSlotEffect(takeOffEffect);
  static constexpr float kNoOffset[3] = {0, 0, 0};
  SetVisualModelOffset(*character_, kNoOffset);
  Ability::Stop(request);
}
