/*
 * Reads level and star definition records into template pointers and plain values. Both Init
 * methods run Entity::Init first, then fill their state table through ReadStateDecos, which
 * resolves each parameter with FirstEntity and casts the result. A parameter that yields nothing
 * usable does not stop the reading: it leaves a null pointer or a missing table entry, so code
 * using a definition has to allow for both.
 */
#include "Entities/MenuMap/MenuMapLevelDef.h"

#include <array>

#include "Entities/Deco.h"
#include "Entities/MenuMap/MenuMapLevel.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace menu_map {

DataEntity* FirstEntity(const DataEntity& record, const kiv::String& key) {
  const std::shared_ptr<EntityParam> param = record.FindParam(key);
  if (!param || param->GetCount() == 0) return nullptr;
  // An embedded record wins over a path; the path is looked up only when it is not empty and a
  // project exists.
  if (DataEntity* embedded = param->GetEntityAt(0)) return embedded;
  const mirel::Path* path = param->GetPathAt(0);
  mirel::Project* project = mirel::Project::Instance();
  return path && !path->components.Empty() && project ? project->FindEntity(*path) : nullptr;
}

void ReadStateDecos(const DataEntity& record, const char* className, const char* const keys[3],
                    std::map<std::uint8_t, Deco*>& out) {
  out.clear();
  for (std::uint8_t state = 1; state <= 3; ++state) {
    // States count from 1 and keys from 0, so state 2 reads keys[1]. A missing entity and one of
    // another class end in the same log line.
    Deco* deco = kiv::Cast<Deco>(FirstEntity(record, kiv::String(keys[state - 1])));
    if (!deco) {
      KIV_LOG(kiv::kLogError, "[%s] Empty path to state (%d) Deco. Entity - '%s'", className, static_cast<int>(state),
              record.GetName().IsNull() ? "" : record.GetName().CStr());
      continue;
    }
    out[state] = deco;
  }
}

}  // namespace menu_map

bool MenuMapLevelDef::TypeFromName(const char* name) {
  static constexpr std::array<const char*, 2> kNames = {"Common", "Special"};
  const char* text = name ? name : "";
  const std::int32_t found = kiv::IndexOfNoCase(kNames, text);
  if (found < 0)
    KIV_LOG(kiv::kLogError, "[MenuMapLevelTypeDef] Name of value is wrong or unhandled. Value - '%s'.", text);
  // Index 1 is "Special"; index 0 and the negative not-found result both give false.
  return found == 1;
}

void MenuMapLevelDef::Init() {
  Entity::Init();
  kiv::String type;
  // When GetString answers false, TypeFromName is not called, so special is false without a log
  // line.
  special = GetString(kiv::String("Type"), &type) && TypeFromName(type.IsNull() ? "" : type.CStr());
  static const char* const kKeys[3] = {"LockedStateDeco", "UnlockedStateDeco", "FinishedStateDeco"};
  menu_map::ReadStateDecos(*this, "MenuMapLevelDef", kKeys, stateDecos);
  for (int i = 0; i < 3; ++i) {
    // Index 0 reads "Star_1" into stars[0].
    const kiv::String key = kiv::String::Format("%s%d", "Star_", i + 1);
    stars[i] = kiv::Cast<MenuMapLevelStar>(menu_map::FirstEntity(*this, key));
    if (!stars[i])
      KIV_LOG(kiv::kLogError, "[%s] No star template in '%s'. Entity - '%s'", "MenuMapLevelDef", key.CStr(),
              GetName().IsNull() ? "" : GetName().CStr());
  }
  // Unlike the stars, a slot that does not resolve stays null without a log line.
  unlockingSlot = kiv::Cast<ParticleSystemSlot>(menu_map::FirstEntity(*this, kiv::String("UnlockingPSSlot")));
  finishingSlot = kiv::Cast<ParticleSystemSlot>(menu_map::FirstEntity(*this, kiv::String("FinishingPSSlot")));
}

void MenuMapLevelStarDef::Init() {
  Entity::Init();
  static const char* const kKeys[3] = {"LockedStateDeco", "UnobtainedStateDeco", "ObtainedStateDeco"};
  menu_map::ReadStateDecos(*this, "MenuMapLevelStarDef", kKeys, stateDecos);
  GetFloat(kiv::String("AnimationMaxScaleValue"), &maxScale);
}
