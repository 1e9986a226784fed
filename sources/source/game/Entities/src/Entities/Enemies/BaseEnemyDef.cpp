/*
 * Fills an enemy definition from its record: references are resolved first, then the box corners
 * and the invincible flag, and the base creation runs last. Enemies later read the finished fields
 * directly, while effects go through ReadEventEffects into a table the caller passes in.
 */
#include "Entities/Enemies/BaseEnemyDef.h"

#include <utility>

#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "Entities/ParticleSystem/EffectContainer.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "scene/Model.h"

namespace {

const kiv::String kModel = "Model";
const kiv::String kCollision = "Collision";
const kiv::String kVolumeMin = "VolumeMin";
const kiv::String kVolumeMax = "VolumeMax";
const kiv::String kInvincible = "Invincible";

// A corner as the records give it, with its first two components exchanged.
void ReadCorner(const DataEntity& record, const kiv::String& name, float corner[3]) {
  // The current corner is put into record order before the read and exchanged back after it, so a
  // component the read leaves alone keeps its value. A record value of (2, 5, 1) becomes the
  // corner (5, 2, 1).
  if (!record.HasParamValue(name, 0)) return;
  float read[3] = {corner[1], corner[0], corner[2]};
  if (!record.GetVec3f(name, read)) return;
  corner[0] = read[1];
  corner[1] = read[0];
  corner[2] = read[2];
}

}  // namespace

void BaseEnemyDef::OnCreated() {
  EntityParamReader::ReadRef(*this, modelTemplate, kModel);
  // Enemy models are posed as they advance, not when they are drawn.
  if (modelTemplate && modelTemplate->GetModel()) modelTemplate->GetModel()->updateMode = 0;
  if (const std::shared_ptr<EntityParam> param = HasParamValue(kCollision, 0) ? FindParam(kCollision) : nullptr) {
    // With several components no reference is read, so the collision field keeps its value and the
    // rest of the creation still runs.
    if (param->GetCount() > 1) {
      KIV_LOG(kiv::kLogError, "[%s] '%s' param has multiple components in '%s'. For now supported only one",
              "BaseEnemyDef", kCollision.CStr(), GetName().IsNull() ? "" : GetName().CStr());
    } else {
      EntityParamReader::ReadRef(*this, collision, kCollision);
    }
  }
  ReadCorner(*this, kVolumeMin, volumeMin);
  ReadCorner(*this, kVolumeMax, volumeMax);
  bool on = invincible != 0;
  if (HasParamValue(kInvincible, 0) && GetBool(kInvincible, &on)) invincible = on ? 1 : 0;
  GameEntity::OnCreated();
}

void BaseEnemyDef::ReadEventEffects(const BaseEnemyDef& definition, Entity* enemy, EffectContainer& effects) {
  EffectContainer::ReadEventEffects(effects, enemy, definition);
}
