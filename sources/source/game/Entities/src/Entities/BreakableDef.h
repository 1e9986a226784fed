#pragma once
// BreakableDef (record type "BreakableDef"): what the breakables that name it share: the model and
// its materials, the collision prototype whose shapes make the intact body ("Total_COL...") and the
// fragments ("Bone<n>..."), the masses and frictions, the fragments' speeds, how long fragments
// stay and blink, the break sound, the break's particle effect and the "OnBreak" script.
//
// "ShouldBounce", "DestructionSpeed" and the post effect ("UsePostFX" with "PostFXMat",
// "EffectDuration" and "ApplySpeed") are read and kept; nothing acts on them.
#include <cstdint>
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/ScriptRunner.h"

class CollisionEntity;
class MaterialEntity;
class ParticleSystemEntity;
class ParticleSystemSlot;

class BreakableDef : public GameEntity {
  DECLARE_TYPE_IDENTITY(BreakableDef, "BreakableDef", GameEntity)
 public:
  static const kiv::String kRecordType;  // "BreakableDef"

  explicit BreakableDef(const EntityTemplate& entityTemplate);
  ~BreakableDef() override;

  // GameEntity's step, then the record (in its order) and the definition's script functions.
  void SyncTransformFromNode() override;
  // The particle system of the break's slot, or null.
  ParticleSystemEntity* OnBreakParticleSystem() const;

  CollisionEntity* collision = nullptr;
  float destructionSpeed = 0.0f;
  float fragmentSpeedHorizontalFactor = 0.0f;
  float fragmentSpeedVerticalFactor = 0.0f;
  float mass = 0.0f;
  float friction = 0.0f;
  float fragmentsFriction = 0.0f;
  float fragmentsMass = 0.0f;
  // Scale of the fragments' first speed.
  float transferLinVelocity = 0.0f;
  std::uint32_t fragmentsDurationMs = 0;
  std::uint32_t blinkingDurationMs = 0;
  kiv::String breakSound;
  // The slot of the break's particle effect; its particle system is looked up when a breakable is
  // set up, once every record of the level has been read.
  ParticleSystemSlot* onBreakParticleSlot = nullptr;
  float onBreakParticleOffset[3] = {0, 0, 0};
  kiv::String modelName;
  kiv::String texAnimationName;
  std::uint8_t useMultiMaterials = 0;
  std::uint8_t shouldBounce = 0;
  std::uint8_t usePostFx = 0;
  MaterialEntity* postFxMaterial = nullptr;
  std::uint32_t effectDurationMs = 0;
  std::uint8_t applySpeed = 0;
  // The record's script functions ("OnBreak") in the level's script machine.
  std::unique_ptr<ScriptRunner> scripts;
};
