/*
 * Builds a placed platform out of copies of its definition's parts. OnCreated settles the
 * definition; Create and Clone then have BuildChildren copy the model and collision prototypes and
 * attach them under the platform's node. The definition has to be set before the children are
 * built, because both the prototypes and their offsets come from it. Destroy reverses this,
 * unregistering the children before the compound is torn down.
 */
#include "Entities/PlatformEntity.h"

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "Entities/Base/LocationDef.h"
#include "Entities/PlatformDef.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String PlatformEntity::kRecordType = "Platform";

namespace {

const kiv::String kPlatformDef = "PlatformDef";
// Children follow the platform's node with its position, rotation and scale.
constexpr std::uint32_t kChildAttachFlags = 46;

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

PlatformDef* FindDefinition(const mirel::Path& path) {
  if (path.components.Empty()) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<PlatformDef>(project->FindEntity(path)) : nullptr;
}

// A fresh copy of a part, attached to the platform at the part's offset from the definition.
template <class Part>
Part* CopyPart(PlatformEntity& platform, const PlatformDef& definition, Part* prototype) {
  // A definition may lack either part; the platform's pointer to it is then null and the other
  // part is still built.
  if (!prototype) return nullptr;
  Part* part = kiv::Cast<Part>(GameEntityFactory::CreateEntity(prototype));
  if (!part) return nullptr;
  part->AttachToNode(&platform, kiv::String(), kChildAttachFlags);
  const float* from = prototype->GetPosition();
  const float* origin = definition.GetPosition();
  // A prototype at (12, 0, 3) with its definition at (10, 0, 0) gives the offset (2, 0, 3), so
  // where the pair stands in the library does not matter.
  const float offset[3] = {from[0] - origin[0], from[1] - origin[1], from[2] - origin[2]};
  static_cast<Entity*>(part)->SetPosition(offset, 1);
  platform.AddChild(part);
  return part;
}

}  // namespace

void PlatformEntity::Destroy() {
  // Comes before CompoundEntity::Destroy, while the child pointers still refer to live objects.
  if (mirel::Project* project = mirel::Project::Instance()) {
    project->UnregisterEntity(collision);
    project->UnregisterEntity(model);
  }
  CompoundEntity::Destroy();
}

void PlatformEntity::OnCreated() {
  definition = kiv::Cast<PlatformDef>(FindLocationDefinition(*this));
  // The reference is read only when the location gives no definition. One that does not resolve
  // leaves definition null without a line here; BuildChildren logs it.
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
  // The qualified call skips PlatformEntity::Create, which would build children before this
  // platform's definition is handed over, and BuildChildren below would then make a second set.
  platform->GameEntity::Create(this);
  platform->definition = definition;
  platform->BuildChildren();
  // The children are already attached and so follow the platform to its place.
  static_cast<Entity*>(platform)->SetTransform(GetPosition(), GetRotation(), GetScale());
  // The deleter ends the platform through Destroy, not a plain delete, so its children leave the
  // project as well.
  return std::shared_ptr<PlatformEntity>(platform, [](PlatformEntity* doomed) { doomed->Destroy(); });
}

void PlatformEntity::BuildChildren() {
  if (!definition) {
    KIV_LOG(kiv::kLogError, "[PlatformEntity] There is no 'PlatformDef' param in '%s'", NameOf(*this));
    return;
  }
  // The early return above comes before the raise, which keeps raise and lower paired.
  GameEntityFactory::RaisePoolBypass();
  model = CopyPart(*this, *definition, definition->modelPrototype);
  collision = CopyPart(*this, *definition, definition->collisionPrototype);
  GameEntityFactory::LowerPoolBypass();
}
