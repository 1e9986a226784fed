// The collision and vertical motion of the collidable character: the ballistic arc and the step
// that moves the character through the level's geometry. The character is not simulated by the
// solver: its ghost is its shape and place in the world, and every step it probes the geometry with
// rays of group 16 (mask 64, solid geometry; 72 with the breakables) and moves itself.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsShape.h"
#include "Physics/PhysicsWorld.h"

namespace {

// A time step or a distance of at most this much is none.
constexpr float kTiny = 1.1920929e-07f;  // 2^-23
constexpr std::uint16_t kRayGroup = 16;
constexpr std::uint16_t kSolidMask = 64;
constexpr std::uint16_t kSolidAndBreakablesMask = 72;
constexpr std::uint32_t kMaterialGround = CollisionEntity::kMaterialGround;
constexpr std::uint32_t kMaterialPlatform = CollisionEntity::kMaterialPlatform;
constexpr std::uint32_t kMaterialBreakable = CollisionEntity::kMaterialBreakable;
// Ground snapping reaches this far per step.
constexpr float kSnapLimit = 0.1f;
// The ground rays stand this far inside the box's ends; the lower forward ray this far above its
// bottom.
constexpr float kGroundRayInset = 0.3f;
constexpr float kGroundRaySpanInset = 0.6f;
constexpr float kLowerRayHeight = 0.2f;
// The breakables' check rays: the upper one lowered, the lower one raised.
constexpr float kUpperCheckOffset = -0.2f;
constexpr float kLowerCheckOffset = 0.05f;
// Differences of the ground rays up to this much are flat ground.
constexpr float kFlatDifference = 0.0165f;
// tan 60°: steeper slopes are not followed.
constexpr float kSteepestSlope = 1.732f;
// Forward hits whose normal has less upward part than this are walls.
constexpr float kWallNormalUp = 0.5f;
// The first ground contact looks this far above and below.
constexpr float kFirstContactReach = 30.0f;

void Set3(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0];
  const float dy = a[1] - b[1];
  const float dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether [low, high] meets [boxLow, boxHigh]: either end of the box inside it, or its low end
// inside the box.
bool RangesMeet(float low, float high, float boxLow, float boxHigh) {
  return (boxLow >= low && boxLow <= high) || (boxHigh >= low && boxHigh <= high) || (low >= boxLow && low <= boxHigh);
}

// Turns the rotation into three angles, adds the slope angle to the first, and builds it again.
void TiltRotation(float q[4], float angle) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float p = 2.0f * (x * z + w * y);
  float a1, a2, a3;
  if (p >= 0.9999f) {
    a1 = std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (z * z + x * x));
    a2 = std::numbers::pi_v<float> / 2.0f;
    a3 = 0.0f;
  } else if (p <= -0.9999f) {
    a1 = -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (z * z + x * x));
    a2 = -std::numbers::pi_v<float> / 2.0f;
    a3 = 0.0f;
  } else {
    a1 = std::atan2(-2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
    a2 = std::asin(p);
    a3 = std::atan2(-2.0f * (x * y - w * z), 1.0f - 2.0f * (y * y + z * z));
  }
  a1 += angle;
  const float s1 = std::sin(a1 / 2.0f), c1 = std::cos(a1 / 2.0f);
  const float s2 = std::sin(a2 / 2.0f), c2 = std::cos(a2 / 2.0f);
  const float s3 = std::sin(a3 / 2.0f), c3 = std::cos(a3 / 2.0f);
  q[0] = s1 * c3 * c2 + c1 * s3 * s2;
  q[1] = c1 * c3 * s2 - s1 * s3 * c2;
  q[2] = c1 * s3 * c2 + s1 * c3 * s2;
  q[3] = c1 * c3 * c2 - s1 * s3 * s2;
}

}  // namespace

void CollidableCharacter::GetWorldGravity(float out[3]) const {
  if (PhysicsWorld* world = physics_.World()) {
    world->GetGravity(out);
    return;
  }
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = -9.8f;
}

