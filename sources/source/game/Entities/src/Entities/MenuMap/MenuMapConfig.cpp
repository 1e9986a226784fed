/*
 * Reads one map location's settings and keeps its decorations hidden until they are wanted. Load
 * settles the location id from the record alone; Init resolves the camera, waypoints, levels and
 * decorations through the project; PostInit then switches off the decorations Init gathered, so
 * the three must run in that order. All the pointers are borrowed from the project. A bad
 * reference is logged or left null and does not stop the rest from being read.
 */
#include "Entities/MenuMap/MenuMapConfig.h"

#include <array>

#include "Entities/Base/GameEntity.h"
#include "Entities/CameraEntity.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/Waypoint.h"
#include "core/KivString.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"

namespace {
// A code's position is its location id ("pyx" gives 2), so reordering the table renumbers the
// locations.
constexpr std::array<const char*, 4> kLocationCodes = {"mvl", "dnw", "pyx", "vqt"};

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// A folder's own game entities, then its sub-folders' in order.
void Gather(const Folder& folder, std::vector<GameEntity*>& out) {
  // The folder keeps ownership; only borrowed pointers are collected. Records that are not game
  // entities are passed over.
  for (const std::unique_ptr<DataEntity>& record : folder.entities) {
    if (GameEntity* entity = kiv::Cast<GameEntity>(record.get())) out.push_back(entity);
  }
  for (const Folder& sub : folder.subFolders) Gather(sub, out);
}
}  // namespace

bool MenuMapConfig::LocationIdFromName(const char* name, std::int32_t& id) {
  const char* text = name ? name : "";
  if (const std::int32_t found = kiv::IndexOfNoCase(kLocationCodes, text); found >= 0) {
    id = found;
    return true;
  }
  KIV_LOG(kiv::kLogError, "[mission::LocationIdDef] Name of value is wrong or unhandled. Value - '%s'.", text);
  return false;
}

void MenuMapConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  // LocationIdFromName leaves the id alone on an unknown code, so it has to be kNoLocation before
  // the call.
  location = kNoLocation;
  kiv::String code;
  if (GetString(kiv::String("Location"), &code)) LocationIdFromName(code.IsNull() ? "" : code.CStr(), location);
}

void MenuMapConfig::Init() {
  Entity::Init();
  const char* name = NameOf(*this);
  camera = nullptr;
  mirel::Path cameraPath;
  if (!GetPath(kiv::String("CameraRef"), &cameraPath) || cameraPath.components.Empty())
    KIV_LOG(kiv::kLogError, "Empty path to camera. MenuMapConfig name - '%s'", name);
  else
    EntityParamReader::ReadRef(*this, camera, kiv::String("CameraRef"));
  struct WaypointKey {
    const char* key;
    Waypoint* MenuMapConfig::*field;
  };
  // Pairs each key with the member it fills, so another waypoint needs just one more row.
  static constexpr WaypointKey kWaypoints[] = {
      {"EnteringFromLeftWaypointRef", &MenuMapConfig::enteringFromLeft},
      {"EnteringFromRightWaypointRef", &MenuMapConfig::enteringFromRight},
      {"TransitionFromLeftWaypointRef", &MenuMapConfig::transitionFromLeft},
      {"TransitionToRightWaypointRef", &MenuMapConfig::transitionToRight},
  };
  for (const WaypointKey& w : kWaypoints) {
    this->*w.field = nullptr;
    EntityParamReader::ReadRef(*this, this->*w.field, kiv::String(w.key));
  }

  levels.clear();
  if (const std::shared_ptr<EntityParam> list = FindParam(kiv::String("LevelsList"))) {
    mirel::Project* project = mirel::Project::Instance();
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      const mirel::Path* path = list->GetPathAt(i);
      if (!path || path->components.Empty()) {
        KIV_LOG(kiv::kLogError, "Empty path to mission (index - %d). MenuMapConfig name - '%s'", static_cast<int>(i),
                name);
        continue;
      }
      // Skipped empty paths close up: a list of A, empty, B gives A at 0 and B at 1. A path that
      // resolves to something else keeps its place as null, so users of the list must check each
      // entry.
      levels.push_back(project ? kiv::Cast<MenuMapLevel>(project->FindEntity(*path)) : nullptr);
    }
  } else {
    KIV_LOG(kiv::kLogError, "Didn't find param '%s'. MenuMapConfig name - '%s'", "LevelsList", name);
  }

  entities.clear();
  entities.reserve(kEntitiesReserve);
  if (FindParam(kiv::String("EntitiesFolderRef"))) {
    mirel::Path path;
    if (!GetPath(kiv::String("EntitiesFolderRef"), &path) || path.components.Empty()) {
      KIV_LOG(kiv::kLogError, "Empty path to entities folder.");
    } else if (mirel::Project* project = mirel::Project::Instance()) {
      // Only the last component is used, and the folder is searched by that name: "Map/Decos"
      // looks for "Decos". A folder that is not found leaves the list empty without a log line.
      const kiv::String& folderName = path.components[path.components.Count() - 1];
      if (const Folder* folder = project->FindFolderByName(folderName)) Gather(*folder, entities);
    }
  } else {
    KIV_LOG(kiv::kLogError, "Didn't find param '%s'.", "EntitiesFolderRef");
  }
}

// Deactivating hides the decorations now; clearing the start and range flags, the initial range
// flag included, takes away the settings that would have them active on their own.
void MenuMapConfig::PostInit() {
  Entity::PostInit();
  for (GameEntity* entity : entities) {
    entity->Deactivate();
    entity->startActive = 0;
    entity->rangeControlled = 0;
    entity->initialRangeControlled = 0;
  }
}
