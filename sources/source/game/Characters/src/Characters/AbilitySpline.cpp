/*
 * Carries the character along a path by distance: each step turns speed and time into a new path
 * position, then sets the velocity that would reach it within that step. Setup fills ride and has
 * to come before Start, which resets the progress and takes a first step at once. At the end of
 * the path a queued chained ride is set up and started with the leftover time; otherwise Continue
 * is requested. Input and gravity are off from Start to Stop. The derived rides wrap Start and
 * Stop with their own flags and override ApplyMove or OnPathEnd where they differ.
 */
#include "Characters/AbilitySpline.h"

#include <algorithm>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/PathEntity.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Paths/Path.h"
#include "core/Quaternion.h"

namespace {

constexpr float kTiny = 1.1920929e-7f;  // 2^-23
constexpr std::uint32_t kEffectFlags = 46;
constexpr std::uint8_t kLabelDashRing = 10;
constexpr std::uint8_t kLabelFall = 6;
constexpr float kExitMinSquaredLength = 0.001f;

// The tolerance grows with the larger value but doesn't shrink below that for 1, so small
// fractions are compared with an absolute tolerance.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0f}) * kTiny; }

Path* PathOf(const AbilitySpline::Parameters& ride) { return ride.path ? ride.path->GetPath() : nullptr; }

float SumOfSegments(const Path* path) {
  float sum = 0.0f;
  if (!path) return sum;
  for (std::int32_t i = 0; i < path->SegmentCount(); ++i) sum += path->Length(i);
  return sum;
}

// The direction from the first point behind the last one that lies clearly apart from it, to the
// last point; (1, 0, 0) when there is none.
void ExitDirection(const Path* path, float out[3]) {
  out[0] = 1.0f, out[1] = 0.0f, out[2] = 0.0f;
  const std::int32_t n = path ? path->PointCount() : 0;
  if (n < 2) return;
  const float* last = path->Point(n - 1);
  for (std::int32_t i = n - 2; i >= 0; --i) {
    const float* p = path->Point(i);
    const float d[3] = {last[0] - p[0], last[1] - p[1], last[2] - p[2]};
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Repeated end points are skipped this way. For (0,0,0), (3,0,4), (3,0,4) the middle point has
    // distance 0, and the first gives (3,0,4) with length 5, so the direction is (0.6, 0, 0.8).
    if (squared <= kExitMinSquaredLength) continue;
    const float length = std::sqrt(squared);
    const float scale = length <= kTiny ? 1.0f : 1.0f / length;
    for (int k = 0; k < 3; ++k) out[k] = d[k] * scale;
    return;
  }
}

void SetInputEnabled(bool on) {
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->inputEnabled = on ? 1 : 0;
}

void SetBuddiesFollowing(bool following) {
  if (GameLevel* level = GameLevel::Current()) level->Buddies().SetBuddiesFollowing(following);
}

}  // namespace

AbilitySpline::AbilitySpline(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) rideEffect = definition->psSlot;
}

void AbilitySpline::Setup(const Parameters& parameters, bool restart) {
  ride.path = parameters.path;
  ride.segment = 0;
  ride.param = 0.0f;
  ride.useOwnSpeed = parameters.useOwnSpeed;
  // A restart keeps the speed of the ride just ended and only scales it below; a fresh setup takes
  // the speed from the parameters or the definition.
  if (!restart) ride.speed = ride.useOwnSpeed ? parameters.speed : (definition_ ? definition_->speed : 0.0f);
  // A factor of 0 means no scaling, not a stop. A fresh ride at 20 with a factor of 1.5 goes at
  // 30; on a restart the damping constant is multiplied in as well.
  if (parameters.speedFactor != 0.0f) {
    ride.speed *= restart ? parameters.speedFactor * kChainedSpeedDamping : parameters.speedFactor;
  }
  ride.endState = parameters.endState;
  ride.startState = parameters.startState;
  ride.magnetStart = parameters.magnetStart;
  ride.magnet = parameters.magnet;
  ride.chained = parameters.chained;
}

void AbilitySpline::Start() {
  BeginState();
  SetInputEnabled(false);
  std::copy(character_->Entity::GetRotation(), character_->Entity::GetRotation() + 4, savedRotation);
  if (ride.startState != 0) {
    const std::shared_ptr<CharacterVisual>& visual = character_->GetVisual();
    if (visual && visual->GetStateLabel() != ride.startState) visual->SetStateLabel(ride.startState);
    // Used up here, so that a later start doesn't show the label again unless Setup or a derived
    // class sets it.
    ride.startState = 0;
  }
  ShowSlotEffect(*character_, rideEffect, kEffectFlags);
  ride.param = 0.0f;
  ride.segment = 0;
  magnetHandedOver = false;
  travelled = 0.0f;
  pathLength = SumOfSegments(PathOf(ride));
  // A continuation received before this start belongs to the ride it was sent for.
  if (queued) queued->chained = false;
  character_->gravityEnabled = 0;
  character_->motionMode = 0;
  character_->onGround = 0;
  // The path's rotation is applied in ApplyMove, so the body rotation is held for the whole ride.
  character_->keepBodyRotation = 1;
  StartStep();
}

