/*
 * Reads a level's flight parameters and animal definitions, hands both to the animal manager, and
 * flies the copies made from the definitions. Init makes the copy and must come before Throw,
 * which turns the runner's speed and the world's gravity into a fixed arc; Update then steps along
 * it until it ends and reports the landing. A later change of the runner's speed leaves a flight
 * alone, but Update still reads the end progress from the throw definition, which must therefore
 * outlive the flight.
 */
#include "Entities/AnimalEntity.h"

#include <cmath>

#include "Entities/MgrAnimals.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/PhysicsWorld.h"
#include "core/Log.h"
#include "core/Quaternion.h"

namespace {
const kiv::String kSpeedDefault("SpeedDefault");
const kiv::String kHeightAtSpeedDefault("HeightAtSpeedDefault");
const kiv::String kWidthAtSpeedDefault("WidthAtSpeedDefault");
const kiv::String kHeightGrowFactor("HeightGrowFactor");
const kiv::String kWidthGrowFactor("WidthGrowFactor");
const kiv::String kEndProgressFactor("EndProgressFactor");
const kiv::String kRotateDegreeAtEnd("RotateDegreeAtEnd");

constexpr float kPi = 3.1415927f;

const char* NameOf(const DataEntity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// The runner's current speed; 0 without a main character.
float RunnerSpeed() {
  const GameLevel* level = GameLevel::Current();
  float speed = 0.0f;
  if (level && level->Runner().Speed(speed)) return speed;
  return 0.0f;
}
}  // namespace

const kiv::String AnimalThrowDef::kRecordType("AnimalThrow");
const kiv::String AnimalEntityDef::kRecordType("AnimalDef");

void AnimalThrowDef::Init() {
  Entity::Init();
  GetFloat(kSpeedDefault, &speedDefault);
  GetFloat(kHeightAtSpeedDefault, &heightAtSpeedDefault);
  GetFloat(kWidthAtSpeedDefault, &widthAtSpeedDefault);
  GetFloat(kHeightGrowFactor, &heightGrowFactor);
  GetFloat(kWidthGrowFactor, &widthGrowFactor);
  GetFloat(kEndProgressFactor, &endProgressFactor);
  GetFloat(kRotateDegreeAtEnd, &rotateDegreeAtEnd);
  if (MgrAnimals* animals = MgrAnimals::Instance()) animals->SetThrowDef(this);
}

AnimalEntityDef::AnimalEntityDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {
  rangeControlled = 0;
  initialRangeControlled = 0;
}

void AnimalEntityDef::SyncTransformFromNode() {
  Deco::SyncTransformFromNode();
  // Registered after the decoration's step, so the manager gets a definition whose record has been
  // read.
  if (MgrAnimals* animals = MgrAnimals::Instance()) animals->RegisterDef(this);
}

AnimalEntity::AnimalEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {
  // A thrown animal stays out of the range control as well; its landing in Update is what
  // deactivates it.
  rangeControlled = 0;
  initialRangeControlled = 0;
}

void AnimalEntity::Init(AnimalEntityDef* def, AnimalThrowDef* throwDefinition) {
  definition = def;
  throwDef = throwDefinition;
  if (def) Create(def);
  // Read after Create, which may have replaced the rotation with the definition's.
  const float* rotation = Entity::GetRotation();
  for (int i = 0; i < 4; ++i) startRotation[i] = rotation[i];
}

bool AnimalEntity::Throw() {
  if (!throwDef || !throwDef->IsUsable()) {
    // Without a reference speed there is no arc to scale (the ratio would divide by zero).
    KIV_LOG(kiv::kLogError,
            "[AnimalEntity] '%s' has no usable throw definition ('SpeedDefault' missing or 0); not thrown",
            NameOf(*this));
    return false;
  }
  GameLevel* level = GameLevel::Current();
  PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr;
  // Without a level or a physics world the gravity stays 0, and the check below refuses the throw.
  float gravity[3] = {0, 0, 0};
  if (world) world->GetGravity(gravity);
  if (!(gravity[2] < 0.0f)) {
    KIV_LOG(kiv::kLogError, "[AnimalEntity] '%s': no downward gravity in the level's physics world; not thrown",
            NameOf(*this));
    return false;
  }
  const float g = gravity[2];
  const float v = RunnerSpeed();
  // The relative excess over the reference speed: at 15 with a reference of 10, k is 0.5, and a
  // height of 4 with a grow factor of 0.5 becomes 4 x 1.25 = 5.
  const float k = v / throwDef->speedDefault - 1.0f;
  const float height = throwDef->heightAtSpeedDefault * (1.0f + k * throwDef->heightGrowFactor);
  // The time to the top: a height of 5 under a gravity of -10 takes 1 s.
  const float t = std::sqrt(2.0f * height / std::fabs(g));
  const float* position = Entity::GetPosition();
  const float width = throwDef->widthAtSpeedDefault * (1.0f + k * throwDef->widthGrowFactor);
  // An arc of no height (a runner slow enough, or a negative grow factor) has no time to fly and a
  // negative one none at all; an end progress of 0 or less never reaches its end. Such a throw
  // would hang in the air for ever (at a position that is not a number), so it is refused.
  const float flight = 2.0f * t * throwDef->endProgressFactor;
  // The comparisons are negated so that a NaN, such as the root of a negative height, is refused
  // too.
  if (!(height > 0.0f) || !std::isfinite(t) || !(flight > 0.0f) || !std::isfinite(flight) ||
      !std::isfinite(position[0] + width)) {
    KIV_LOG(kiv::kLogWarning,
            "[AnimalEntity] '%s': at runner speed %g the arc is %g high and %g long with end progress %g; not "
            "thrown",
            NameOf(*this), static_cast<double>(v), static_cast<double>(height), static_cast<double>(width),
            static_cast<double>(throwDef->endProgressFactor));
    return false;
  }
  // Nothing can fail from here on, so a refused throw has left all the flight's fields untouched.
  flying = 1;
  arcHeight = height;
  startX = position[0];
  startZ = position[2];
  elapsed = 0.0f;
  apexTimeOffset = -t;
  gravityZ = g;
  endX = startX + width;
  fullArcTime = 2.0f * t;
  const float theta = throwDef->rotateDegreeAtEnd * kPi / 180.0f;
  // A quaternion holds half the angle: 180 degrees about z give (0, 0, 1, 0).
  const float turn[4] = {0.0f, 0.0f, std::sin(theta / 2.0f), std::cos(theta / 2.0f)};
  kiv::Quaternion::Multiply(startRotation, turn, endRotation);
  return true;
}

void AnimalEntity::Update() {
  if (!flying) return;
  Deco::Update();
  elapsed += LevelFrameState::Instance().frameTimeS;
  // With T = 1 s and an end progress of 0.75 the flight lasts 1.5 s. It reaches endX while still
  // in the air: an arc 5 high is then 3.75 above the start.
  const float p = elapsed / (fullArcTime * (throwDef ? throwDef->endProgressFactor : 1.0f));
  if (p > 1.0f) {
    // The flag is cleared before the manager is called, so the manager finds an animal that is no
    // longer flying. The animal keeps the last position it was given.
    flying = 0;
    Deactivate();
    if (MgrAnimals* animals = MgrAnimals::Instance()) animals->OnAnimalLanded();
    return;
  }
  const float fromApex = elapsed + apexTimeOffset;
  const float position[3] = {startX + (endX - startX) * p, Entity::GetPosition()[1],
                             startZ + arcHeight + 0.5f * gravityZ * fromApex * fromApex};
  Entity::SetPosition(position);
  float rotation[4];
  kiv::Quaternion::Slerp(startRotation, endRotation, p, rotation);
  Entity::SetRotation(rotation);
}
