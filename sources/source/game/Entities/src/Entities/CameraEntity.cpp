/*
 * Looks a path up in the current project, so that derived cameras test only one pointer.
 */
#include "Entities/CameraEntity.h"

#include "mirel/Path.h"
#include "mirel/Project.h"

CameraTarget* CameraEntity::FindCameraTarget(const mirel::Path& path) {
  if (path.components.Empty()) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<CameraTarget>(project->FindEntity(path)) : nullptr;
}
