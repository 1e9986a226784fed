/*
 * Fills the kind-specific records of gimmick definitions from the definition's parameters. Each
 * Read pulls its own set through the small helpers here, and the shared readers on the base class
 * cover path, speed, magnet and sound. Optional groups hang on a "Use" or "Enabled" flag, and
 * while that flag is off their values are not even looked at. Read works through the definition
 * pointer, so that has to be set beforehand.
 */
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

// Optional parameters: an absent one keeps the value without a line.
bool Flag(const DataEntity& record, const kiv::String& key) {
  // An absent flag counts as false, so a group has to be switched on explicitly.
  bool on = false;
  if (record.HasParamValue(key, 0)) record.GetBool(key, &on);
  return on;
}
void ReadOptional(const DataEntity& record, const kiv::String& key, float& out) {
  if (record.HasParamValue(key, 0)) record.GetFloat(key, &out);
}
void ReadOptional(const DataEntity& record, const kiv::String& key, std::uint32_t& out) {
  if (record.HasParamValue(key, 0)) record.GetU32(key, &out);
}
void ReadOptional(const DataEntity& record, const kiv::String& key, bool& out) {
  if (record.HasParamValue(key, 0)) record.GetBool(key, &out);
}
bool ReadPath(const DataEntity& record, const kiv::String& key, mirel::Path& out) {
  return record.HasParamValue(key, 0) && record.GetPath(key, &out);
}

}  // namespace

void GimmickDefSpecification::ReadPathAndSpeed(std::shared_ptr<mirel::Path>& path, float& speedMultiplier) const {
  // Read into a local first, so a missing or unreadable reference leaves the caller's path as it
  // was.
  mirel::Path read;
  if (ReadPath(*definition, kPathRef, read)) path = std::make_shared<mirel::Path>(read);
  if (!Flag(*definition, kOverrideSpeedEnabled)) return;
  float multiplier = 1.0f;
  // With the override on, an absent multiplier still writes 1.0, while one that is present but
  // unreadable leaves speedMultiplier alone.
  if (!definition->HasParamValue(kOverrideSpeedMultiplier, 0) ||
      definition->GetFloat(kOverrideSpeedMultiplier, &multiplier)) {
    speedMultiplier = multiplier;
  }
}

void GimmickDefSpecification::ReadMagnet(float& magnetPathStart, Entity*& magnet) const {
  // Without the flag both outputs keep what the caller put in them, even if the definition carries
  // magnet parameters.
  if (!Flag(*definition, kUseMagnet)) return;
  ReadOptional(*definition, kMagnetPathStart, magnetPathStart);
  EntityParamReader::ReadRef(*definition, magnet, kMagnet);
}

void GimmickDefSpecification::ReadTriggerSound(std::optional<kiv::String>& sound) const {
  kiv::String text;
  if (!definition->HasParamValue(kTriggerSound, 0) || !definition->GetString(kTriggerSound, &text)) return;
  // The word "none" stands for no sound. The optional then stays unset, which is what the
  // checkpoint post tests before it plays anything.
  if (text == kiv::String("none")) return;
  sound = text;
}

void GimmickDefSpecificationJumpSpring::Read() {
  ReadOptional(*definition, kFlyLength, flyLength);
  ReadOptional(*definition, kFlyDuration, flyDuration);
  ReadOptional(*definition, kFallHeight, fallHeight);
  ReadOptional(*definition, kFallHorizontalSpeedMultiplier, fallHorizontalSpeedMultiplier);
  ReadOptional(*definition, kIsPit, isPit);
}

void GimmickDefSpecificationJumpPanel::Read() {
  ReadOptional(*definition, kFlyDuration, flyDuration);
  ReadOptional(*definition, kFallHeight, fallHeight);
  ReadOptional(*definition, kFallHorizontalSpeedMultiplier, fallHorizontalSpeedMultiplier);
  // The panel waits for a touch on every pass, so its trigger must report every entry.
  if (TriggerEntity* trigger = definition->trigger) {
    trigger->fireOnce = 0;
    trigger->fired = 0;
  }
  DirectionEntity* direction = nullptr;
  EntityParamReader::ReadRef(*definition, direction, kJumpDirection);
  // Without a direction entity flyLength and launchRotation keep their earlier values; the numbers
  // read above still count.
  if (!direction) return;
  flyLength = direction->value;
  float position[3];
  // The rotation is taken from the node, and the position is only there to satisfy the call. When
  // the node gives nothing, the entity's own rotation is copied instead.
  if (!direction->GetNodeTransform(kiv::String(), position, launchRotation)) {
    const float* rotation = direction->Entity::GetRotation();
    for (int i = 0; i < 4; ++i) launchRotation[i] = rotation[i];
  }
}

void GimmickDefSpecificationTerrain::Read() {
  mirel::Path path;
  if (ReadPath(*definition, kPathRef, path)) {
    mirel::Project* project = mirel::Project::Instance();
    // A reference that finds no PathEntity sets null, whereas a definition without a readable
    // reference leaves pathEntity untouched.
    pathEntity = project ? kiv::Cast<PathEntity>(project->FindEntity(path)) : nullptr;
  }
  // Here an absent multiplier keeps the record's own value, unlike ReadPathAndSpeed, which falls
  // back to 1.0.
  if (Flag(*definition, kOverrideSpeedEnabled)) ReadOptional(*definition, kOverrideSpeedMultiplier, speedMultiplier);
  if (Flag(*definition, kUseSpeedMin)) {
    float speed = kNoSpeedMin;
    // The marker is put back after a failed read, in case the call has already written to speed. A
    // flag without a usable number therefore stores kNoSpeedMin.
    if (!definition->HasParamValue(kSpeedMin, 0) || !definition->GetFloat(kSpeedMin, &speed)) speed = kNoSpeedMin;
    minimumSpeed = speed;
  }
  if (Flag(*definition, kUseCollision)) EntityParamReader::ReadRef(*definition, collision, kCollision);
  if (Flag(*definition, kUseCollectibles)) {
    EntityParamReader::ReadRef(*definition, collectibleContainer, kCollectibleContainerRef);
    // The offset is read only once the container was found, since it has no use without one.
    if (collectibleContainer && definition->HasParamValue(kCollectibleContainerOffset, 0))
      definition->GetVec3f(kCollectibleContainerOffset, collectibleContainerOffset);
  }
  ReadMagnet(magnetPathStart, magnet);
}
