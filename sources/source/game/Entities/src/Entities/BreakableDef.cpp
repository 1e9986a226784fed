/*
 * Copies one record's parameters into plain fields and gives the definition its own script runner,
 * so that breakables can read both later without touching the record again. SyncTransformFromNode
 * does the reading; OnBreakParticleSystem is asked afterwards and follows the slot pointer stored
 * by it.
 */
#include "Entities/BreakableDef.h"

#include "Entities/CollisionEntity.h"
#include "Entities/LevelDef.h"
#include "Entities/MaterialEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "GameLevel/GameLevel.h"
#include "mirel/EntityParamReader.h"

const kiv::String BreakableDef::kRecordType("BreakableDef");

BreakableDef::BreakableDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

BreakableDef::~BreakableDef() = default;

void BreakableDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  bool flag = false;
  // The field is written when GetBool returns true; otherwise it keeps the value it had, 0 for a
  // new definition. The other switches below work the same way.
  if (GetBool(kiv::String("UsePostFX"), &flag)) usePostFx = flag ? 1 : 0;
  if (usePostFx) {
    EntityParamReader::ReadRef(*this, postFxMaterial, kiv::String("PostFXMat"));
    GetU32(kiv::String("EffectDuration"), &effectDurationMs);
    if (GetBool(kiv::String("ApplySpeed"), &flag)) applySpeed = flag ? 1 : 0;
  }
  GetString(kiv::String("TexAnimation"), &texAnimationName);
  if (GetBool(kiv::String("UseMultiMaterials"), &flag)) useMultiMaterials = flag ? 1 : 0;
  GetString(kiv::String("Model"), &modelName);
  if (GetBool(kiv::String("ShouldBounce"), &flag)) shouldBounce = flag ? 1 : 0;
  GetFloat(kiv::String("Mass"), &mass);
  GetFloat(kiv::String("Friction"), &friction);
  GetFloat(kiv::String("DestructionSpeed"), &destructionSpeed);
  GetFloat(kiv::String("FragmentSpeedHorizontalFactor"), &fragmentSpeedHorizontalFactor);
  GetFloat(kiv::String("FragmentSpeedVerticalFactor"), &fragmentSpeedVerticalFactor);
  GetU32(kiv::String("FragmentsDuration"), &fragmentsDurationMs);
  GetU32(kiv::String("BlinkingDuration"), &blinkingDurationMs);
  GetFloat(kiv::String("TransferLinVelocity"), &transferLinVelocity);
  GetFloat(kiv::String("FragmentsMass"), &fragmentsMass);
  GetFloat(kiv::String("FragmentsFriction"), &fragmentsFriction);
  GetString(kiv::String("BreakSound"), &breakSound);
  EntityParamReader::ReadRef(*this, collision, kiv::String("Collision"));
  EntityParamReader::ReadRef(*this, onBreakParticleSlot, kiv::String("OnBreakParticleSystemSlot"));
  // Without a slot the offset is not read and stays at its earlier value, (0, 0, 0) in a new
  // definition.
  if (onBreakParticleSlot) GetVec3f(kiv::String("OnBreakParticleSystemOffset"), onBreakParticleOffset);
  GameLevel* level = GameLevel::Current();
  // Each call replaces the runner, and with it the functions bound before. With no current level
  // the runner is made with a null script machine.
  scripts = std::make_unique<ScriptRunner>(this, level ? level->GetLuaVM() : nullptr);
  LevelDef::GenerateScriptGlue(*scripts, this, this, {});
}

ParticleSystemEntity* BreakableDef::OnBreakParticleSystem() const {
  return onBreakParticleSlot ? onBreakParticleSlot->particleSystem : nullptr;
}
