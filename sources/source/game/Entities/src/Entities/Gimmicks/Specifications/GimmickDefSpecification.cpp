#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"

#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/CollisionEntity.h"
#include "Entities/DirectionEntity.h"
#include "Entities/Gimmicks/GimmickDef.h"
#include "Entities/PathEntity.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"

namespace {

const kiv::String kPathRef = "PathRef";
const kiv::String kOverrideSpeedEnabled = "OverrideSpeedEnabled";
const kiv::String kOverrideSpeedMultiplier = "OverrideSpeedMultiplier";
const kiv::String kUseMagnet = "UseMagnet";
const kiv::String kMagnetPathStart = "MagnetPathStart";
const kiv::String kMagnet = "Magnet";
const kiv::String kTriggerSound = "TriggerSound";
const kiv::String kFlyLength = "FlyLength";
const kiv::String kFlyDuration = "FlyDuration";
const kiv::String kFallHeight = "FallHeight";
const kiv::String kFallHorizontalSpeedMultiplier = "FallHorizontalSpeedMultiplier";
const kiv::String kIsPit = "IsPit";
const kiv::String kJumpDirection = "JumpDirection";
const kiv::String kUseSpeedMin = "UseSpeedMin";
const kiv::String kSpeedMin = "SpeedMin";
const kiv::String kUseCollision = "UseCollision";
const kiv::String kCollision = "Collision";
const kiv::String kUseCollectibles = "UseCollectibles";
const kiv::String kCollectibleContainerRef = "CollectibleContainerRef";
const kiv::String kCollectibleContainerOffset = "CollectibleContainerOffset";

bool Flag(const DataEntity& record, const kiv::String& key) {
  bool on = false;
  record.GetBool(key, &on);
  return on;
}

}  // namespace

void GimmickDefSpecification::ReadPathAndSpeed(std::shared_ptr<mirel::Path>& path, float& speedMultiplier) const {
  mirel::Path read;
  if (definition->GetPath(kPathRef, &read)) path = std::make_shared<mirel::Path>(read);
  if (!Flag(*definition, kOverrideSpeedEnabled)) return;
  float multiplier = 1.0f;
  if (!definition->HasParamValue(kOverrideSpeedMultiplier, 0) ||
      definition->GetFloat(kOverrideSpeedMultiplier, &multiplier)) {
    speedMultiplier = multiplier;
  }
}

void GimmickDefSpecification::ReadMagnet(float& magnetPathStart, Entity*& magnet) const {
  if (!Flag(*definition, kUseMagnet)) return;
  definition->GetFloat(kMagnetPathStart, &magnetPathStart);
  EntityParamReader::ReadRef(*definition, magnet, kMagnet);
}

void GimmickDefSpecification::ReadTriggerSound(std::optional<kiv::String>& sound) const {
  kiv::String text;
  if (!definition->GetString(kTriggerSound, &text)) return;
  if (text == kiv::String("none")) return;
  sound = text;
}

void GimmickDefSpecificationJumpSpring::Read() {
  definition->GetFloat(kFlyLength, &flyLength);
  definition->GetU32(kFlyDuration, &flyDuration);
  definition->GetFloat(kFallHeight, &fallHeight);
  definition->GetFloat(kFallHorizontalSpeedMultiplier, &fallHorizontalSpeedMultiplier);
  definition->GetBool(kIsPit, &isPit);
}

void GimmickDefSpecificationJumpPanel::Read() {
  definition->GetU32(kFlyDuration, &flyDuration);
  definition->GetFloat(kFallHeight, &fallHeight);
  definition->GetFloat(kFallHorizontalSpeedMultiplier, &fallHorizontalSpeedMultiplier);
  // The panel waits for a touch on every pass, so its trigger must report every entry.
  if (TriggerEntity* trigger = definition->trigger) {
    trigger->fireOnce = 0;
    trigger->fired = 0;
  }
  DirectionEntity* direction = nullptr;
  EntityParamReader::ReadRef(*definition, direction, kJumpDirection);
  if (!direction) return;
  flyLength = direction->value;
  float position[3];
  if (!direction->GetNodeTransform(kiv::String(), position, launchRotation)) {
    const float* rotation = direction->Entity::GetRotation();
    for (int i = 0; i < 4; ++i) launchRotation[i] = rotation[i];
  }
}

void GimmickDefSpecificationTerrain::Read() {
  mirel::Path path;
  if (definition->GetPath(kPathRef, &path)) {
    mirel::Project* project = mirel::Project::Instance();
    pathEntity = project ? kiv::Cast<PathEntity>(project->FindEntity(path)) : nullptr;
  }
  if (Flag(*definition, kOverrideSpeedEnabled)) definition->GetFloat(kOverrideSpeedMultiplier, &speedMultiplier);
  if (Flag(*definition, kUseSpeedMin)) {
    float speed = kNoSpeedMin;
    if (!definition->GetFloat(kSpeedMin, &speed)) speed = kNoSpeedMin;
    minimumSpeed = speed;
  }
  if (Flag(*definition, kUseCollision)) EntityParamReader::ReadRef(*definition, collision, kCollision);
  if (Flag(*definition, kUseCollectibles)) {
    EntityParamReader::ReadRef(*definition, collectibleContainer, kCollectibleContainerRef);
    if (collectibleContainer) definition->GetVec3f(kCollectibleContainerOffset, collectibleContainerOffset);
  }
  ReadMagnet(magnetPathStart, magnet);
}
