/*
 * Reads optional record values and turns entity references into pointers. In the typed readers the
 * && keeps the getter from running when the key has no value, so the caller's default survives and
 * the result is false. The reference lookup goes from key to path to project entity and gives null
 * at whichever step fails.
 */
#include "Entities/MovingContainerRecords.h"

#include "core/Log.h"
#include "mirel/Project.h"

bool ReadFloat(const DataEntity& record, const char* key, float& out) {
  const kiv::String name(key);
  return record.HasParamValue(name, 0) && record.GetFloat(name, &out);
}

bool ReadBool(const DataEntity& record, const char* key, bool& out) {
  const kiv::String name(key);
  return record.HasParamValue(name, 0) && record.GetBool(name, &out);
}

bool ReadU32(const DataEntity& record, const char* key, std::uint32_t& out) {
  const kiv::String name(key);
  return record.HasParamValue(name, 0) && record.GetU32(name, &out);
}

bool ReadVec3(const DataEntity& record, const char* key, float out[3]) {
  const kiv::String name(key);
  return record.HasParamValue(name, 0) && record.GetVec3f(name, out);
}

GameEntity* ResolveEntityReference(const DataEntity& record, const char* className, const char* ownerName, bool log) {
  // Built on the first call and reused by later ones.
  static const kiv::String kEntity("Entity");
  return ResolveEntityReference(record, kEntity, className, ownerName, log);
}

GameEntity* ResolveEntityReference(const DataEntity& record, const kiv::String& key, const char* className,
                                   const char* ownerName, bool log) {
  mirel::Path path;
  // A record without the key is taken like an empty reference.
  const bool present = record.HasParamValue(key, 0) && record.GetPath(key, &path);
  if (!present || path.components.Empty()) {
    if (log) KIV_LOG(kiv::kLogError, "[%s] Reference to entity is empty. Grid node - '%s'", className, ownerName);
    return nullptr;
  }
  mirel::Project* project = mirel::Project::Instance();
  // A missing project, a path that finds nothing and an entity of another kind all end as null
  // here, so they share the message below.
  GameEntity* entity = project ? kiv::Cast<GameEntity>(project->FindEntity(path)) : nullptr;
  if (!entity && log)
    KIV_LOG(kiv::kLogError, "[%s] Can't find entity by path - '%s'. Grid node - '%s'", className, path.ToText().c_str(),
            ownerName);
  return entity;
}
