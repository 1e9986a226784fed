/*
 * Moves the character through four points, A to D, that Start computes once, using one move helper
 * per leg. Update steps the current helper and builds the next when it has finished, so phase and
 * move have to change together. Collision and gravity are off from Start until Stop, which also
 * gives input back and sets the run speed. The timer freeze taken for the rise is held in
 * freezeToken and released when the level flight begins. A rise with toBonusLevel set doesn't go
 * on to the level flight: it waits for an opaque fade and then asks for the bonus level.
 */
#include "Characters/AbilityReviveFlight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Cameras/BaseCamera.h"
#include "Cameras/CameraManager.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/MoveHelper.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/GlobalParams.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Quaternion.h"

namespace {

constexpr std::int32_t kLabelFall = 6;
constexpr std::int32_t kLabelReviveFlight = 14;
constexpr std::int32_t kSequenceCameraLevel = 1;
// The flight's pitch: a quarter turn about x, on the left of the character's rotation.
constexpr float kFlightTurn[4] = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};

// The current chunk's ground height at x; 0 past the last chunk.
float GroundAt(float x) {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  return chunk ? chunk->EvaluateAt(x) : 0.0f;
}

float Distance(const float a[3], const float b[3]) {
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// distance × 1000 ÷ speed, truncated to whole milliseconds. A speed of 0 never arrives (the longest
// duration); what is not a number counts as no time.
std::uint32_t DurationMs(float distance, float speed) {
  // A distance of 12 at speed 8 gives 1500 ms. The division may yield infinity or NaN, so both are
  // handled before the cast, which is undefined for values outside the target range.
  const double ms = static_cast<double>(distance) * 1000.0 / static_cast<double>(speed);
  if (std::isnan(ms) || ms <= 0.0) return 0;
  if (ms >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(ms);
}

void ActivateBooster(std::int32_t type, std::int32_t source, float seconds) {
  if (GameLevel* level = GameLevel::Current()) level->Boosters().ActivateBooster(type, source, seconds);
}

void SetLateral(Character& character, float y) {
  const float* p = character.Entity::GetPosition();
  const float position[3] = {p[0], y, p[2]};
  character.SetPosition(position);
}

}  // namespace

AbilityReviveFlight::AbilityReviveFlight(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : Ability(definition, character, owner) {
  if (!definition) return;
  speed = definition->speed;
  riseSpeed = definition->reviveFlightResurrectionSpeed;
  heightFromGround = definition->reviveFlightHeightFromTheGround;
  effect = definition->secondPsSlot;
}

void AbilityReviveFlight::Start() {
  GameLevel* level = GameLevel::Current();
  // A token of 0 means that no timer freeze is held; BeginLevelFlight relies on this when the rise
  // is skipped.
  freezeToken = 0;
  bonusLevelStarted = false;
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  if (manager) manager->SuspendControl();
  ShowSlotEffect(*character_, effect, CharacterEffects::kAttachFlags);
  character_->idle = 0;
  character_->collisionEnabled = 0;
  character_->gravityEnabled = 0;
  character_->onGround = 0;
  character_->motionMode = 0;
  std::fill(character_->velocity, character_->velocity + 3, 0.0f);

  // The recorded death position is used only outside a Wow chunk, with a manager present and
  // without the atCurrentPosition flag. In the other cases the flight starts from where the
  // character stands.
  const bool wow = manager && manager->IsInWowChunk();
  float p0[3];
  const float* from =
      parameters.atCurrentPosition || wow || !manager ? character_->Entity::GetPosition() : manager->deathPosition;
  std::copy(from, from + 3, p0);
  const GlobalParams* settings = GlobalParams::Instance();
  const float ground = GroundAt(p0[0]);
  flightHeight = ground + heightFromGround;
  const float low = ground + (settings ? settings->lowerBoundary : 0.0f);
  // The lower boundary is relative to the ground: with ground at 2 and a boundary of -5, a death
  // at height -20 starts the flight at -3.
  const float z0 = std::max(p0[2], low);
  // A start at or above the flight altitude makes the leg from A to B level or downward, so it
  // gets the fall label instead of the flight label.
  SetVisualStateLabel(*character_, z0 < flightHeight ? kLabelReviveFlight : kLabelFall);

  pointA[0] = p0[0], pointA[1] = kFlightY, pointA[2] = z0;
  pointB[0] = p0[0], pointB[1] = kFlightY, pointB[2] = flightHeight;
  float gravity = settings ? std::fabs(settings->gravity) : kDefaultGravity;
  // Gravity is a divisor below, so a value of practically zero is replaced too, not just missing
  // settings.
  if (gravity <= 1.1920929e-7f) gravity = kDefaultGravity;
  const float magnetTime = definition_ ? definition_->reviveFlightMagnetTime : 0.0f;
  // The descent ends at the magnet's reach at the run speed, less the run of a fall from the flight
  // altitude.
  const float xL = p0[0] + speed * magnetTime - speed * std::sqrt(2.0f * heightFromGround / gravity);
  // With speed 10, magnet time 5, height 5 and gravity 10, the fall takes 1 second, so xL lies 50
  // - 10 = 40 ahead of the start. C is one unit short of that, which leaves the descent one unit
  // of forward travel. D goes back to the lateral coordinate of the start, while A, B and C lie on
  // kFlightY.
  pointC[0] = xL - 1.0f, pointC[1] = kFlightY, pointC[2] = flightHeight;
  pointD[0] = xL, pointD[1] = p0[1], pointD[2] = GroundAt(xL) + heightFromGround;

  if (parameters.atCurrentPosition) {
    character_->SetPosition(pointB);
    BeginLevelFlight();
  } else {
    phase = kRising;
    character_->SetPosition(pointA);
    std::uint32_t duration = DurationMs(Distance(pointA, pointB), riseSpeed);
    if (duration == 0) duration = kShortestRiseMs;
    move = std::make_shared<LineMoveHelper>(pointA, pointB, duration);
    const std::int64_t fadePeriod = settings ? settings->winFadePeriod : 0;
    // A rise of 2000 ms with a fade period of 500 starts the fade after 1500 ms. A fade longer
    // than the rise is clamped to 0 and starts almost at once. The subtraction is done in 64 bits
    // because the duration may be the largest unsigned 32-bit value.
    fadeCountdownMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(duration) - fadePeriod, 0, std::numeric_limits<std::int32_t>::max()));
    freezeToken = level ? level->Mode().AddTimerFreeze() : 0;
    if (level) {
      // Boosters stay disabled during the rise; BeginLevelFlight enables them again before it
      // activates its own.
      level->Boosters().SetBoostersEnabled(false);
      level->Hud().UpdateBoosterButtons(false);
    }
  }

  if (CameraManager* cameras = CameraManager::Instance(); cameras && !cameras->Stack().empty()) {
    if (BaseCamera* oldest = cameras->Stack().front().camera) oldest->Reset();
  }
  if (level && level->Mode().IsLevelCameraEnabled(kSequenceCameraLevel))
    level->Mode().SetLevelCamera(kSequenceCameraLevel, false, 0);
  AbilitySub::Start();
}

