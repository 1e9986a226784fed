/*
 * Spends a counted number of extra jumps by switching again and again to one child jump ability.
 * Init creates that child and has to run before Start, since ExtraJump does nothing without it.
 * Start fills jumpsLeft and spends the first jump at once; later presses go through the same
 * ExtraJump. The child is held here only by a weak pointer, so each use checks that it still
 * exists.
 */
#include "Characters/AbilityMultiJump.h"

#include "Characters/AbilityJump.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/NewAbilityDef.h"

namespace {

constexpr std::int32_t kLabelFall = 6;

}  // namespace

AbilityMultiJump::AbilityMultiJump(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (!definition) return;
  firstEffect = definition->psSlot;
  secondEffect = definition->secondPsSlot;
}

void AbilityMultiJump::Init() {
  const CharacterDef* characterDef = character_ ? character_->GetDefinition() : nullptr;
  if (characterDef) {
    for (const auto& [abilityDef, role] : characterDef->abilities) {
      (void)role;
      if (!abilityDef || !abilityDef->IsType("Jump")) continue;
      auto jump = std::make_shared<AbilityJump>(abilityDef, character_, this);
      jump_ = jump;
      AddAbility(jump);
      break;
    }
  }
  InitAll();
}

void AbilityMultiJump::Start() {
  BeginState();
  ShowSlotEffect(*character_, firstEffect, kEffectFlags);
  // The cast keeps the low eight bits, so the count must fit in 255. With a count of 3, the
  // ExtraJump below leaves 2 for later presses.
  jumpsLeft = static_cast<std::uint8_t>(definition_ ? definition_->jumpsCount : 0u);
  ExtraJump();
}

void AbilityMultiJump::ExtraJump() {
  if (jumpsLeft == 0) return;
  // Without a jump of its own there is nothing to jump with.
  if (jump_.expired()) return;
  ShowSlotEffect(*character_, secondEffect, kEffectFlags);
  PlayAbilitySound("mc_jump_2");
  SwitchTo(jump_.lock());
  // Counted only after the switch, so a call that returned early for lack of a jump costs nothing.
  jumpsLeft -= 1;
}

void AbilityMultiJump::CheckTransitions() {
  // The speed correction stops once the last jump is spent; with a count of 1 it doesn't run at
  // all, because Start has already brought the counter to 0.
  if (jumpsLeft != 0) ApproachForwardSpeed(*this, ChunkRunSpeed(), character_->GetAirAccelerationFactor());
  // The jump decides the landing; its run request travels up through this ability.
  CheckActiveTransitions();
}

bool AbilityMultiJump::HandleEvent(AbilityEventRequest& request) {
  // Ground contact is the one event consumed here; the others are reported as unhandled.
  if (request.event != AbilityEvent::GroundContact) return false;
  if (std::shared_ptr<AbilityJump> jump = jump_.lock()) {
    jump->ShowGroundAhead();
  } else {
    SetVisualStateLabel(*character_, kLabelFall);
  }
  return true;
}

void AbilityMultiJump::Stop(AbilityRequest request) {
  HideSlotEffect(firstEffect);
  Ability::Stop(request);
}
