/*
 * Turns a pre-render record into resolved entity pointers and a page size in whole units. Each
 * sync looks the references up again through the project, so the pointers are borrowed and reflect
 * what the project held at that time.
 */
#include "Entities/PreRenderConfig.h"

#include <cmath>

#include "GameLevel/LevelFrameState.h"
#include "core/Truncate.h"
#include "mirel/Project.h"

namespace {

// Halves go up: 50.5 becomes 51 and 50.4 becomes 50.
std::uint32_t Rounded(float value) { return kiv::TruncateToUint32(std::floor(static_cast<double>(value) + 0.5)); }

}  // namespace

void PreRenderConfig::SetPageSize(float width, float height, float profileFactor) {
  pageSize[0] = Rounded(width * profileFactor);
  pageSize[1] = Rounded(height * profileFactor);
}

const kiv::String PreRenderConfig::kRecordType("PreRenderConfig");

namespace {

template <class T>
T* Resolve(const DataEntity& record, const char* key) {
  mirel::Path path;
  // A missing value, an unreadable path and an empty path all end here, before the project is
  // asked.
  if (!record.HasParamValue(kiv::String(key), 0) || !record.GetPath(kiv::String(key), &path) || path.components.Empty())
    return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<T>(project->FindEntity(path)) : nullptr;
}

}  // namespace

void PreRenderConfig::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // The loop below appends, so a repeated sync would otherwise list the decorations twice.
  components.clear();
  camera = Resolve<CameraStaticEntity>(*this, "Camera");
  // Stricter than the field's type: an entity that is not a GameEntity gives null.
  target = Resolve<GameEntity>(*this, "Target");
  light = Resolve<LightEntity>(*this, "Light");
  float size[2] = {0, 0};
  GetVec2f(kiv::String("PageSize"), size);
  SetPageSize(size[0], size[1], LevelFrameState::Instance().toggles.PrerenderProfileFactor);
  if (const std::shared_ptr<EntityParam> list = FindParam(kiv::String("Components"))) {
    mirel::Project* project = mirel::Project::Instance();
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      const mirel::Path* path = list->GetPathAt(i);
      if (!path || path->components.Empty()) continue;
      // Empty paths are skipped but unresolved ones are kept as null. Of three entries with the
      // second empty and the third unresolved, two remain, the last null; users must check for
      // null and not rely on record indices.
      components.push_back(project ? kiv::Cast<Deco>(project->FindEntity(*path)) : nullptr);
    }
  }
}
