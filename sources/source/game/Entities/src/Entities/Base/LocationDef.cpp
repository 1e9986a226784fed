/*
 * Picks the definition a record names for the zone being played. The zone number of the level's
 * run records becomes a text code, the code selects an entry of the parameter by its value name,
 * and the project resolves that entry's path to an entity. A step that yields nothing ends the
 * lookup with null.
 */
#include "Entities/Base/LocationDef.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String kLocationDefParam = "LocationDef";

const char* ZoneCode(std::int32_t zone) {
  // The position in the array is the zone number, so zone 2 gives "pyx"; a new code also needs the
  // bound below raised.
  static const char* const kCodes[] = {"mvl", "dnw", "pyx", "vqt"};
  return zone >= 0 && zone < 4 ? kCodes[zone] : "";
}

Entity* FindLocationDefinition(const DataEntity& record) {
  if (!record.HasParamValue(kLocationDefParam, 0)) return nullptr;
  const std::shared_ptr<EntityParam> param = record.FindParam(kLocationDefParam);
  if (!param) return nullptr;
  std::int32_t zone = -1;
  const GameLevel* level = GameLevel::Current();
  if (!level || !level->Records().CurrentZoneIndex(zone)) return nullptr;
  const kiv::String code(ZoneCode(zone));
  // A zone outside 0 to 3 has no code, so no value name is compared.
  if (code.Length() == 0) return nullptr;
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const kiv::String& name = param->GetValueName(i);
    if (name.IsNull() || !kiv::StringEqualsNoCase(name, code.CStr())) continue;
    const mirel::Path* path = param->GetPathAt(i);
    // The first matching name decides: with an empty path the search stops, and a later entry of
    // the same name is not tried.
    if (!path || path->components.Empty()) return nullptr;
    mirel::Project* project = mirel::Project::Instance();
    return project ? kiv::Cast<Entity>(project->FindEntity(*path)) : nullptr;
  }
  return nullptr;
}
