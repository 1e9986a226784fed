#include "Entities/PlatformEntity.h"

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "Entities/Enemies/EnemiesHooks.h"
#include "Entities/PlatformDef.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String PlatformEntity::kRecordType = "Platform";

namespace {

const kiv::String kLocationDef = "LocationDef";
const kiv::String kPlatformDef = "PlatformDef";
// Children follow the platform's node with its position, rotation and scale.
constexpr std::uint32_t kChildAttachFlags = 46;

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

const char* ZoneCode(std::int32_t zone) {
  static const char* const kCodes[] = {"mvl", "dnw", "pyx", "vqt"};
  return zone >= 0 && zone < 4 ? kCodes[zone] : "";
}

PlatformDef* FindDefinition(const mirel::Path& path) {
  if (path.components.Empty()) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<PlatformDef>(project->FindEntity(path)) : nullptr;
}

// The "LocationDef" entry for the current zone when its reference is not empty; null otherwise
// (no current location counts as no entry).
PlatformDef* ZoneDefinition(const DataEntity& record) {
  const std::shared_ptr<EntityParam> param = record.FindParam(kLocationDef);
  if (!param) return nullptr;
  std::int32_t zone = -1;
  const EnemiesHooks& hooks = EnemiesHooks::Instance();
  if (!hooks.currentZoneIndex || !hooks.currentZoneIndex(zone)) return nullptr;
  const kiv::String code(ZoneCode(zone));
  if (code.Length() == 0) return nullptr;
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const kiv::String& name = param->GetValueName(i);
    if (name.IsNull() || !kiv::StringEqualsNoCase(name, code.CStr())) continue;
    const mirel::Path* path = param->GetPathAt(i);
    if (path && !path->components.Empty()) return FindDefinition(*path);
  }
  return nullptr;
}

// A fresh copy of a part, attached to the platform at the part's offset from the definition.
template <class Part>
Part* CopyPart(PlatformEntity& platform, const PlatformDef& definition, Part* prototype) {
  if (!prototype) return nullptr;
  Part* part = kiv::Cast<Part>(GameEntityFactory::CreateEntity(prototype));
  if (!part) return nullptr;
  part->AttachToNode(&platform, kiv::String(), kChildAttachFlags);
  const float* from = prototype->GetPosition();
  const float* origin = definition.GetPosition();
  const float offset[3] = {from[0] - origin[0], from[1] - origin[1], from[2] - origin[2]};
  static_cast<Entity*>(part)->SetPosition(offset, 1);
  platform.AddChild(part);
  return part;
}

}  // namespace

void PlatformEntity::Destroy() {
  if (mirel::Project* project = mirel::Project::Instance()) {
    project->UnregisterEntity(collision);
    project->UnregisterEntity(model);
  }
  CompoundEntity::Destroy();
}

void PlatformEntity::OnCreated() {
  definition = ZoneDefinition(*this);
  if (!definition) {
    mirel::Path path;
    if (GetPath(kPlatformDef, &path)) {
      definition = FindDefinition(path);
    } else {
      KIV_LOG(kiv::kLogError, "[PlatformEntity] There is no 'PlatformDef' param in '%s'", NameOf(*this));
    }
  }
  CompoundEntity::OnCreated();
  SetUpdateEnabled(false);
  SetRenderEnabled(false);
}

void PlatformEntity::Create(GameEntity* prototype) {
  GameEntity::Create(prototype);
  BuildChildren();
}

std::shared_ptr<PlatformEntity> PlatformEntity::Clone() {
  auto* platform = new PlatformEntity(GetTemplate());
  platform->GameEntity::Create(this);
  platform->definition = definition;
  platform->BuildChildren();
  static_cast<Entity*>(platform)->SetTransform(GetPosition(), GetRotation(), GetScale());
  return std::shared_ptr<PlatformEntity>(platform, [](PlatformEntity* doomed) { doomed->Destroy(); });
}

void PlatformEntity::BuildChildren() {
  if (!definition) {
    KIV_LOG(kiv::kLogError, "[PlatformEntity] There is no 'PlatformDef' param in '%s'", NameOf(*this));
    return;
  }
  GameEntityFactory::RaisePoolBypass();
  model = CopyPart(*this, *definition, definition->modelPrototype);
  collision = CopyPart(*this, *definition, definition->collisionPrototype);
  GameEntityFactory::LowerPoolBypass();
}
