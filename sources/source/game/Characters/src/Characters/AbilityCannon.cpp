/*
 * Takes the character through a cannon ride in four states: hop in, aim, shot and fall. Start
 * launches the hop, Update steps the current move and advances the state, and a press while aiming
 * calls Shoot. The end of the shot switches to a private fall, whose follow-up request comes back
 * through this ability. One move member serves first the hop and then the shot. Gravity is off
 * from Start until the fall, and Stop turns it on again if the ride ends earlier.
 */
#include "Characters/AbilityCannon.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityStumbleJumpPanel.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityCannon.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Sound/SoundMgr.h"
#include "core/Quaternion.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr std::int32_t kLabelJump = 3;
constexpr std::int32_t kLabelStumble = 7;
constexpr std::int32_t kLabelSpring = 8;
// The character lies along the barrel: a quarter turn about x before its base rotation.
constexpr float kLieDown[4] = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};

// Builds the turn from half angles, with w last: an angle of pi about axis 2 gives (0, 0, 1, 0).
void AxisQuaternion(int axis, float angle, float out[4]) {
  out[0] = out[1] = out[2] = 0.0f;
  out[axis] = std::sin(angle * 0.5f);
  out[3] = std::cos(angle * 0.5f);
}

}  // namespace

AbilityCannon::AbilityCannon(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

void AbilityCannon::Init() {
  NewAbilityDef* fallDefinition = nullptr;
  if (const CharacterDef* definition = character_ ? character_->GetDefinition() : nullptr) {
    for (const auto& [abilityDef, role] : definition->abilities) {
      (void)role;
      if (abilityDef && abilityDef->abilityType == kiv::String("Fall")) {
        fallDefinition = abilityDef;
        break;
      }
    }
  }
  // The fall is made even when no definition was found. This ability is its owner, so a request
  // the fall ends with stops the cannon too. It is added before InitAll so that it is already in
  // the list when that runs.
  fall = std::make_shared<AbilityFall>(fallDefinition, character_, this);
  AddAbility(fall);
  InitAll();
}

void AbilityCannon::Start() {
  BeginState();
  character_->gravityEnabled = 0;
  character_->motionMode = 0;
  character_->onGround = 0;
  hitDuringShot = false;
  SetVisualStateLabel(*character_, kLabelJump);
  GameEntity* cannon = parameters.cannon;
  if (cannon) {
    RotationAnglesXYZ(cannon->Entity::GetRotation(), cannonAngles);
  } else {
    cannonAngles[0] = cannonAngles[1] = cannonAngles[2] = 0.0f;
  }
  state = kJumpIn;
  const float* from = character_->Entity::GetPosition();
  // Without a cannon the hop ends where it began.
  const float* to = cannon ? cannon->Entity::GetPosition() : from;
  auto hop = std::make_shared<ParabolaMoveHelper>(from, to, parameters.jumpInDuration);
  hop->arcOffset[2] = parameters.jumpInHeight;
  move = hop;
  character_->passThroughBreakablesForward = 1;
  character_->passThroughBreakablesVertical = 1;
  aimAngle = 0.0f;
  character_->TriggerPendingSpringBoost();
  // Collision stays off during the hop; Update turns it on again when aiming begins.
  character_->collisionEnabled = 0;
}

// The first half period follows the sine from 0 up to 1. After it the sine is halved and raised to
// swing between 1 and 0, and the two pieces meet at 1, so the barrel does not jump. With a period
// of 2000, 500 ms is 0.71 of the way, 1000 ms the end angle and 3000 ms the start angle again. A
// zero period holds the end angle.
float AbilityCannon::AimAngleAt(std::int64_t u) const {
  const std::int64_t w = parameters.rotationPeriod;
  if (w <= 0) return parameters.rotationEnd;
  const float s = std::sin(static_cast<float>(u) * kPi / static_cast<float>(w));
  const float f = u < w / 2 ? s : s * 0.5f + 0.5f;
  return parameters.rotationStart + (parameters.rotationEnd - parameters.rotationStart) * f;
}

void AbilityCannon::SetArrowShown(bool shown) {
  if (auto* cannon = kiv::Cast<GimmickEntityCannon>(parameters.cannon)) cannon->arrowShown = shown ? 1 : 0;
}

void AbilityCannon::Update() {
  Ability::Update();
  switch (state) {
    case kJumpIn:
      if (!move->IsFinished()) {
        move->Step(*character_);
        break;
      }
      // Aiming does not step a move, so velocity left over here would not be replaced by this
      // ability.
      for (float& v : character_->velocity) v = 0.0f;
      character_->SetRenderEnabled(false);
      SetArrowShown(true);
      state = kAim;
      if (character_->visual) character_->visual->SetCastShadow(false);
      aimTimer.Restart();
      character_->collisionEnabled = 1;
      break;
    case kAim: {
      if (character_->IsRenderEnabled()) character_->SetRenderEnabled(false);
      aimAngle = AimAngleAt(aimTimer.Elapsed());
      if (GameEntity* cannon = parameters.cannon) {
        float qx[4], qy[4], qz[4], xy[4], rotation[4];
        // Only the y angle swings; x and z stay as Start read them. Rebuilding the rotation from
        // angles on each update keeps rounding errors from adding up in it.
        AxisQuaternion(0, cannonAngles[0], qx);
        AxisQuaternion(1, aimAngle, qy);
        AxisQuaternion(2, cannonAngles[2], qz);
        kiv::Quaternion::Multiply(qx, qy, xy);
        kiv::Quaternion::Multiply(xy, qz, rotation);
        cannon->Entity::SetRotation(rotation);
      }
      break;
    }
    case kShot:
      if (!move->IsFinished()) {
        move->Step(*character_);
        break;
      }
      character_->keepBodyRotation = 0;
      character_->gravityEnabled = 1;
      state = kFall;
      SwitchTo(fall);
      // Set after the switch, so that the stumble label wins over a label the fall may set as it
      // starts.
      if (hitDuringShot) SetVisualStateLabel(*character_, kLabelStumble);
      break;
    default:
      break;
  }
}

void AbilityCannon::CheckTransitions() {
  if (state == kFall) ApproachForwardSpeed(*this, ChunkRunSpeed(), character_->GetAirAccelerationFactor());
  CheckActiveTransitions();
}

void AbilityCannon::OnPress() {
  // A press during the hop or the shot does nothing.
  if (state == kFall) {
    Finish({nullptr, AbilityKind::Jump});
  } else if (state == kAim) {
    Shoot();
  }
}

void AbilityCannon::Shoot() {
  GameEntity* cannon = parameters.cannon;
  static constexpr float kIdentity[4] = {0, 0, 0, 1};
  const float* rotation = cannon ? cannon->Entity::GetRotation() : kIdentity;
  std::copy(rotation, rotation + 4, shotRotation);
  float h = 0.0f;
  float cannonPosition[3] = {0, 0, 0};
  if (cannon) {
    const Aabb bounds = cannon->GetWorldBounds();
    float diagonal = 0.0f;
    for (int i = 0; i < 3; ++i) diagonal += (bounds.max[i] - bounds.min[i]) * (bounds.max[i] - bounds.min[i]);
    // Half the diagonal of the world bounds serves as the distance to the muzzle. Sides of 2, 1
    // and 2 give a diagonal of 3 and h = 1.5, so a jumpLength of 10 carries the character from 1.5
    // to 11.5 along the barrel, measured from the cannon's position.
    h = std::sqrt(diagonal) * 0.5f;
    const float* at = cannon->Entity::GetPosition();
    std::copy(at, at + 3, cannonPosition);
  }
  const float along[3] = {h, 0.0f, 0.0f};
  static constexpr float kAxis[3] = {1.0f, 0.0f, 0.0f};
  float start[3], direction[3], end[3];
  kiv::Quaternion::Rotate(shotRotation, along, start);
  kiv::Quaternion::Rotate(shotRotation, kAxis, direction);
  for (int i = 0; i < 3; ++i) {
    start[i] += cannonPosition[i];
    end[i] = start[i] + direction[i] * parameters.jumpLength;
  }
  move = std::make_shared<LineMoveHelper>(start, end, parameters.outOfControlTime);
  character_->SetRenderEnabled(true);
  SetVisualStateLabel(*character_, kLabelSpring);
  // Holds the lying pose set below for the flight; the end of the shot or Stop clears it.
  character_->keepBodyRotation = 1;
  float base[4], lying[4], turned[4];
  character_->GetBaseRotation(base);
  kiv::Quaternion::Multiply(kLieDown, base, lying);
  kiv::Quaternion::Multiply(lying, shotRotation, turned);
  character_->Entity::SetRotation(turned);
  SetArrowShown(false);
  state = kShot;
  if (character_->visual) character_->visual->SetCastShadow(true);
  if (parameters.magnet) MagnetManager::AttachCollector(parameters.magnet, static_cast<Collector*>(character_));
  if (GameLevel* level = GameLevel::Current(); parameters.buddyAbility && level)
    level->Buddies().ShowMagnetEffect(parameters.buddyAbility, true);
  if (auto* gimmick = kiv::Cast<GimmickEntityCannon>(cannon)) gimmick->RestartShootAnimation();
  ReleaseSequenceCamera();
  if (effect.effect) {
    // The muzzle rotation has unit length at whatever angle. An aimAngle of 0 gives a = pi/4 and
    // (0.5, -0.5, 0.5, 0.5); an aimAngle of pi/2 gives a = 0, a plain quarter turn about z.
    const float a = (1.5707964f - aimAngle) * 0.5f;
    const float muzzle[4] = {0.70710677f * std::sin(a), -0.70710677f * std::sin(a), 0.70710677f * std::cos(a),
                             0.70710677f * std::cos(a)};
    const float reach[3] = {0.0f, 0.0f, definition_ ? definition_->length : 0.0f};
    float at[3];
    kiv::Quaternion::Rotate(muzzle, reach, at);
    for (int i = 0; i < 3; ++i) at[i] += cannonPosition[i] + effect.offset[i];
    effect.effect->Entity::SetRotation(muzzle);
    effect.effect->Entity::SetPosition(at);
    effect.effect->Activate();
  }
  if (!parameters.shootSound.IsEmpty()) PlayAbilitySound(parameters.shootSound.CStr());
}

void AbilityCannon::ReleaseSequenceCamera() {
  GameLevel* level = GameLevel::Current();
  if (LevelFrameState::Instance().applicationMode == AbilityStumbleJumpPanel::kCinematicMode || !level) return;
  level->Mode().SetLevelCamera(AbilityStumbleJumpPanel::kSequenceCameraLevel, false,
                               static_cast<std::int32_t>(definition_ ? definition_->cameraDisableTime : 0u));
}

bool AbilityCannon::HandleEvent(AbilityEventRequest& request) {
  switch (request.event) {
    case AbilityEvent::EnemyContact:
      // During the shot, or after a hit taken in it, enemy contact is swallowed without asking the
      // buddies' shield.
      if (state == kShot || hitDuringShot) return true;
      return TryBuddiesShield(*character_, request.parameters);
    case AbilityEvent::Hit:
      // Outside the shot a hit is consumed only if an earlier one struck during the shot;
      // otherwise it is left to others to handle.
      if (state != kShot) return hitDuringShot;
      if (TryBuddiesShield(*character_, request.parameters)) return true;
      hitDuringShot = true;
      SetVisualStateLabel(*character_, kLabelStumble);
      if (manager_) manager_->TakeHit(false);
      return true;
    case AbilityEvent::ObstacleContact:
      if (state != kShot) return false;
      BreakObstacle(*character_, request.parameters);
      // Consumed even when the parameters name nothing breakable, so an obstacle does not
      // interrupt the shot.
      return true;
    default:
      return false;
  }
}

void AbilityCannon::Stop(AbilityRequest request) {
  // The ride can end before Shoot has run, so this cleanup tests the parameters and not the state.
  if (parameters.magnet) MagnetManager::SetCollectorMagnet(parameters.magnet, false);
  if (GameLevel* level = GameLevel::Current(); parameters.buddyAbility && level)
    level->Buddies().ShowMagnetEffect(parameters.buddyAbility, false);
  character_->keepBodyRotation = 0;
  character_->SetRenderEnabled(true);
  character_->gravityEnabled = 1;
  ReleaseSequenceCamera();
  if (effect.effect) {
    effect.effect->Deactivate();
    effect.effect->AttachToNode(nullptr, kiv::String(), CharacterEffects::kAttachFlags);
  }
  Ability::Stop(request);
}
