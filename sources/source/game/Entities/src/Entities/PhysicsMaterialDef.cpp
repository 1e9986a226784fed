/*
 * Loads a surface material from its record and keeps it findable through the current level's
 * material list. SyncTransformFromNode does the work: it empties the earlier values, reads the
 * collision material first because that decides which particle keys apply and where they go, then
 * reads the rest and enters the object in the list. The destructor takes that entry out again, so
 * the list does not keep a pointer to a destroyed material.
 */
#include "Entities/PhysicsMaterialDef.h"

#include <algorithm>
#include <string>

#include "GameLevel/GameLevel.h"

PhysicsMaterialDef::PhysicsMaterialDef(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  // Room for the three thresholds that a read appends.
  speedThresholds.reserve(3);
}

PhysicsMaterialDef::~PhysicsMaterialDef() {
  if (GameLevel* level = GameLevel::Current()) {
    std::vector<Entity*>& list = level->PhysicsMaterials();
    // The list holds Entity pointers, so this is converted to that type before comparing. Nothing
    // happens when the material is not listed.
    list.erase(std::remove(list.begin(), list.end(), static_cast<Entity*>(this)), list.end());
  }
}

// Needed before each read: the particle lists and thresholds are appended to, so a second read
// would otherwise double them, and values read only for the ground material would survive a change
// of material.
void PhysicsMaterialDef::Clear() {
  for (auto* lists : {&tyreParticles, &chassisGroundParticles, &driftParticles})
    for (ParticleList& list : *lists) list.clear();
  burnoutParticles.clear();
  speedThresholds.clear();
  wheelsFriction = chassisFriction = vibrationStrength = vibrationStartSpeed = burnoutMaxSpeed = 0.0f;
  collisionMaterial = 0;
  rollingSound = driftSound = kiv::String();
  rollingSoundSpeedModulation = rollingSoundFadeOutStartBySkidding = rollingSoundFadeOutEndBySkidding = 0.0f;
  std::fill(tyreMarkColour, tyreMarkColour + 3, 0.0f);
  dirtPerSecond = 0.0f;
}

float PhysicsMaterialDef::ReadFloat(const char* name) const {
  // Starts at 0, the result when GetFloat writes nothing.
  float value = 0.0f;
  GetFloat(kiv::String(name), &value);
  return value;
}

void PhysicsMaterialDef::ReadParticles(const char* prefix, int level, ParticleList& list) {
  for (int emitter = 0; emitter < 2; ++emitter) {
    // "DriftParticle" with level 2 gives "DriftParticleV2E0" and "DriftParticleV2E1";
    // "BurnoutParticle" with level -1 gives "BurnoutParticleE0" and "BurnoutParticleE1".
    std::string key = prefix;
    if (level >= 0) key += "V" + std::to_string(level);
    key += "E" + std::to_string(emitter);
    kiv::String name;
    // Empty names are skipped, so an index in the list is not the emitter number: with only E1
    // filled in, its name stands at index 0.
    if (GetString(kiv::String(key.c_str()), &name) && !name.IsEmpty()) list.push_back(name);
  }
}

void PhysicsMaterialDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  Clear();
  GetU32(kiv::String("CollisionMaterial"), &collisionMaterial);
  chassisFriction = ReadFloat("FrictionChassis");
  wheelsFriction = ReadFloat("FrictionWheels");
  vibrationStrength = ReadFloat("VibrationStrengthPrct") / 100.0f;
  vibrationStartSpeed = ReadFloat("VibrationStartSpeedPrct") / 100.0f;
  // Kept in key order, so index 0 is "SpeedMax0"; a record value of 50 is stored as 0.5.
  for (const char* key : {"SpeedMax0", "SpeedMax1", "SpeedMax2"}) speedThresholds.push_back(ReadFloat(key) / 100.0f);
  const bool ground = collisionMaterial == 1;
  for (int level = 0; level < 3; ++level)
    ReadParticles("TyreParticle", level, ground ? tyreParticles[level] : chassisGroundParticles[level]);
  // For other materials the drift and burnout lists stay empty and burnoutMaxSpeed stays 0, as
  // Clear left them.
  if (ground) {
    for (int level = 0; level < 3; ++level) ReadParticles("DriftParticle", level, driftParticles[level]);
    for (int level = 0; level < 3; ++level)
      ReadParticles("ChassisGroundParticle", level, chassisGroundParticles[level]);
    ReadParticles("BurnoutParticle", -1, burnoutParticles);
    burnoutMaxSpeed = ReadFloat("SpeedMaxBurnout") / 100.0f;
  }
  GetString(kiv::String("RollingSound"), &rollingSound);
  GetString(kiv::String("DriftSound"), &driftSound);
  rollingSoundSpeedModulation = ReadFloat("RollingSoundSpeedModulation");
  rollingSoundFadeOutStartBySkidding = ReadFloat("RollingSoundStartFadeOutBySkidding");
  rollingSoundFadeOutEndBySkidding = ReadFloat("RollingSoundEndFadeOutBySkidding");
  GetVec3f(kiv::String("TireMarksColor"), tyreMarkColour);
  dirtPerSecond = ReadFloat("DirtPerSecond") / 100.0f;

  if (GameLevel* level = GameLevel::Current()) {
    std::vector<Entity*>& list = level->PhysicsMaterials();
    Entity* self = this;
    if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
  }
}
