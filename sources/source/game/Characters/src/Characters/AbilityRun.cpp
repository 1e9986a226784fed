/*
 * Regulates the forward speed each frame and derives the run's look from it. CheckTransitions
 * adjusts the speed, passes it to SetSpeedMode and then checks for lost ground. SetSpeedMode swaps
 * label, effect and trail only when the mode changes, but rescales the animation on each call that
 * has a visual. The shared state is mode: kNone means that nothing is shown, and its value lies
 * outside the three-element arrays, so it has to be tested before it is used as an index.
 * StartTrail has to fill modeTrails before a mode can start its trail.
 */
#include "Characters/AbilityRun.h"

#include <algorithm>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/LevelFrameState.h"

namespace {

// Copies the pointer and not the effect, so the run and the definition refer to the same entity.
AbilityRun::ModeEffect FromSlot(const NewAbilityDef::EffectSlot& slot) {
  AbilityRun::ModeEffect effect;
  effect.effect = slot.effect;
  std::copy(slot.offset, slot.offset + 3, effect.offset);
  effect.useFxDummy = slot.useFxDummy;
  return effect;
}

}  // namespace

AbilityRun::AbilityRun(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (!definition) return;
  modeEffects[kRun] = FromSlot(definition->psSlot);
  modeEffects[kFastRun] = FromSlot(definition->fastRunPsSlot);
  modeEffects[kDash] = FromSlot(definition->dashPsSlot);
  secondEffect = FromSlot(definition->secondPsSlot);
}

kiv::String AbilityRun::EffectNode(bool useFxDummy) const {
  const CharacterDef* characterDef = character_ ? character_->GetDefinition() : nullptr;
  return useFxDummy && characterDef ? characterDef->fxDummy : kiv::String();
}

void AbilityRun::Update() {
  // The delay may end below zero, for example 10 - 16 = -6, which is why ControlSpeed tests for
  // zero or less.
  if (dashDelay >= 1) dashDelay -= static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000u);
  OnUpdate();
}

void AbilityRun::Start() {
  BeginState();
  // Starting from kNone makes SetSpeedMode see a change even if the last run ended in the same
  // mode. The zeroed animBase entries mark base speeds that have not been read yet.
  mode = kNone;
  std::fill(animBase, animBase + 3, 0.0f);
  character_->breakBreakablesForward = 1;
  character_->breakBreakablesVertical = 0;
  character_->TriggerPendingSpringBoost();
  CharacterEffects* effects = character_->effects.get();
  if (secondEffect.effect && !continued && effects)
    effects->AttachEffect(secondEffect.effect, secondEffect.offset, EffectNode(secondEffect.useFxDummy));
  // The mode follows the speed the character arrives with, so a fast entry goes straight to the
  // dash without passing through the slower modes.
  SetSpeedMode(character_->velocity[0]);
  // A hand-over to a terrain ride kept this mode's effect and trail; the run takes them back.
  if (effects && mode != kNone) {
    std::erase(effects->keepList, modeEffects[mode].effect);
    if (modeTrails[mode]) effects->SetTrailHold(modeTrails[mode], false);
  }
}

void AbilityRun::Stop(AbilityRequest request) {
  CharacterEffects* effects = character_->effects.get();
  if (mode != kNone && modeEffects[mode].effect && effects) effects->DetachEffect(modeEffects[mode].effect);
  mode = kNone;
  // The same condition as in Start, so continued must not change while the run is active, or the
  // effect would be attached without being released.
  if (secondEffect.effect && !continued) {
    secondEffect.effect->Deactivate();
    secondEffect.effect->AttachToNode(nullptr, kiv::String(), CharacterEffects::kAttachFlags);
  }
  Ability::Stop(request);
}

void AbilityRun::OnPress() { Finish({nullptr, AbilityKind::Jump}); }

bool AbilityRun::HandleEvent(AbilityEventRequest& request) {
  CharacterEffects* effects = character_->effects.get();
  switch (request.event) {
    case AbilityEvent::TerrainGimmickRun: {
      if (effects && mode != kNone) {
        // Noted before Finish, because Stop detaches the current mode's effect and resets mode,
        // after which it could no longer be looked up.
        effects->keepList.push_back(modeEffects[mode].effect);
        if (modeTrails[mode]) effects->SetTrailHold(modeTrails[mode], true);
      }
      AbilityParameters* parameters = request.parameters;
      // The pointer is taken out of the request before it is passed on, so the request no longer
      // refers to parameters that now travel with the transition.
      request.parameters = nullptr;
      Finish({parameters, AbilityKind::TerrainGimmickRun});
      return true;
    }
    case AbilityEvent::EnemyContact:
      // The order decides the outcome: a dash ignores the contact, then the buddies' shield gets
      // its chance, and only then is invincibility checked. An invincible character reports the
      // contact as unhandled, so it takes no hit here.
      if (mode == kDash) return true;
      if (TryBuddiesShield(*character_, request.parameters)) return true;
      if (manager_ && manager_->IsInvincible()) return false;
      if (manager_) manager_->TakeHit(true);
      return true;
    case AbilityEvent::ObstacleContact:
      // A dash breaks through.
      if (mode != kDash) return false;
      BreakObstacle(*character_, request.parameters);
      return true;
    default:
      return false;
  }
}

