/*
 * Resolves the entity paths in spawn marker records into pointers through the project. A
 * definition fills one list per mode; a marker looks up its definition or takes over that of its
 * prototype.
 */
#include "Entities/ItemSpawnMarker.h"

#include "mirel/Project.h"

namespace {

void ReadList(const DataEntity& record, const char* key, std::vector<GameEntity*>& out) {
  out.clear();
  const std::shared_ptr<EntityParam> param = record.FindParam(kiv::String(key));
  if (!param) return;
  mirel::Project* project = mirel::Project::Instance();
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const mirel::Path* path = param->GetPathAt(i);
    // Skipped paths leave no gap: three paths with an empty second one give a list of two, so an
    // index here need not match the record's.
    if (!path || path->components.Empty()) continue;
    out.push_back(project ? kiv::Cast<GameEntity>(project->FindEntity(*path)) : nullptr);
  }
}

}  // namespace

const kiv::String ItemSpawnMarkerDef::kRecordType("ItemSpawnMarkerDef");
const kiv::String ItemSpawnMarker::kRecordType("ItemSpawnMarker");

void ItemSpawnMarkerDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  ReadList(*this, "NormalModeList", normalMode);
  ReadList(*this, "TimeAttackList", timeAttack);
  ReadList(*this, "TimeTrialList", timeTrial);
}

void ItemSpawnMarker::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  mirel::Path path;
  // Leaving early keeps the current definition, so one taken over in Create survives a record
  // without a template.
  if (!HasParamValue(kiv::String("Template"), 0) || !GetPath(kiv::String("Template"), &path) || path.components.Empty())
    return;
  mirel::Project* project = mirel::Project::Instance();
  definition = project ? kiv::Cast<ItemSpawnMarkerDef>(project->FindEntity(path)) : nullptr;
}

void ItemSpawnMarker::Create(GameEntity* prototype) {
  if (ItemSpawnMarker* source = kiv::Cast<ItemSpawnMarker>(prototype)) definition = source->definition;
  GameEntity::InitFromRecord(prototype);
}
