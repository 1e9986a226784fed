/*
 * Takes copies of a proxy's components at creation, spaces them evenly along the proxy's path and
 * keeps them arranged around the generator's own transform. Create fills the placements list;
 * PlaceCopies turns each entry into the copy's transform and runs again after a reset or a
 * transform change. Activation reaches the copies only while a Spring booster runs or the override
 * flag is set.
 */
#include "Entities/EntityGenerator.h"

#include <algorithm>
#include <cmath>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/ProxyGenerator.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParamReader.h"

namespace {
const kiv::String kTemplate = "Template";

// Whether a Spring booster runs (the boosters answer through the current level's services).
bool SpringBoosterActive() {
  const GameLevel* level = GameLevel::Current();
  return level && level->Boosters().HasActiveBooster(BoosterControl::kSpring);
}

// The point at a place of the path: linear between the sampled points of its segment.
void PointAt(const Path& path, const PathPosition& at, float out[3]) {
  const float* a = path.Point(at.segment);
  // At the path's last point there is no next one, so both ends are the same point and the
  // fraction has no effect.
  const float* b = at.segment + 1 < path.PointCount() ? path.Point(at.segment + 1) : a;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * at.fraction;
}
}  // namespace

EntityGenerator::EntityGenerator(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

EntityGenerator::~EntityGenerator() = default;

void EntityGenerator::ReadTemplate() {
  GameEntity::SyncTransformFromNode();
  proxyTemplate = nullptr;
  EntityParamReader::ReadRef(*this, proxyTemplate, kTemplate);
}

void EntityGenerator::Reset(std::uint8_t argument) {
  CompoundEntity::Reset(argument);
  PlaceCopies();
}

void EntityGenerator::Create(GameEntity* prototype) {
  GameEntity::Create(prototype);
  activationOverride = 0;
  const ProxyGenerator* proxy = proxyTemplate;
  // Without a usable proxy the entity is still created, only with no copies; past this line count
  // is at least 1.
  if (!proxy || !proxy->components || !proxy->path || proxy->count == 0 || proxy->path->PointCount() == 0) return;
  const Path& path = *proxy->path;
  std::uint32_t count = proxy->count;
  if (count > kMaxCopies) {
    KIV_LOG(kiv::kLogError, "[%s] '%s' asks for %u copies; %u are made.", "EntityGenerator", GetName().CStr(), count,
            kMaxCopies);
    count = kMaxCopies;
  }
  float length = 0.0f;
  for (std::int32_t s = 0; s < path.SegmentCount(); ++s) length += path.Length(s);
  PathPosition at;
  float step = 0.0f;
  if (count == 1) {
    at = path.Advance(0, 0.0f, length * 0.5f);
  } else {
    at = path.Advance(0, 0.0f, proxy->shiftStart);
    // The shifts are distances kept free at the path's ends: length 100, shifts of 10 and 10 and 5
    // copies give 80 / 4 = 20, so the copies stand at 10, 30, 50, 70 and 90.
    step = (length - (proxy->shiftStart + proxy->shiftEnd)) / static_cast<float>(count - 1);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    Placement placement;
    PointAt(path, at, placement.position);
    for (int k = 0; k < 3; ++k) placement.position[k] += proxy->shiftPath[k];
    std::copy(GetRotation(), GetRotation() + 4, placement.rotation);
    std::copy(GetScale(), GetScale() + 3, placement.scale);
    placement.copy = GameEntityFactory::CreateEntity(proxy->components);
    if (placement.copy) {
      placements.push_back(placement);
      AddChild(placement.copy);
    }
    // Advances even when the factory made nothing, which leaves a gap instead of moving the later
    // copies forward.
    at = path.Advance(at.segment, at.fraction, step);
  }
  PlaceCopies();
}

void EntityGenerator::PlaceCopies() {
  const float* p = GetPosition();
  const float* r = GetRotation();
  const float* s = GetScale();
  for (const Placement& placement : placements) {
    const float position[3] = {placement.position[0] + p[0], placement.position[1] + p[1],
                               placement.position[2] + p[2]};
    float rotation[4];
    kiv::Quaternion::Multiply(placement.rotation, r, rotation);
    const float scale[3] = {placement.scale[0] * s[0], placement.scale[1] * s[1], placement.scale[2] * s[2]};
    placement.copy->LocalToWorld(position, rotation, scale);
  }
}

void EntityGenerator::TransformChangedHook(std::uint32_t flags) {
  CompoundEntity::TransformChangedHook(flags);
  PlaceCopies();
}

void EntityGenerator::RemoveChild(GameEntity* child, bool removeHere) {
  // The placement goes first, so a later PlaceCopies can't write through a pointer to a copy that
  // has left.
  std::erase_if(placements, [child](const Placement& placement) { return placement.copy == child; });
  CompoundEntity::RemoveChild(child, removeHere);
}

bool EntityGenerator::Activate() {
  if (activationOverride == 0 && !SpringBoosterActive()) return false;
  // When the generator's own activation is refused, the copies stay untouched.
  if (!GameEntity::Activate()) return false;
  ForEachChild([](GameEntity* child) { child->Activate(); });
  return true;
}