void AbilitySpline::StartStep() {
  // A chained start spends what the previous path left of its step; a start with practically
  // nothing carried over uses a full frame.
  if (std::fabs(carryTime) <= kTiny) carryTime = LevelFrameState::Instance().frameTimeS;
  Advance(carryTime);
}

void AbilitySpline::Update() {
  Ability::Update();
  Advance(LevelFrameState::Instance().frameTimeS);
}

void AbilitySpline::Advance(float dt) {
  // Written as a negation so that NaN is rejected as well; the code below divides by dt. An idle
  // character pauses the ride without losing its place.
  if (!(dt > 0.0f) || character_->idle) return;
  const Path* path = PathOf(ride);
  if (!path || path->PointCount() < 2) {
    // Nothing to ride: the end is here, with the whole step left over.
    OnPathEnd(dt);
    return;
  }
  const float d = ride.speed * dt;
  travelled += d;
  const std::int32_t oldSegment = ride.segment;
  const float oldParam = ride.param;
  float walked = 0.0f;
  const PathPosition next = path->Advance(ride.segment, ride.param, d, &walked);
  ride.segment = next.segment;
  ride.param = next.fraction;

  // The interpolation reads the point after the segment, so the segment index may be at most the
  // point count minus 2. The check for two points above guarantees that one such segment exists.
  const float* a = path->Point(ride.segment);
  const float* b = path->Point(ride.segment + 1);
  float target[3];
  for (int k = 0; k < 3; ++k) target[k] = a[k] + (b[k] - a[k]) * ride.param;
  float rotation[4] = {0, 0, 0, 1};
  // A path without a rotation at this segment leaves the identity rotation in place.
  if (path->Rotation(ride.segment)) {
    kiv::Quaternion::Slerp(path->Rotation(ride.segment), path->Rotation(ride.segment + 1), ride.param, rotation);
  }
  const float* position = character_->Entity::GetPosition();
  float velocity[3];
  // Measured from the actual position instead of the last target, so a deviation from the path is
  // made up in the next step. A gap of 0.3 in 0.02 s gives a velocity of 15.
  for (int k = 0; k < 3; ++k) velocity[k] = (target[k] - position[k]) / dt;
  ApplyMove(velocity, rotation);

  // The start is a share of the path: with length 40 and a start of 0.5 the magnet is attached
  // once 20 has been travelled. A length of 0 attaches it at once and avoids the division, and the
  // flag limits it to once per ride.
  if (ride.magnet && !magnetHandedOver && (pathLength <= 0.0f || travelled / pathLength >= ride.magnetStart)) {
    magnetHandedOver = true;
    MagnetManager::AttachCollector(ride.magnet, static_cast<Collector*>(character_));
  }

  // A step without progress counts as the end too, so a ride with speed 0 finishes instead of
  // holding the character forever.
  const bool stood = ride.segment == oldSegment && NearlyEqual(ride.param, oldParam);
  const bool onLastPoint = ride.segment == path->PointCount() - 2 && ride.param >= 1.0f;
  if (!stood && !onLastPoint) return;
  // The distance of this step beyond the last point, as a share of the step's time; a step that
  // moved nothing hands on nothing.
  const float toEnd = walked - path->Length(oldSegment) * oldParam;
  // With an old segment of length 10, an old fraction of 0.8 and a walked value of 10, toEnd is 2.
  // A step of 5 in 0.02 s then leaves 3 / 5 of its time, 0.012 s.
  const float leftover = d > 0.0f ? std::max(d - toEnd, 0.0f) * dt / d : 0.0f;
  OnPathEnd(leftover);
}

void AbilitySpline::ApplyMove(const float velocity[3], const float rotation[4]) {
  std::copy(velocity, velocity + 3, character_->velocity);
  character_->Entity::SetRotation(rotation);
}

void AbilitySpline::OnPathEnd(float leftoverTime) {
  if (queued && queued->chained) {
    carryTime = leftoverTime;
    // Moved out before Start, which looks at queued and may itself reach the end of a short path
    // and return here. The local pointer keeps the parameters alive for Setup.
    const std::unique_ptr<Parameters> next = std::move(queued);
    Setup(*next, false);
    Start();
    return;
  }
  carryTime = 0.0f;
  Finish({nullptr, AbilityKind::Continue});
}