void AbilityReviveFlight::BeginLevelFlight() {
  phase = kLevelFlight;
  // The token is cleared after its release so that the same freeze can't be removed twice.
  if (freezeToken != 0) {
    if (GameLevel* level = GameLevel::Current()) level->Mode().RemoveTimerFreeze(freezeToken);
    freezeToken = 0;
  }
  const MgrCharacterMain* manager = MgrCharacterMain::Instance();
  const bool wow = manager && manager->IsInWowChunk();
  if (!parameters.toBonusLevel && !wow) character_->springBoostPending = 1;
  if (GameLevel* level = GameLevel::Current()) level->Boosters().SetBoostersEnabled(true);
  ActivateBooster(kMagnet, kForcedSource, definition_ ? definition_->reviveFlightMagnetTime : 0.0f);
  if (!wow) {
    // Untimed until the next launch turns it into the revive's invincibility time.
    ActivateBooster(kInvincible, kForcedSource, 0.0f);
    ActivateBooster(kSpring, kForcedSource, 0.0f);
  }
  move = std::make_shared<InterpolatedPathZMoveHelper>(pointB, pointC, DurationMs(Distance(pointB, pointC), speed),
                                                       heightFromGround);
  SetVisualStateLabel(*character_, kLabelReviveFlight);
  character_->keepBodyRotation = 1;
  float turned[4];
  // The pitch is multiplied onto the current rotation, so a second call in the same flight would
  // pitch the character twice.
  kiv::Quaternion::Multiply(kFlightTurn, character_->GetRotation(), turned);
  character_->SetRotation(turned);
}

