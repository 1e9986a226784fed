/*
 * Bridges Lua calls to the camera manager of the current level. Each script function looks the
 * manager up anew through Manager, turns its arguments into an entity and integers with EntityArg
 * and IntArg, and passes them to SetScriptCamera, SetCameraAtPriority or ArmTimedRelease. No state
 * is kept here between calls, and each function returns 0, the number of results Lua receives.
 */
#include "GameModes/CameraScriptFunctions.h"

#include <lua.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/CameraGameplayEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/CameraMgr.h"
#include "Script/LuaVM.h"
#include "mirel/Path.h"
#include "mirel/Project.h"

namespace {

CameraMgr* Manager() {
  GameLevel* level = GameLevel::Current();
  LevelCameraObserver* observer = level ? level->GetCameraObserver() : nullptr;
  return observer ? kiv::Cast<CameraMgr>(observer) : nullptr;
}

// A Lua number as an integer: truncated, NaN as 0, the ends of the range held.
std::int32_t ToInt32(lua_Number value) {
  // Converting NaN or an out-of-range value to an integer is undefined in C++, so all three tests
  // must precede the cast. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// The argument as an integer; 0 when it is not a number.
std::int32_t IntArg(lua_State* lua, int index) {
  // The type is tested because lua_tonumber would also accept a numeric string; here the text
  // "500" counts as 0.
  return lua_type(lua, index) == LUA_TNUMBER ? ToInt32(lua_tonumber(lua, index)) : 0;
}

// The entity of a script entity reference, answered only when it is a game entity.
Entity* EntityArg(lua_State* lua, int index) {
  if (lua_isnil(lua, index)) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  Entity* found = nullptr;
  // Numbers must not reach lua_tolstring, which would turn them into strings in place on the Lua
  // stack.
  if (lua_type(lua, index) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* text = lua_tolstring(lua, index, &length);
    mirel::Path path;
    path.Parse(text, static_cast<std::uint32_t>(length));
    found = project ? kiv::Cast<Entity>(project->FindEntity(path)) : nullptr;
  } else {
    // A missing argument is not nil to Lua, so it arrives here as 0 and is looked up as instance
    // id 0.
    const std::int32_t reference = IntArg(lua, index);
    const GameLevel* level = GameLevel::Current();
    const LuaVM* vm = level ? level->GetLuaVM() : nullptr;
    const ScriptSlot* slot = vm ? vm->CurrentSlot() : nullptr;
    switch (reference) {
      case -5:
        break;
      case -1:
        found = slot ? slot->GetOwner() : nullptr;
        break;
      case -3:
        found = slot ? slot->GetOther() : nullptr;
        break;
      case -4:
        found = slot ? slot->GetThird() : nullptr;
        break;
      case -2: {
        MgrCharacterMain* characters = MgrCharacterMain::Instance();
        found = characters && characters->character ? characters->character.get() : nullptr;
        break;
      }
      default:
        found = project ? kiv::Cast<Entity>(project->FindEntityById(static_cast<std::uint32_t>(reference))) : nullptr;
        break;
    }
  }
  return found && kiv::Cast<GameEntity>(found) ? found : nullptr;
}

int SetCamera(lua_State* lua) {
  CameraMgr* manager = Manager();
  Entity* entity = EntityArg(lua, 1);
  CameraGameplayEntity* gameplay = entity ? kiv::Cast<CameraGameplayEntity>(entity) : nullptr;
  if (!manager || !gameplay) return 0;
  manager->KeepGameplayCameraEntity(gameplay);
  // This fills level 0 without enabling it, so the camera shows at once only if level 0 is already
  // the enabled top. It is placed even when another gameplay entity was kept earlier.
  manager->SetScriptCamera(entity, CameraMgr::kGameplayLevel, IntArg(lua, 2));
  return 0;
}

int SetMenuCamera(lua_State* lua) {
  if (CameraMgr* manager = Manager())
    manager->SetScriptCamera(EntityArg(lua, 1), CameraMgr::kMenuLevel, IntArg(lua, 2));
  return 0;
}

int EnableSequenceCamera(lua_State* lua) {
  CameraMgr* manager = Manager();
  if (!manager) return 0;
  const std::int32_t blend = IntArg(lua, 2);
  // The camera is placed before the level is enabled, so that the switch pushes the new camera and
  // not the previous one. If level 1 is already on top, placing pushes the camera and the enabling
  // call is only recorded.
  if (manager->SetScriptCamera(EntityArg(lua, 1), CameraMgr::kSequenceLevel, blend))
    manager->SetCameraAtPriority(CameraMgr::kSequenceLevel, true, blend);
  return 0;
}

int DisableSequenceCamera(lua_State* lua) {
  if (CameraMgr* manager = Manager()) manager->SetCameraAtPriority(CameraMgr::kSequenceLevel, false, IntArg(lua, 1));
  return 0;
}

int SetCameraDisableTime(lua_State* lua) {
  if (CameraMgr* manager = Manager())
    manager->ArmTimedRelease(static_cast<std::uint32_t>(IntArg(lua, 1)), IntArg(lua, 2));
  return 0;
}

}  // namespace

void RegisterCameraScriptFunctions(LuaVM& vm) {
  vm.RegisterFunction(kiv::String("SetCamera"), SetCamera);
  vm.RegisterFunction(kiv::String("SetMenuCamera"), SetMenuCamera);
  vm.RegisterFunction(kiv::String("EnableSequenceCamera"), EnableSequenceCamera);
  vm.RegisterFunction(kiv::String("DisableSequenceCamera"), DisableSequenceCamera);
  vm.RegisterFunction(kiv::String("SetCameraDisableTime"), SetCameraDisableTime);
}