void AbilityRun::StartTrail() {
  modeTrails[kRun] = definition_ ? definition_->trail : nullptr;
  modeTrails[kFastRun] = definition_ ? definition_->trailFast : nullptr;
  modeTrails[kDash] = definition_ ? definition_->trailDash : nullptr;
}

void AbilityRun::StopTrail() {
  CharacterEffects* effects = character_ ? character_->effects.get() : nullptr;
  if (!effects) return;
  // Goes through all three trails instead of looking at mode, which Stop resets to kNone.
  for (TraiDef* trail : modeTrails)
    if (trail) effects->StopTrail(trail);
}

void AbilityRun::ControlSpeed(float dt) {
  float& v = character_->velocity[0];
  const float chunk = ChunkRunSpeed();
  const float target = character_->slopeState == 1 ? definition_->slopeSpeed : chunk;
  // Above the target the speed falls gradually, but only once dashDelay has run out. Below the
  // chunk's speed it jumps straight up to it, and only the part from there to a higher slope speed
  // is accelerated.
  if (target < v) {
    if (dashDelay <= 0) v = std::max(v - definition_->decelerationFactor * dt, target);
  } else if (chunk > v) {
    v = chunk;
  } else {
    v = std::min(v + definition_->accelerationFactor * dt, target);
  }
}

void AbilityRun::CheckTransitions() {
  CheckActiveTransitions();
  if (definition_) {
    // Twice, each with the full frame time.
    const float dt = LevelFrameState::Instance().frameTimeS;
    // With speed 8, chunk speed 10, slope speed 14, acceleration 10 and a frame of 0.02 s, the
    // first call snaps to 10 and the second reaches 10.2.
    ControlSpeed(dt);
    ControlSpeed(dt);
  }
  SetSpeedMode(character_->velocity[0]);
  // Checked last, so speed and mode are already settled when the fall takes over.
  if (!character_->IsOnGround()) Finish({nullptr, AbilityKind::Fall});
}

void AbilityRun::SetSpeedMode(float speed) {
  if (!definition_) return;
  // Tested from the highest threshold down, so dashSpeed has to lie above fastRunSpeed for the
  // middle mode to occur. With thresholds 12 and 20, a speed of 11 runs, 15 is a fast run and 20 a
  // dash.
  const std::int32_t next = speed >= definition_->dashSpeed      ? kDash
                            : speed >= definition_->fastRunSpeed ? kFastRun
                                                                 : kRun;
  CharacterVisual* visual = character_->visual.get();
  CharacterEffects* effects = character_->effects.get();
  if (next != mode) {
    // Until mode is assigned further down it still names the old mode, which the detaching and the
    // stopping of the trail depend on.
    if (mode != kNone && modeEffects[mode].effect && effects) effects->DetachEffect(modeEffects[mode].effect);
    const ModeEffect& shown = modeEffects[next];
    if (shown.effect && effects) effects->AttachEffect(shown.effect, shown.offset, EffectNode(shown.useFxDummy));
    if (visual) visual->SetStateLabel(kModeStates[next]);
    if (mode != kNone && modeTrails[mode] && effects) effects->StopTrail(modeTrails[mode]);
    if (modeTrails[next] && effects) {
      CharacterEffects::TrailRequest request;
      request.definition = modeTrails[next];
      request.releaseDelay = definition_->trailReleaseDelay;
      if (next == kDash) request.startSound = kiv::String("mc_dash");
      effects->StartTrail(request);
    }
    mode = next;
    // The base speed is read once per mode and start, before the scaling at the end overwrites the
    // playback speed; reading it again later would apply the factor twice. Playback speed is fixed
    // point with 65536 as 1.0, so 98304 is read as 1.5.
    if (std::fabs(animBase[mode]) <= 1.1920929e-7f) {
      if (visual && visual->HasAnimationPlayer()) {
        animBase[mode] = static_cast<float>(visual->GetPlaybackSpeed()) / 65536.0f;
      } else {
        if (visual) visual->MakeAnimationPlayer();
        animBase[mode] = 1.0f;
      }
    }
  }
  if (!visual) return;
  const float reference = mode == kRun       ? kRunAnimationSpeed
                          : mode == kFastRun ? definition_->fastRunSpeed
                                             : definition_->dashSpeed;
  // In run mode the reference is 8, so a speed of 12 with a slope factor of 1 gives 1.5; with a
  // base of 1.0 that is stored as 98304. Adding 0.5 before the floor rounds to the nearest step.
  const float factor = speed / (reference * character_->slopeSpeedFactor);
  visual->SetPlaybackSpeed(static_cast<std::int32_t>(std::floor(factor * animBase[mode] * 65536.0f + 0.5f)));
}
