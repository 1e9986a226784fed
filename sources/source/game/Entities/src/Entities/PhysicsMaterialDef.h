#pragma once
// PhysicsMaterialDef (record type "PhysicsMaterialDef"): the surface properties of a collision
// material: frictions, vibration, speed thresholds, particle effects per speed level, rolling and
// drift sounds, tyre-mark colour and dirt rate. Reading its record lists it with the current level
// (once, however often the record is read); it leaves the list when it goes.
//
// Particle keys: "V" and the speed level (0 to 2), "E" and the emitter (0, 1; emitter 0 first).
// For the ground material (1) "TyreParticleV*E*" fill the tyre lists and the drift,
// chassis-ground and burnout keys and "SpeedMaxBurnout" are read; for any other material the tyre
// keys fill the chassis-ground lists and those keys are not read. Percentages are stored / 100.
#include <array>
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"

class PhysicsMaterialDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(PhysicsMaterialDef, "PhysicsMaterialDef", GameEntity)
 public:
  // Up to two particle-effect names.
  using ParticleList = std::vector<kiv::String>;

  explicit PhysicsMaterialDef(const EntityTemplate& entityTemplate);
  // Leaves the current level's list.
  ~PhysicsMaterialDef() override;

  void SyncTransformFromNode() override;

  std::array<ParticleList, 3> tyreParticles;
  std::array<ParticleList, 3> chassisGroundParticles;
  std::array<ParticleList, 3> driftParticles;
  ParticleList burnoutParticles;
  float wheelsFriction = 0.0f;
  float chassisFriction = 0.0f;
  std::uint32_t collisionMaterial = 0;
  float vibrationStrength = 0.0f;
  float vibrationStartSpeed = 0.0f;
  float burnoutMaxSpeed = 0.0f;
  std::vector<float> speedThresholds;
  kiv::String rollingSound;
  kiv::String driftSound;
  float rollingSoundSpeedModulation = 0.0f;
  float rollingSoundFadeOutStartBySkidding = 0.0f;
  float rollingSoundFadeOutEndBySkidding = 0.0f;
  float tyreMarkColour[3] = {0, 0, 0};
  float dirtPerSecond = 0.0f;

 private:
  void Clear();
  // Appends the names of "<prefix>V<level>E0" and "...E1" (or "<prefix>E0", "...E1" for level -1).
  void ReadParticles(const char* prefix, int level, ParticleList& list);
  float ReadFloat(const char* name) const;
};
