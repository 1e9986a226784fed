/*
 * Makes a live gimmick by using the definition's type number as an index into a table of maker
 * functions. The maker only constructs the object; CreateFromPrototype then copies the prototype's
 * data and builds the parts.
 */
#include "Entities/Gimmicks/GimmicksFactory.h"

#include <array>

#include "Entities/Gimmicks/GimmickDef.h"
#include "Entities/Gimmicks/GimmickEntity.h"
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityCannon.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpPanel.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpSpring.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRail.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRainbowRing.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRoadSign.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityTerrain.h"
#include "core/Log.h"

namespace {

// Gives every class the same function signature, so that pointers to them fit in one array.
template <class T>
GimmickEntity* Make(const EntityTemplate& entityTemplate) {
  return new T(entityTemplate);
}

// The classes of the types 0 to 8, in type order.
std::array<GimmicksFactory::Maker, 9>& Classes() {
  // The position in the list is the type number, so a row put in the middle would shift all later
  // types to the wrong class.
  static std::array<GimmicksFactory::Maker, 9> classes = {
      &Make<GimmickEntityJumpSpring>,   // 0 "Jump_Spring"
      &Make<GimmickEntityDashRing>,     // 1 "Dash_Ring"
      &Make<GimmickEntityRainbowRing>,  // 2 "Rainbow_Ring"
      &Make<GimmickEntityCannon>,       // 3 "Cannon"
      &Make<GimmickEntityJumpPanel>,    // 4 "Jump_Panel"
      &Make<GimmickEntityTerrain>,      // 5 "Terrain"
      &Make<GimmickEntityRail>,         // 6 "Rail"
      &Make<GimmickEntityRoadSign>,     // 7 "Road_Sign"
      &Make<GimmickEntityCheckpole>,    // 8 "Checkpole"
  };
  return classes;
}

}  // namespace

GameEntity* GimmicksFactory::CreateGimmick(GameEntity* prototype) {
  GimmickEntity* source = kiv::Cast<GimmickEntity>(prototype);
  // A prototype whose definition did not resolve has no type to choose a class by.
  const std::int32_t type = source && source->definition ? source->definition->type : kGimmickUnknown;
  // Both ends are tested before indexing: 8 is the last valid type, 9 gives null. kGimmickUnknown
  // must stay outside 0 to 8, or a null source would reach the maker call below.
  const Maker maker = type >= 0 && type < static_cast<std::int32_t>(Classes().size()) ? Classes()[type] : nullptr;
  if (!maker) {
    KIV_LOG(kiv::kLogError, "[%s] Unhandled gimmick type - '%s'", "GimmicksFactory", GimmickTypeName(type));
    return nullptr;
  }
  GimmickEntity* gimmick = maker(source->GetTemplate());
  // Done after construction, so the virtual OnCreated it calls is the one of the concrete class.
  gimmick->CreateFromPrototype(source);
  return gimmick;
}
