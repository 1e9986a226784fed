/*
 * Gives the null content's empty answers, each logged through one shared latch.
 */
#include "GameLevel/LevelContent.h"

#include "core/Log.h"

DataEntity* NullLevelContent::CreateEntity(const EntityTemplate&) {
  Absent();
  return nullptr;
}

kiv::TypeId NullLevelContent::ParticleSystemType() const {
  Absent();
  return nullptr;
}

kiv::scene::Camera* NullLevelContent::ShadowCamera(kiv::video::LightData*) const {
  Absent();
  return nullptr;
}

// The constant false lets bool queries log and answer in one expression, leaving their out
// parameters unwritten.
bool NullLevelContent::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no level content service: entities off");
  return false;
}
