/*
 * Turns a container definition into spawn records: syncing from the node resolves the definition,
 * and the spawn and pool-count passes then walk its component and offset lists by the same index.
 */
#include "Entities/Collectibles/CollectibleContainer.h"

#include <algorithm>

#include "Entities/Collectibles/CollectibleContainerDef.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace {
const kiv::String kTemplate = "Template";
}  // namespace

void CollectibleContainer::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  if (!HasParamValue(kTemplate, 0)) return;
  mirel::Path path;
  if (!GetPath(kTemplate, &path, 0) || path.components.Empty()) return;
  mirel::Project* project = mirel::Project::Instance();
  templateDef = project ? kiv::Cast<CollectibleContainerDefAbstract>(project->FindEntity(path)) : nullptr;
}

void CollectibleContainer::CollectSpawnRecords(std::vector<SpawnRecord>& records) {
  if (!templateDef) return;
  // Only indices present in both lists count: 5 components with 3 offsets make at most 3 records.
  const std::size_t paired = std::min(templateDef->components.size(), templateDef->offsets.size());
  for (std::size_t i = 0; i < paired; ++i) {
    // Skipping a null leaves its place empty; the later components still use their own offsets.
    if (!templateDef->components[i]) continue;
    SpawnRecord record;
    record.definition = templateDef->components[i];
    std::copy(templateDef->offsets[i].begin(), templateDef->offsets[i].end(), record.position);
    records.push_back(record);
  }
}

void CollectibleContainer::CountPooledEntities(PooledCounts& counts) {
  if (!templateDef) return;
  const std::size_t paired = std::min(templateDef->components.size(), templateDef->offsets.size());
  for (std::size_t i = 0; i < paired; ++i) CountPooledEntity(templateDef->components[i], counts);
}

void CollectibleContainer::CopyFrom(CollectibleContainer* prototype) {
  if (!prototype) return;
  InitFromRecord(prototype);
  SyncTransformFromNode();
  EntityContainer::OnCreated();
  // Whatever the sync resolved or left unset, the copy ends up with the prototype's template.
  templateDef = prototype->templateDef;
}
