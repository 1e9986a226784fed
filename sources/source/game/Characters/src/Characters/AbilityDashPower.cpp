/*
 * Carries a dash from Start through its timed flight to a fall, a jump out or a stop. SetDashing
 * switches the character's gravity, pass-through flags, speed and effect together, so each way out
 * of the dash goes through it. CheckTransitions probes the solid geometry with rays and compares
 * elapsed with the definition's times, while contacts arriving in HandleEvent set elapsed back to
 * zero. The phase decides which contacts and presses still count. Init has to run before a switch
 * to the inner jump or fall, since it creates both.
 */
#include "Characters/AbilityDashPower.h"

#include "Characters/AbilityFall.h"
#include "Characters/AbilityJump.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"

namespace {

constexpr std::int32_t kLabelSpecialAbility = 4;
constexpr std::int32_t kLabelFall = 6;
constexpr std::uint16_t kRayGroup = 16;
constexpr std::uint16_t kRayMask = 64;  // solid geometry

bool RayHits(const float from[3], const float to[3]) {
  PhysicsWorldHolder* holder = PhysicsWorldHolder::Instance();
  PhysicsWorld* world = holder ? holder->GetWorld() : nullptr;
  // Without a physics world nothing is hit, so the dash sees neither ground nor obstacles and only
  // its time ends it.
  if (!world) return false;
  RayHit hit;
  return world->RayCast(from, to, kRayGroup, kRayMask, hit, nullptr) && hit.object;
}

template <class T>
std::shared_ptr<T> MakeFromFirst(Character* character, AbilitiesController* owner, const char* type) {
  // The first definition of the type in list order wins. Null comes back without a character, a
  // character definition or a match.
  const CharacterDef* characterDef = character ? character->GetDefinition() : nullptr;
  if (!characterDef) return nullptr;
  for (const auto& [abilityDef, role] : characterDef->abilities) {
    (void)role;
    if (abilityDef && abilityDef->IsType(type)) return std::make_shared<T>(abilityDef, character, owner);
  }
  return nullptr;
}

}  // namespace

AbilityDashPower::AbilityDashPower(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (!definition) return;
  dashEffect = definition->psSlot;
  jumpOutEffect = definition->secondPsSlot;
}

void AbilityDashPower::Init() {
  std::shared_ptr<AbilityJump> jump = MakeFromFirst<AbilityJump>(character_, this, "Jump");
  std::shared_ptr<AbilityFall> fall = MakeFromFirst<AbilityFall>(character_, this, "Fall");
  // The members are weak and do not keep the abilities alive, so a user has to lock them and cope
  // with null.
  jump_ = jump;
  fall_ = fall;
  AddAbility(jump);
  AddAbility(fall);
  InitAll();
}

void AbilityDashPower::SetDashing(bool on) {
  if (on) {
    character_->gravityEnabled = 0;
    character_->motionMode = 0;
    character_->passThroughBreakablesForward = 1;
    character_->passThroughBreakablesVertical = 1;
    character_->onGround = 0;
    // The factor multiplies the chunk's speed: a run speed of 10 and a factor of 2 give 20. Past
    // the last chunk, or without a definition, the dash has no forward speed.
    character_->velocity[0] = ChunkRunSpeed() * (definition_ ? definition_->dashPowerSpeedFactor : 0.0f);
    ShowSlotEffect(*character_, dashEffect, kEffectFlags);
  } else {
    character_->gravityEnabled = 1;
    character_->passThroughBreakablesForward = 0;
    character_->passThroughBreakablesVertical = 0;
    RestoreChunkSpeed(*this);
    StopTrail();
    HideSlotEffect(dashEffect);
  }
}

void AbilityDashPower::Start() {
  BeginState();
  elapsed = 0.0f;
  phase = kDashing;
  SetVisualStateLabel(*character_, kLabelSpecialAbility);
  PlayAbilitySound("mc_powerDash");
  SetDashing(true);
}

void AbilityDashPower::CheckTransitions() {
  CheckActiveTransitions();
  // The landing of its jump or fall has ended the dash already.
  if (!IsRunning() || !definition_) return;
  const float dt = LevelFrameState::Instance().frameTimeS;
  if (phase == kDashing) elapsed += dt;

  const float* p = character_->Entity::GetPosition();
  // The ground ray comes before the time checks, so near ground ends the dash even in its first
  // moments. At height 3 with a distance of 0.5 it reaches down to 2.5.
  const float below[3] = {p[0], p[1], p[2] - definition_->dashPowerGroundDistance};
  if (RayHits(p, below)) {
    // Ground is near: running or falling.
    Stop({nullptr, AbilityKind::Continue});
    return;
  }
  if (elapsed < definition_->dashPowerTime) {
    // Both factors are set directly as vertical speeds, not added up as accelerations: the first
    // holds until the disable-gravity time, the second for the rest of the dash.
    character_->velocity[2] = elapsed < definition_->dashPowerDisableGravityTime ? definition_->dashPowerUpFactor
                                                                                 : definition_->dashPowerGravityFactor;
    return;
  }
  // The reach grows with speed so that a fast step cannot skip an obstacle: at speed 20 and a 0.02
  // s step it is 0.4 + 0.4 = 0.8.
  const float reach = kLookAhead + character_->velocity[0] * dt;
  const float ahead[3] = {p[0] + reach, p[1], p[2] + -definition_->dashPowerGravityFactor * dt};
  if (RayHits(p, ahead)) {
    const float high[3] = {p[0], p[1], p[2] + definition_->dashPowerStumbleStartGroundDistance};
    const float highAhead[3] = {high[0] + reach, high[1], high[2]};
    // The same reach is tried again from higher up. A blocked low ray with a clear high one means
    // a low obstacle; if both are blocked, the dash goes on to its fall.
    if (!RayHits(high, highAhead)) {
      // A low obstacle ahead.
      Stop({nullptr, AbilityKind::StumbleJump});
      return;
    }
  }
  SetDashing(false);
  // The fall runs on once started: starting it again each step would restart its arc and its
  // animation state every step.
  if (phase != kFalling) SwitchTo(fall_);
  phase = kFalling;
}

void AbilityDashPower::OnPress() {
  if (phase == kJumpedOut) return;
  SetDashing(false);
  ShowSlotEffect(*character_, jumpOutEffect, kEffectFlags);
  SwitchTo(jump_);
  phase = kJumpedOut;
}

bool AbilityDashPower::HandleEvent(AbilityEventRequest& request) {
  switch (request.event) {
    case AbilityEvent::GroundContact:
      if (phase != kJumpedOut) return false;
      if (std::shared_ptr<AbilityJump> jump = jump_.lock()) {
        jump->ShowGroundAhead();
      } else {
        SetVisualStateLabel(*character_, kLabelFall);
      }
      return true;
    case AbilityEvent::EnemyContact:
      if (phase != kDashing) return false;
      // Each enemy met lengthens the dash.
      elapsed = 0.0f;
      return true;
    case AbilityEvent::ObstacleContact:
      if (phase != kDashing) return false;
      // The full dash time runs again from here: with 2 s and a contact at 1.5 s, the dash can
      // last until 3.5 s. The early upward part starts over as well.
      elapsed = 0.0f;
      BreakObstacle(*character_, request.parameters);
      character_->TriggerPendingSpringBoost();
      return true;
    default:
      return false;
  }
}

void AbilityDashPower::Stop(AbilityRequest request) {
  // The character gets its normal motion back before the base class acts on the request.
  SetDashing(false);
  Ability::Stop(request);
}
