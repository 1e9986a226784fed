/*
 * Reads an enemy definition's optional route and its material list from the record, then lets the
 * base definition finish the creation.
 */
#include "Entities/Enemies/EnemyDef.h"

#include "Entities/MaterialEntity.h"
#include "Entities/PathEntity.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Path.h"
#include "mirel/Project.h"

const kiv::String EnemyDef::kRecordType = "EnemyDef";

namespace {

const kiv::String kHasMovement = "HasMovement";
const kiv::String kMovementPathRef = "MovementPathRef";
const kiv::String kMovementRatio = "MovementRatio";
const kiv::String kMaterialsConvert = "MaterialsConvert";

}  // namespace

void EnemyDef::OnCreated() {
  bool hasMovement = false;
  if (HasParamValue(kHasMovement, 0)) GetBool(kHasMovement, &hasMovement);
  // Without movement the ratio stays 1 and the path null, even if the record holds values for
  // them.
  if (hasMovement) {
    GetFloat(kMovementRatio, &movementRatio);
    mirel::Path path;
    mirel::Project* project = mirel::Project::Instance();
    if (project && HasParamValue(kMovementPathRef, 0) && GetPath(kMovementPathRef, &path)) {
      // A path that leads to no entity, or to one of another type, leaves movementPath null.
      if (PathEntity* found = kiv::Cast<PathEntity>(project->FindEntity(path))) movementPath = found;
    }
  }
  EntityParamReader::ReadList(*this, convertedMaterials, kMaterialsConvert, true);
  BaseEnemyDef::OnCreated();
}
