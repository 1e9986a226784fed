/*
 * Resolves the model and collision prototypes of a platform kind when the definition is created.
 * Each reference parameter must hold exactly one path, which is looked up in the project and then
 * cast to the expected class. The pointers belong to entities found there, not to copies.
 */
#include "Entities/PlatformDef.h"

#include "Entities/CollisionEntity.h"
#include "Entities/Deco.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String PlatformDef::kRecordType = "PlatformDef";

namespace {

const kiv::String kModel = "Model";
const kiv::String kCollision = "Collision";

// Gives the log's %s a valid string when the entity has no name.
const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// The one object of a reference parameter, or null with a line when there is not exactly one.
DataEntity* SingleReference(const PlatformDef& definition, const kiv::String& key) {
  const std::shared_ptr<EntityParam> list = definition.FindParam(key);
  if (!list || list->GetCount() == 0) {
    KIV_LOG(kiv::kLogError, "[PlatformDef] There is no '%s' param in '%s'", key.CStr(), NameOf(definition));
    return nullptr;
  }
  // Several objects count as an error; the first is not picked in their place.
  if (list->GetCount() > 1) {
    KIV_LOG(kiv::kLogError, "[PlatformDef] '%s' has multiple objects in '%s'. For now supported only one", key.CStr(),
            NameOf(definition));
    return nullptr;
  }
  const mirel::Path* path = list->GetPathAt(0);
  mirel::Project* project = mirel::Project::Instance();
  // An absent path, or no project, gives null without a log line.
  return path && project ? project->FindEntity(*path) : nullptr;
}

}  // namespace

void PlatformDef::OnCreated() {
  // Both prototypes are set before GameEntity's creation step runs, so they can already be read
  // during it.
  modelPrototype = kiv::Cast<Deco>(SingleReference(*this, kModel));
  collisionPrototype = kiv::Cast<CollisionEntity>(SingleReference(*this, kCollision));
  GameEntity::OnCreated();
}
