/*
 * Turns the character's present vertical speed into an arc and watches for ground, where it hands
 * over to a run.
 */
#include "Characters/AbilityFall.h"

#include "Characters/AbilityCommon.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"

namespace {

constexpr std::int32_t kLabelFall = 6;

}  // namespace

void AbilityFall::Start() {
  BeginState();
  SetVisualStateLabel(*character_, kLabelFall);
  character_->breakBreakablesForward = 1;
  character_->breakBreakablesVertical = 0;
  // The arc is built from the velocity, so that must be set before Start.
  character_->StartArcFromVelocity();
}

void AbilityFall::OnPress() { Stop({nullptr, AbilityKind::Jump}); }

void AbilityFall::CheckTransitions() {
  CheckActiveTransitions();
  if (!character_->IsOnGround()) return;
  auto* run = new AbilityRun::Parameters();
  run->continued = 0;
  Stop({run, AbilityKind::Run});
}