void CollidableCharacter::GetBodyPosition(float out[3]) const {
  if (body) {
    body->GetPosition(out);
    return;
  }
  const float* position = Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

void CollidableCharacter::StartJump(float height) {
  float gravity[3];
  GetWorldGravity(gravity);
  const float g = gravity[2];
  const float t = std::sqrt(2.0f * height / std::fabs(g));
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  motionMode = 1;
  arcHeight = height;
  arcBaseZ = bodyPosition[2];
  arcElapsed = 0.0f;
  arcTimeOffset = -t;
  arcGravity = g;
  gravityEnabled = 1;
  onGround = 0;
  onPlatform = 0;
  slopeState = 0;
}

float CollidableCharacter::StartArcFromVelocity() {
  float gravity[3];
  GetWorldGravity(gravity);
  const float length = std::sqrt(gravity[0] * gravity[0] + gravity[1] * gravity[1] + gravity[2] * gravity[2]);
  const float vz = velocity[2];
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  motionMode = 1;
  arcHeight = vz * vz / (2.0f * length);
  arcBaseZ = bodyPosition[2];
  arcElapsed = 0.0f;
  arcTimeOffset = -vz / length;
  arcGravity = gravity[2];
  gravityEnabled = 1;
  onGround = 0;
  onPlatform = 0;
  slopeState = 0;
  return bodyPosition[2];
}

void CollidableCharacter::ApplyArcVelocity(float dt) {
  if (motionMode != 1) return;
  const float apex = arcBaseZ + arcHeight;
  const float time = arcTimeOffset + arcElapsed + dt;
  const float target = apex + arcGravity * (time * time) / 2.0f;
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  const float current = bodyPosition[2];
  const float sinceApex = arcElapsed + arcTimeOffset;
  if (sinceApex < 0.0f && sinceApex + dt > 0.0f)
    apexOvershoot = apex - std::fmax(current, target);
  else
    apexOvershoot = 0.0f;
  velocity[2] = (target - current) / dt;
}

Aabb CollidableCharacter::GetBodyBox() const {
  return collisionShape ? collisionShape->GetDefinition().bounds : Aabb::Unit();
}

bool CollidableCharacter::CastRay(const float from[3], const float to[3], std::uint16_t mask, RayHit& hit) const {
  PhysicsWorld* world = physics_.World();
  if (!world) {
    hit.object = nullptr;
    return false;
  }
  return world->RayCast(from, to, kRayGroup, mask, hit, nullptr);
}

void CollidableCharacter::TouchBreakable(const RayHit& hit) {
  Entity* owner = hit.object ? static_cast<Entity*>(hit.object->GetUserData()) : nullptr;
  if (BreakableEntity* breakable = kiv::Cast<BreakableEntity>(owner)) breakable->OnTouched(*this);
}

// Without breakables in the chunk a probe is its plain ray. With them, a breakable is looked for
// first (backwards for a vertical ray moving up or in an arc, else along the check ray); when one is
// found it may be broken, and unless the character passes through breakables in that direction it
// stops the ray.
bool CollidableCharacter::CastProbe(const RayProbe& probe, RayHit& hit) {
  if (!breakablesInChunk) return CastRay(probe.from, probe.to, kSolidMask, hit);
  RayHit found;
  bool foundByLook = false;
  if (probe.vertical && probe.lookBack) {
    // From the ray's end back to the point above its start.
    foundByLook =
        CastRay(probe.to, probe.checkFrom, kSolidAndBreakablesMask, found) && found.materialId == kMaterialBreakable;
  }
  const bool foundByCheck = !foundByLook && CastRay(probe.checkFrom, probe.checkTo, kSolidAndBreakablesMask, found) &&
                            found.materialId == kMaterialBreakable;
  if (!foundByLook && !foundByCheck) return CastRay(probe.from, probe.to, kSolidMask, hit);
  if (probe.vertical ? breakBreakablesVertical : breakBreakablesForward) TouchBreakable(found);
  if (probe.vertical ? passThroughBreakablesVertical : passThroughBreakablesForward)
    return CastRay(probe.from, probe.to, kSolidMask, hit);
  if (foundByCheck) return CastRay(probe.recastFrom, probe.recastTo, kSolidAndBreakablesMask, hit);
  hit = found;
  hit.distance = Distance(probe.checkFrom, probe.to) - found.distance + Distance(probe.checkFrom, probe.from);
  return true;
}

void CollidableCharacter::PhysicsStep() {
  const float dt = LevelFrameState::Instance().frameTimeS;
  if (std::fabs(dt) <= kTiny) return;
  ApplyPendingBodyChange();
  if (gravityEnabled) {
    float gravity[3];
    GetWorldGravity(gravity);
    const float w = dt * gravity[2];
    if (leaveGroundPending) {
      velocity[2] = w;
      leaveGroundPending = 0;
    } else if (onGround && collisionEnabled) {
      // Pushed down every step so that the ground rays find the ground.
      velocity[2] = -groundPush / dt;
    } else {
      velocity[0] += dt * gravity[0];
      velocity[1] += dt * gravity[1];
      velocity[2] += w;
    }
  }
  if (abilities) abilities->ProcessQueues();
  float rotation[4];
  GetBaseRotation(rotation);
  float position[3];
  GetBodyPosition(position);
  const float before[3] = {position[0], position[1], position[2]};
  MoveAndCollide(position, rotation, dt);
  float after[3];
  GetBodyPosition(after);
  for (int i = 0; i < 3; ++i) lastMove[i] = after[i] - before[i];
  LandingProbe();
  if (body) {
    float bodyRotation[4];
    body->GetRotation(bodyRotation);
    syncBodyOnTransform = 0;
    SetPositionRotation(after, bodyRotation);
    syncBodyOnTransform = 1;
  }
}

// Tells the abilities, once per fall, that the ground (or a platform) is near below.
void CollidableCharacter::LandingProbe() {
  if (!landingProbeArmed) {
    if (velocity[2] > 0.0f) landingProbeArmed = 1;
    return;
  }
  if (std::fabs(groundNearDistance) <= kTiny || onGround || onPlatform || breakableAbove || velocity[2] >= 0.0f) return;
  const Aabb box = GetBodyBox();
  float centre[3];
  box.Centre(centre);
  const float halfZ = (box.max[2] - box.min[2]) / 2.0f;
  float from[3];
  GetBodyPosition(from);
  for (int i = 0; i < 3; ++i) from[i] += centre[i];
  const float to[3] = {from[0], from[1], from[2] - (halfZ + groundNearDistance)};
  RayHit hit;
  if (!CastRay(from, to, kSolidMask, hit)) return;
  if (hit.materialId != kMaterialPlatform && hit.materialId != kMaterialGround) return;
  landingProbeArmed = 0;
  if (abilities) abilities->RequestAbility(AbilityEvent::GroundContact);
}

void CollidableCharacter::MoveAndCollide(float position[3], float rotation[4], float dt) {
  if (std::fabs(dt) <= kTiny) return;
  ApplyArcVelocity(dt);
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = forcedMovePending ? forcedMove[i] : dt * velocity[i];
  forcedMovePending = 0;
  if (!collisionEnabled) {
    for (int i = 0; i < 3; ++i) position[i] += d[i];
  } else {
    // A bounce off an enemy finishes the step itself.
    if (enemiesInChunk && SweepEnemies(position, rotation, dt, d)) return;
    if (motionMode == 1) arcElapsed += dt;
    MoveForward(position, d);
    // Before the first ground contact the step ends without writing the body.
    if (d[2] != 0.0f && !MoveVertical(position, rotation, d)) return;
  }
  for (int i = 0; i < 3; ++i) lastStepMove[i] = d[i];
  if (!body) return;
  if (!keepBodyRotation) body->SetRotation(rotation);
  body->SetPosition(position);
}

// Walls and slopes ahead: two horizontal rays from the box's centre to its front moved by the step,
// at the top of the box and a little above its bottom. A wall shortens the step; a slope lets the
// full step through and lifts the ground rays.
void CollidableCharacter::MoveForward(float position[3], const float d[3]) {
  const Aabb box = GetBodyBox();
  const float halfX = (box.max[0] - box.min[0]) / 2.0f;
  const bool forward = d[0] >= 0.0f;
  const float sign = forward ? 1.0f : -1.0f;
  const float centreX = position[0] + (box.min[0] + box.max[0]) / 2.0f;
  const float centreY = position[1] + (box.min[1] + box.max[1]) / 2.0f;
  const float backX = position[0] + (forward ? box.min[0] : box.max[0]);
  const float endX = position[0] + (forward ? box.max[0] : box.min[0]) + d[0];
  const float heights[2] = {position[2] + box.max[2], position[2] + box.min[2] + kLowerRayHeight};
  const float checkOffsets[2] = {kUpperCheckOffset, kLowerCheckOffset};

  bool hit[2] = {false, false};
  bool steep[2] = {false, false};
  float up[2] = {1.0f, 1.0f};
  float travel[2] = {d[0], d[0]};
  std::int32_t material[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    RayProbe probe;
    const float z = heights[i];
    const float shifted = z + checkOffsets[i];
    Set3(probe.from, centreX, centreY, z);
    Set3(probe.to, endX, centreY, z);
    Set3(probe.checkFrom, backX, centreY, shifted);
    Set3(probe.checkTo, endX, centreY, shifted);
    Set3(probe.recastFrom, centreX, centreY, shifted);
    Set3(probe.recastTo, endX, centreY, shifted);
    RayHit result;
    // One-way platforms never stop a forward move.
    if (!CastProbe(probe, result) || result.materialId == kMaterialPlatform) continue;
    hit[i] = true;
    material[i] = static_cast<std::int32_t>(result.materialId);
    // A normal a little longer than 1 must not turn the slope's angle into nothing.
    up[i] = std::fmin(result.normal[2], 1.0f);
    travel[i] = sign * (result.distance - halfX);
    steep[i] = up[i] < kWallNormalUp;
  }
  slopeLift = 0.0f;
  slopeTangent = 0.0f;
  float moveX = d[0];
  if (steep[0] || steep[1]) {
    moveX = forward ? std::fmin(travel[0], travel[1]) : std::fmax(travel[0], travel[1]);
  } else if (hit[0] || hit[1]) {
    const float flattest = hit[0] && hit[1] ? std::fmin(up[0], up[1]) : (hit[0] ? up[0] : up[1]);
    slopeTangent = std::tan(std::acos(flattest));
    slopeLift = std::fabs(d[0]) * slopeTangent;
  }
  position[0] += moveX;
  lastForwardHitKind = hit[1] ? material[1] : (hit[0] ? material[0] : -1);
}

// The ground: two vertical rays under the back and the front of the box, from above the box's
// centre height down by the step. Answers false when the step ends without writing the body.
bool CollidableCharacter::MoveVertical(float position[3], float rotation[4], const float d[3]) {
  const Aabb box = GetBodyBox();
  const float halfZ = (box.max[2] - box.min[2]) / 2.0f;
  const float up = std::fmax(d[2], 0.0f) + halfZ + slopeLift;
  const float xs[2] = {position[0] + box.min[0] + kGroundRayInset, position[0] + box.max[0] - kGroundRayInset};
  const float y = position[1] + (box.min[1] + box.max[1]) / 2.0f;
  const bool lookBack = d[2] > 0.0f || motionMode == 1;

  bool hit[2] = {false, false};
  float value[2] = {d[2], d[2]};
  std::int32_t material = -1;
  float diff = 0.0f;
  bool slope = false;
  // Until the first ground contact the character has never stood anywhere: its rays reach the whole
  // step down, so that a start just above the ground (by the snap limit or less) finds it.
  const bool placing = !placedOnGround;
  for (int pass = 0; pass < 2; ++pass) {
    float down = -d[2];
    if (!placing && (pass == 1 || (slopeState == 0 && onGround))) {
      snapLimited = 1;
      down = std::clamp(down, -kSnapLimit, kSnapLimit);
    } else {
      snapLimited = 0;
    }
    material = -1;
    for (int i = 0; i < 2; ++i) {
      RayProbe probe;
      Set3(probe.from, xs[i], y, position[2] + up);
      Set3(probe.to, xs[i], y, position[2] - down);
      Set3(probe.checkFrom, xs[i], y, position[2] + up + halfZ);
      Set3(probe.checkTo, xs[i], y, position[2] - down);
      Set3(probe.recastFrom, xs[i], y, position[2] + up);
      Set3(probe.recastTo, xs[i], y, position[2] - down);
      probe.vertical = true;
      probe.lookBack = lookBack;
      RayHit result;
      // Moving up passes through one-way platforms.
      hit[i] = CastProbe(probe, result) && !(d[2] > 0.0f && result.materialId == kMaterialPlatform);
      value[i] = hit[i] ? -result.distance : d[2];
      if (hit[i]) material = static_cast<std::int32_t>(result.materialId);
    }
    slopeState = 0;
    const float back = value[0], front = value[1];
    diff = std::fabs(front - back);
    slope = false;
    if (diff > kFlatDifference && hit[0] && hit[1]) {
      const float s = (front - back) / (box.max[0] - box.min[0] - kGroundRaySpanInset);
      if (std::fabs(s) <= kSteepestSlope) {
        const float angle = std::atan(s);
        slopeSpeedFactor = std::cos(angle);
        groundPush = std::fmin(std::fmax(-s, 0.0f), kSteepestSlope) + 1.0f;
        TiltRotation(rotation, angle);
        slopeState = d[0] * (front - back) >= 0.0f ? 2 : 1;
        slope = true;
      }
    }
    if (diff <= kFlatDifference) slopeSpeedFactor = 1.0f;
    if (snapLimited || slope || !onGround || placing) break;
  }

  // The vertical move: on the higher hit of a slope, else on the lower one; with one hit onto it;
  // with none by the step, at most the snap limit while snapping.
  bool landed = false;
  float move;
  if (hit[0] && hit[1]) {
    move = up + (diff > kFlatDifference ? std::fmax(value[0], value[1]) : std::fmin(value[0], value[1]));
    landed = true;
  } else if (hit[0] || hit[1]) {
    move = up + (hit[0] ? value[0] : value[1]);
  } else {
    move = std::fmin(value[0], value[1]);
    if (snapLimited) move = std::clamp(move, -kSnapLimit, kSnapLimit);
  }
  position[2] += move;
  lastGroundHitKind = material;

  // Until the character has touched the ground once it keeps its place; the first contact drops it
  // onto the ground below.
  if (!placedOnGround) {
    if (!hit[0] && !hit[1]) return false;
    placedOnGround = 1;
    const float* entity = Entity::GetPosition();
    const float from[3] = {entity[0], entity[1], entity[2] + kFirstContactReach};
    const float to[3] = {entity[0], entity[1], entity[2] - kFirstContactReach};
    RayHit ground;
    if (CastRay(from, to, kSolidAndBreakablesMask, ground)) {
      SetPosition(ground.point);
      return false;
    }
  }

  if (!landed && onGround && d[2] < 0.0f) leaveGroundPending = 1;
  const std::uint8_t landedByte = landed ? 1 : 0;
  switch (lastGroundHitKind) {
    case -1:
      onGround = onPlatform = breakableAbove = 0;
      break;
    case 0:
    case 2:
    case 3:
      break;
    case 4:
      onGround = onPlatform = landedByte;
      breakableAbove = 0;
      break;
    case 5:
      if (d[2] > 0.0f) {
        onGround = onPlatform = 0;
        breakableAbove = landedByte;
      } else {
        onGround = onPlatform = landedByte;
        breakableAbove = 0;
      }
      break;
    default:  // 1 and anything above 5
      onGround = landedByte;
      onPlatform = breakableAbove = 0;
      break;
  }
  if (motionMode == 1 && (onGround || onPlatform || breakableAbove)) motionMode = 0;
  return true;
}

float CollidableCharacter::ArcHeightAt(float e) const {
  const float t = e + arcTimeOffset;
  return arcBaseZ + arcHeight + arcGravity * (t * t) / 2.0f;
}

// The enemies the box meets during the step. Outside an arc the first enemy met is touched at once;
// in an arc the contact time is solved per face (the face ahead, then the bottom and top faces in
// the order the arc meets them). A contact while bouncing splits the step there and starts a new
// arc from the contact. Answers true when the step has been finished that way.
bool CollidableCharacter::SweepEnemies(float position[3], float rotation[4], float dt, float d[3]) {
  MgrEnemies* enemies = MgrEnemies::Instance();
  if (!enemies) return false;
  const Aabb box = GetBodyBox();
  const bool standing = onGround || onPlatform;
  const float m = standing ? 0.0f : d[2];
  Aabb query;
  query.min[0] = position[0] + box.min[0] + std::fmin(d[0], 0.0f);
  query.max[0] = position[0] + box.max[0] + std::fmax(d[0], 0.0f);
  query.min[1] = position[1] + box.min[1];
  query.max[1] = position[1] + box.max[1];
  query.min[2] = position[2] + box.min[2] + std::fmin(m, 0.0f);
  if (standing) query.min[2] += 0.1f;
  query.max[2] = position[2] + box.max[2] + std::fmax(m, 0.0f) + apexOvershoot;
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const auto gridIndex = static_cast<std::int32_t>(chunks ? chunks->GetCurrentTrackIndex() : 0);
  std::vector<EnemyBoxHit>& hits = enemyHits_;
  hits.clear();
  enemies->FindOverlappingEnemyBoxes(gridIndex, query, hits);
  if (hits.empty()) return false;

  BaseEnemyEntity* touched = nullptr;
  float contactTime = 0.0f;
  if (motionMode != 1) {
    touched = hits.front().enemy;
  } else {
    const float e = arcElapsed;
    const float heightNow = ArcHeightAt(e);
    const float front = position[0] + box.max[0];
    const float back = position[0] + box.min[0];
    const float height = box.max[2] - box.min[2];
    // The arc time at which the character's origin is at z, before or after the apex.
    auto timeAtHeight = [&](float z, float& t) {
      const float q = 2.0f * (z - arcBaseZ - arcHeight) / arcGravity;
      if (q < 0.0f) return false;
      t = -std::sqrt(q) - e - arcTimeOffset;
      if (t < 0.0f) t = std::sqrt(q) - e - arcTimeOffset;
      return true;
    };
    auto acceptVertical = [&](const Aabb& enemy, float t) {
      if (t < 0.0f || t > dt) return false;
      const float low = position[0] + box.min[0] + t * velocity[0];
      const float high = position[0] + box.max[0] + t * velocity[0];
      return RangesMeet(low, high, enemy.min[0], enemy.max[0]);
    };
    const bool bottomFirst = m >= 0.0f || apexOvershoot > 0.0f;
    for (const EnemyBoxHit& hit : hits) {
      const Aabb& enemy = hit.box;
      float t = 0.0f;
      bool accepted = false;
      // The face ahead.
      bool ahead = false;
      if (d[0] >= 0.0f && front <= enemy.min[0]) {
        t = (enemy.min[0] - front) / velocity[0];
        ahead = true;
      } else if (d[0] < 0.0f && back >= enemy.max[0]) {
        t = (enemy.max[0] - back) / velocity[0];
        ahead = true;
      }
      if (ahead && t >= 0.0f && t <= dt) {
        const float rise = ArcHeightAt(e + t) - heightNow;
        accepted =
            RangesMeet(position[2] + box.min[2] + rise, position[2] + box.max[2] + rise, enemy.min[2], enemy.max[2]);
      }
      // Hitting it from below, and landing on it.
      for (int face = 0; face < 2 && !accepted; ++face) {
        const bool bottom = (face == 0) == bottomFirst;
        const float z = bottom ? enemy.min[2] - height : enemy.max[2];
        accepted = timeAtHeight(z, t) && acceptVertical(enemy, t);
      }
      if (accepted) {
        touched = hit.enemy;
        contactTime = t;
        break;
      }
    }
    if (!touched) return false;
  }

  // The list is not read again: the bounce's steps below fill it anew.
  const bool atOnce = motionMode != 1;
  touched->OnRunnerContact();
  if (bounceHeight > 0.0f) {
    const float stepMove[3] = {d[0], d[1], d[2]};
    MoveAndCollide(position, rotation, contactTime);
    StartJump(bounceHeight);
    MoveAndCollide(position, rotation, dt - contactTime);
    for (int i = 0; i < 3; ++i) lastStepMove[i] = stepMove[i];
    return true;
  }
  if (atOnce && motionMode == 1) {
    // The contact started an arc.
    ApplyArcVelocity(dt);
    for (int i = 0; i < 3; ++i) d[i] = dt * velocity[i];
  }
  return false;
}
