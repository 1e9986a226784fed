/*
 * Fills a boss definition from its record when the entity is created, one named parameter per
 * field, then lets the shared enemy definition read its own part. A parameter that is absent
 * leaves its field's starting value in place, so callers can read every field without asking
 * whether the record had it.
 */
#include "Entities/Enemies/BossEnemyDef.h"

#include "Entities/MovingContainerRecords.h"

const kiv::String BossEnemyDef::kRecordType = "BossEnemyDef";

namespace {

// Reads into a local first and assigns only after both the presence test and the read succeed, so
// a failed read can't disturb the default already in out.
void ReadText(const DataEntity& record, const char* key, kiv::String& out) {
  const kiv::String name(key);
  kiv::String read;
  if (record.HasParamValue(name, 0) && record.GetString(name, &read)) out = read;
}

}  // namespace

BossEnemyDef::BossEnemyDef(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), BaseEnemyDef(entityTemplate) {}

void BossEnemyDef::OnCreated() {
  ReadFloat(*this, "FlightHeight", flightHeight);
  ReadFloat(*this, "RammingHeight", rammingHeight);
  ReadFloat(*this, "InitialDistanceFromMC", initialDistanceFromMC);
  ReadFloat(*this, "DefaultDistanceFromMC", defaultDistanceFromMC);
  ReadFloat(*this, "InitialMoveSpeed", initialMoveSpeed);
  ReadFloat(*this, "DefaultMoveSpeed", defaultMoveSpeed);
  ReadFloat(*this, "RammingMoveDownSpeed", rammingMoveDownSpeed);
  ReadFloat(*this, "RammingSpeedFactor", rammingSpeedFactor);
  ReadFloat(*this, "RammingDistance", rammingDistance);
  ReadFloat(*this, "RammingReturnHeight", rammingReturnHeight);
  ReadFloat(*this, "RestTime", restTime);
  ReadFloat(*this, "GettingDamageReturnSpeed", gettingDamageReturnSpeed);
  ReadText(*this, "AnimationStateSet", animationStateSet);
  ReadText(*this, "InitialAnimationState", initialAnimationState);
  ReadVec3(*this, "CollectiblesInitialVelocity", collectiblesInitialVelocity);
  ReadFloat(*this, "CollectiblesVelocityDeviation", collectiblesVelocityDeviation);
  ReadFloat(*this, "CollectiblesVelocityAngleDeviation", collectiblesVelocityAngleDeviation);
  ReadFloat(*this, "DyingSpeed", dyingSpeed);
  ReadVec3(*this, "DyingFinishPosition", dyingFinishPosition);
  // The name is passed on for the resolver's messages; a null name becomes an empty text because
  // CStr is only called on a name that is present.
  const char* name = GetName().IsNull() ? "" : GetName().CStr();
  static const kiv::String kContainer("CollectibleContainer");
  static const kiv::String kContainer10("CollectibleContainer10");
  collectibleContainer = ResolveEntityReference(*this, kContainer, "BossEnemyDef", name, true);
  collectibleContainer10 = ResolveEntityReference(*this, kContainer10, "BossEnemyDef", name, true);
  // Runs last, so the boss fields and both container references are already set while the shared
  // part is being created.
  BaseEnemyDef::OnCreated();
}