void AbilityReviveFlight::Update() {
  Ability::Update();
  // The base update runs first and may end the ability, so the running state is checked again
  // before the helper is touched.
  if (!IsRunning() || !move) return;
  switch (phase) {
    case kRising: {
      GameLevel* level = GameLevel::Current();
      // The test for a non-negative countdown lets the fade begin only once, on the frame that
      // takes it below zero. Whole milliseconds are subtracted, so a frame of 16667 microseconds
      // counts as 16.
      if (parameters.toBonusLevel && fadeCountdownMs >= 0) {
        fadeCountdownMs -= static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000u);
        if (fadeCountdownMs < 0 && level) level->Hud().BeginEndFade();
      }
      if (!move->IsFinished()) {
        move->Step(*character_);
      } else if (!parameters.toBonusLevel) {
        BeginLevelFlight();
      } else if (!bonusLevelStarted && fadeCountdownMs < 0 && level && level->Hud().IsFadeOpaque()) {
        // The flag keeps the request from being repeated, since the phase stays kRising with a
        // finished helper after this.
        bonusLevelStarted = true;
        SetLateral(*character_, 0.0f);
        level->Mode().StartFlyBonusLevel();
      }
      break;
    }
    case kLevelFlight:
      if (!move->IsFinished()) {
        move->Step(*character_);
      } else {
        phase = kDescent;
        // The body rotation was held for the pitched level flight; the descent lets go of it.
        character_->keepBodyRotation = 0;
        const float* p = character_->Entity::GetPosition();
        // The duration comes from the forward distance alone, so the drop in height doesn't slow
        // the forward speed: one unit at speed 10 takes 100 ms, however high the flight is.
        move = std::make_shared<LineMoveHelper>(p, pointD, DurationMs(std::fabs(pointD[0] - p[0]), speed));
      }
      break;
    default:
      if (!move->IsFinished()) {
        move->Step(*character_);
      } else {
        // Continue hands over to the ability that follows the flight, after Stop has restored the
        // physics flags.
        Stop({nullptr, AbilityKind::Continue});
      }
      break;
  }
}

void AbilityReviveFlight::Stop(AbilityRequest request) {
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) {
    manager->inputEnabled = 1;
    manager->stuckTime = 0.0f;
    manager->stuckFrames = 0;
    // Listeners are told before the lateral position, velocity, collision and gravity are restored
    // below, so they still see the character in its flight state.
    if (manager->revived) manager->revived->Emit();
  }
  SetLateral(*character_, 0.0f);
  HideSlotEffect(effect);
  // Set before the base Stop, so that the next ability finds a running speed; AbilityRun::Start,
  // for one, chooses its mode from velocity[0].
  character_->velocity[0] = ChunkRunSpeed();
  character_->velocity[1] = 0.0f;
  character_->velocity[2] = 0.0f;
  character_->collisionEnabled = 1;
  character_->gravityEnabled = 1;
  Ability::Stop(request);
}