void AbilitySpline::Stop(AbilityRequest request) {
  SetInputEnabled(true);
  // Switched off whether or not the ride got far enough to attach the collector.
  if (ride.magnet) MagnetManager::SetCollectorMagnet(ride.magnet, false);
  rideEnded.Emit();
  character_->Entity::SetPositionRotation(character_->Entity::GetPosition(), savedRotation);
  float direction[3];
  ExitDirection(PathOf(ride), direction);
  // A ride with its own speed leaves with that speed, including the factor from Setup; otherwise
  // the exit uses the definition's plain speed, without the factor.
  const float speed = ride.useOwnSpeed ? ride.speed : (definition_ ? definition_->speed : 0.0f);
  for (int k = 0; k < 3; ++k) character_->velocity[k] = direction[k] * speed;
  character_->gravityEnabled = 1;
  if (ride.endState != 0) {
    SetVisualStateLabel(*character_, ride.endState);
    // Cleared after use, so the label is not shown again by a later Stop.
    ride.endState = 0;
  }
  if (character_->effects && rideEffect.effect) character_->effects->DetachEffect(rideEffect.effect);
  ride.segment = 0;
  ride.param = 0.0f;
  Ability::Stop(request);
}

bool AbilitySpline::HandleEvent(AbilityEventRequest& request) { return request.event == AbilityEvent::EnemyContact; }

bool AbilitySpline::QueueChained(AbilityEventRequest& request, AbilityEvent own) {
  if (request.event == AbilityEvent::EnemyContact) return true;
  if (request.event != own) return false;
  // The parameters are copied, so the queued ride doesn't depend on the request, and a newer
  // continuation replaces an older one. An event of the ride's own kind is consumed even when it
  // isn't chained and nothing is queued.
  if (const auto* parameters = kiv::Cast<Parameters>(request.parameters); parameters && parameters->chained)
    queued = std::make_unique<Parameters>(*parameters);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Dash ring

void AbilityDashRing::Start() {
  PlayAbilitySound("mc_ring_dash");
  // A label given by the parameters wins. The default has to be set before the base Start, which
  // shows the label and clears it.
  if (ride.startState == 0) ride.startState = kLabelDashRing;
  character_->centerOffsetEnabled = 0;
  character_->TriggerPendingSpringBoost();
  AbilitySpline::Start();
}

void AbilityDashRing::Stop(AbilityRequest request) {
  character_->centerOffsetEnabled = 1;
  // Likewise set before the base Stop, which reads endState.
  if (ride.endState == 0) ride.endState = kLabelFall;
  AbilitySpline::Stop(request);
}

bool AbilityDashRing::HandleEvent(AbilityEventRequest& request) {
  // Neither an enemy nor an obstacle touched on the ring's path hurts; a breakable breaks.
  if (request.event == AbilityEvent::ObstacleContact) {
    BreakObstacle(*character_, request.parameters);
    return true;
  }
  return request.event == AbilityEvent::EnemyContact;
}

void AbilityDashRing::ApplyMove(const float velocity[3], const float rotation[4]) {
  float turned[4];
  // Only the rotation is turned; the velocity still follows the path unchanged.
  kiv::Quaternion::Multiply(kDashRingTurn, rotation, turned);
  AbilitySpline::ApplyMove(velocity, turned);
}

// ---------------------------------------------------------------------------------------------
// Rail and terrain run

void AbilityRail::Start() {
  // A chained ride runs this Start again with no Stop in between, so whatever is done here has to
  // tolerate being repeated.
  character_->collisionEnabled = 0;
  SetBuddiesFollowing(false);
  AbilitySpline::Start();
}

void AbilityRail::Stop(AbilityRequest request) {
  character_->collisionEnabled = 1;
  SetBuddiesFollowing(true);
  AbilitySpline::Stop(request);
}

bool AbilityRail::HandleEvent(AbilityEventRequest& request) { return QueueChained(request, AbilityEvent::Rail); }

void AbilityTerrainGimmickRun::Start() {
  character_->collisionEnabled = 0;
  SetBuddiesFollowing(false);
  AbilitySpline::Start();
}

void AbilityTerrainGimmickRun::Stop(AbilityRequest request) {
  character_->collisionEnabled = 1;
  SetBuddiesFollowing(true);
  AbilitySpline::Stop(request);
}

bool AbilityTerrainGimmickRun::HandleEvent(AbilityEventRequest& request) {
  return QueueChained(request, AbilityEvent::TerrainGimmickRun);
}

void AbilityTerrainGimmickRun::OnPathEnd(float leftoverTime) {
  // The ride ends on the ground: AbilityRun requests a fall as soon as the character isn't
  // grounded. If a chained ride follows, the base Start clears the flag again.
  character_->onGround = 1;
  if (queued && queued->chained) {
    carryTime = leftoverTime;
    const std::unique_ptr<Parameters> next = std::move(queued);
    // Unlike the base version this is a restart, so the next piece keeps the current speed, damped
    // when it brings a speed factor, instead of beginning afresh.
    Setup(*next, true);
    Start();
    return;
  }
  carryTime = 0.0f;
  Finish({nullptr, AbilityKind::Continue});
}
