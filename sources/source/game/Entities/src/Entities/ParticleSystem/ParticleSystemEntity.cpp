/*
 * Ties a level entity's state to a particle system obtained from the particle manager. Syncing the
 * transform loads the system by template name, creation stops and places it, and activation
 * restarts it. Updates then advance it until it has finished. Each step tests the system for null
 * before using it, so an entity without one still changes state.
 */
#include "Entities/ParticleSystem/ParticleSystemEntity.h"

#include "GameLevel/LevelFrameState.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticleSystem.h"

const kiv::String ParticleSystemEntity::kRecordType("ParticleSystem");

ParticleSystemEntity::ParticleSystemEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  rangeControlled = 0;
  initialRangeControlled = 0;
}

ParticleSystemEntity::~ParticleSystemEntity() = default;

void ParticleSystemEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // Cleared first, so a record without a template cannot keep the name from an earlier sync.
  templateName = kiv::String();
  GetString(kiv::String("Template"), &templateName);
  ps::ParticleMgr* manager = ps::ParticleMgr::Instance();
  system_ = manager && !templateName.IsNull() ? manager->Load(templateName) : nullptr;
}

void ParticleSystemEntity::PlaceSystem() {
  if (!system_) return;
  const float* p = GetPosition();
  const float* r = GetRotation();
  const float* s = GetScale();
  system_->SetTransform(ps::Vec3{p[0], p[1], p[2]}, ps::Quat{r[0], r[1], r[2], r[3]});
  system_->SetScale(ps::Vec3{s[0], s[1], s[2]});
}

void ParticleSystemEntity::OnCreated() {
  if (system_) system_->Stop();
  PlaceSystem();
  GameEntity::OnCreated();
}

bool ParticleSystemEntity::Activate() {
  const bool done = GameEntity::Activate();
  if (done && active && system_) {
    system_->Stop();
    system_->SetActive(true);
  }
  return done;
}

bool ParticleSystemEntity::Deactivate() {
  // A repeated call ends here and leaves the system untouched.
  if (!active) return false;
  SetActiveState(false, true);
  activated = 0;
  if (system_) {
    system_->StopEmitting(false);
    system_->SetActive(false);
    system_->enabled = 0;
  }
  return true;
}

void ParticleSystemEntity::TransformChangedHook(std::uint32_t) { PlaceSystem(); }

void ParticleSystemEntity::Update() {
  if (!system_) return;
  // The division drops the remainder: a frame of 16667 microseconds advances the system by 16 ms.
  if (!system_->finished)
    system_->Advance(LevelFrameState::Instance().frameTimeUs / 1000);
  else if (autoDeactivate)
    Deactivate();
}
