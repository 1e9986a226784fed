#pragma once
// The looks of the world map's levels and stars, shared by many of them.
//
// MenuMapLevelDef (record type "MenuMapLevelDef"): the kind of mission ("Type": "Common" or
// "Special"), the template decoration of each level state ("LockedStateDeco" 1, "UnlockedStateDeco"
// 2, "FinishedStateDeco" 3), the three star templates ("Star_1" to "Star_3") and the particle slots
// of the unlock and the finish ("UnlockingPSSlot", "FinishingPSSlot").
//
// MenuMapLevelStarDef (record type "MenuMapLevelStarDef"): the template decoration of each star
// state ("LockedStateDeco" 1, "UnobtainedStateDeco" 2, "ObtainedStateDeco" 3) and the peak scale of
// the obtain animation ("AnimationMaxScaleValue", 1.0 unless given).
//
// A template parameter holds an embedded record or a path; its first entry counts.
#include <cstdint>
#include <map>

#include "Entities/Base/ScriptDef.h"

class Deco;
class MenuMapLevelStar;
class ParticleSystemSlot;

class MenuMapLevelDef : public ScriptDef {
  DECLARE_TYPE_IDENTITY(MenuMapLevelDef, "MenuMapLevelDef", ScriptDef)
 public:
  explicit MenuMapLevelDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), ScriptDef(entityTemplate) {}

  // Entity::Init, then the type, the state decorations (an empty one is logged and left out), the
  // star templates and the particle slots.
  void Init() override;

  // "Common" false, "Special" true (ASCII case ignored, exact length); anything else is logged and
  // reads false.
  static bool TypeFromName(const char* name);

  bool special = false;
  std::map<std::uint8_t, Deco*> stateDecos;  // templates, not owned
  MenuMapLevelStar* stars[3] = {nullptr, nullptr, nullptr};
  ParticleSystemSlot* unlockingSlot = nullptr;
  ParticleSystemSlot* finishingSlot = nullptr;
};

class MenuMapLevelStarDef : public ScriptDef {
  DECLARE_TYPE_IDENTITY(MenuMapLevelStarDef, "MenuMapLevelStarDef", ScriptDef)
 public:
  explicit MenuMapLevelStarDef(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), ScriptDef(entityTemplate) {}

  // Entity::Init, then the state decorations (an empty one is logged and left out) and the peak scale.
  void Init() override;

  std::map<std::uint8_t, Deco*> stateDecos;  // templates, not owned
  float maxScale = 1.0f;
};

namespace menu_map {
// The first entity of a template parameter: its embedded record, or the entity its path names.
// Null when there is none or it is of another class.
DataEntity* FirstEntity(const DataEntity& record, const kiv::String& key);
// The three state decorations of a definition: an empty parameter is logged with the owner's class
// and the state number.
void ReadStateDecos(const DataEntity& record, const char* className, const char* const keys[3],
                    std::map<std::uint8_t, Deco*>& out);
}  // namespace menu_map
