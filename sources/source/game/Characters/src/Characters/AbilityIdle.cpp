/*
 * Holds the character in place, on the ground or in the air, by keeping its idle flag set between
 * Start and Stop. Both classes show their definition's effect for the same span and differ mainly
 * in the visual's label. Neither checks for a transition of its own.
 */
#include "Characters/AbilityIdle.h"

#include "Characters/Character.h"
#include "Characters/NewAbilityDef.h"

namespace {

constexpr std::int32_t kLabelIdle = 1;
constexpr std::int32_t kLabelFall = 6;

}  // namespace

AbilityIdle::AbilityIdle(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  // Without a definition the slot stays empty, and showing or hiding it does nothing.
  if (definition) effect = definition->psSlot;
}

void AbilityIdle::ShowEffect() { ShowSlotEffect(*character_, effect, kEffectFlags); }

void AbilityIdle::HideEffect() { HideSlotEffect(effect); }

void AbilityIdle::Start() {
  BeginState();
  SetVisualStateLabel(*character_, kLabelIdle);
  character_->idle = 1;
  ShowEffect();
}

void AbilityIdle::Stop(AbilityRequest request) {
  // The flag and the effect go before the base class handles the request, so the idle state does
  // not leak into what follows.
  character_->idle = 0;
  HideEffect();
  Ability::Stop(request);
}

AbilityIdleAerial::AbilityIdleAerial(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

void AbilityIdleAerial::ShowEffect() { ShowSlotEffect(*character_, effect, kEffectFlags); }

void AbilityIdleAerial::HideEffect() { HideSlotEffect(effect); }

void AbilityIdleAerial::Start() {
  ShowEffect();
  BeginState();
  // The aerial idle borrows the fall label, though no arc is started.
  SetVisualStateLabel(*character_, kLabelFall);
  character_->idle = 1;
}

void AbilityIdleAerial::Stop(AbilityRequest request) {
  character_->idle = 0;
  HideEffect();
  Ability::Stop(request);
}
