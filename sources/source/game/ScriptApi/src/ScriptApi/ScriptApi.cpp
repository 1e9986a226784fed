/*
 * Binds script-visible global names to C++ functions, runs a small Lua chunk over them and decodes
 * the arguments those functions receive. RegisterCoreFunctions comes first: it stores the
 * machine's address in the Lua registry, where MachineOf finds it again. GetEntityArg and
 * CallerName depend on that entry to reach the slot running now. RegisterGameFunctions adds the
 * second table and the metatable that EmitterGc compares against. The argument readers turn one
 * stack position into a plain value or a scene object, with a null, an empty text or a fallback
 * when nothing fits.
 */
#include "ScriptApi/ScriptApi.h"

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Base/GameEntity.h"
#include "ScriptApi/ScriptFunctions.h"
#include "Script/LuaVM.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "pell.h"

namespace {

// One global name and the function a script reaches under it. Several names may share a function,
// as the ones bound to sf::DoNothing do.
struct Registration {
  const char* name;
  lua_CFunction function;
};

namespace sf = script_functions;

// The position in the list is the index CoreFunctionName answers for. The array size comes from
// the header, so an entry and the constant have to change together: one entry too many fails to
// compile, while one too few compiles and leaves a null name and function at the end for the
// registration loop to pass on.
constexpr Registration kCoreFunctions[ScriptApi::kCoreFunctionCount] = {
    {"Print", sf::Print},
    {"StopScript", sf::StopScript},
    {"GetEntityId", sf::GetEntityId},
    {"GetFolderContents", sf::GetFolderContents},
    {"GetGroupContents", sf::GetGroupContents},
    {"Enable", sf::Enable},
    {"Disable", sf::Disable},
    {"IsEnabled", sf::IsEnabled},
    {"IsVisible", sf::IsVisible},
    {"GetWaitTime", sf::GetWaitTime},
    {"GetDistance", sf::GetDistance},
    {"Rotate", sf::Rotate},
    {"Align", sf::Align},
    {"IsLookingAt", sf::IsLookingAt},
    {"PlayMovie", sf::PlayMovie},
    {"PauseMovie", sf::PauseMovie},
    {"SetMovieTime", sf::SetMovieTime},
    {"SetMovieLoop", sf::SetMovieLoop},
    {"OnWait", sf::OnWait},
    {"StartDialog", sf::DoNothing},
    {"IsDialogOpen", sf::AnswerFalse},
    {"ShowMessage", sf::DoNothing},
    {"HideMessage", sf::DoNothing},
    {"EndLevel", sf::DoNothing},
    {"CheckMovieTime", sf::CheckMovieTime},
    {"IsTimeSpeedChanging", sf::IsTimeSpeedChanging},
    {"AttachEntity", sf::AttachEntity},
    {"DetachEntity", sf::DetachEntity},
};

// The same size rule applies as for kCoreFunctions. The two names with a leading underscore are
// the raw halves of slow motion; scripts normally reach them through the prelude functions without
// the underscore, which can also wait for the change to finish.
constexpr Registration kGameFunctions[ScriptApi::kGameFunctionCount] = {
    {"ShowHUD", sf::DoNothing},
    {"HideHUD", sf::DoNothing},
    {"Show", sf::Show},
    {"Hide", sf::Hide},
    {"LookAt", sf::LookAt},
    {"StartLookAt", sf::StartLookAt},
    {"StopLookAt", sf::StopLookAt},
    {"_StartSlowMotion", sf::StartSlowMotionScale},
    {"_StopSlowMotion", sf::StopSlowMotionRamp},
    {"SetFogColor", sf::SetFogColor},
    {"SetFogDepth", sf::SetFogDepth},
    {"EnableFog", sf::EnableFog},
    {"SetDistanceCulling", sf::SetDistanceCulling},
    {"SetScreenRadiusCulling", sf::SetScreenRadiusCulling},
    {"SetUniformFloat", sf::SetUniformFloat},
    {"SetPostFX", sf::SetPostFX},
    {"SetCameraTarget", sf::SetCameraTarget},
    {"SetCameraSpeedFactor", sf::SetCameraSpeedFactor},
    {"SetDefaultVignette", sf::SetDefaultVignette},
    {"Autopilot", sf::DoNothing},
    {"ShowSkipEndRaceButton", sf::DoNothing},
    {"SetCamera", sf::SetCamera},
    {"SetMenuCamera", sf::SetMenuCamera},
    {"SetCameraNear", sf::SetCameraNear},
    {"SetCameraFar", sf::SetCameraFar},
    {"SetCameraFarImmediate", sf::SetCameraFarImmediate},
    {"ShakeCamera", sf::ShakeCamera},
    {"FadeOut", sf::FadeOut},
    {"FadeIn", sf::FadeIn},
    {"SetSubMaterial", sf::SetSubMaterial},
    {"SetAllMaterials", sf::SetAllMaterials},
    {"PlayTexAnim", sf::PlayTexAnim},
    {"PlayAnim", sf::PlayAnim},
    {"PlayAnimI", sf::PlayAnimI},
    {"PlayAnimNI", sf::PlayAnimNI},
    {"ChangeAnim", sf::ChangeAnim},
    {"ChangeAnimI", sf::ChangeAnimI},
    {"ChangeAnimNI", sf::ChangeAnimNI},
    {"PauseAnim", sf::PauseAnim},
    {"ResumeAnim", sf::ResumeAnim},
    {"SetAnimSpeed", sf::SetAnimSpeed},
    {"SetTexAnimSpeed", sf::SetTexAnimSpeed},
    {"SetAnimTime", sf::SetAnimTime},
    {"GetAnimDuration", sf::GetAnimDuration},
    {"PlayMusic", sf::PlayMusic},
    {"StopMusic", sf::StopMusic},
    {"PlaySound", sf::PlaySound},
    {"StopSound", sf::StopSound},
    {"GetSoundDuration", sf::GetSoundDuration},
    {"GetMusicDuration", sf::GetMusicDuration},
    {"CheckAnimTime", sf::CheckAnimTime},
    {"SetMusicVolumePercent", sf::SetMusicVolumePercent},
    {"StartMusicTrack", sf::StartMusicTrack},
    {"StopMusicTrack", sf::StopMusicTrack},
    {"EnableMotionDevice", sf::DoNothing},
    {"Buddies_EnableFollowing", sf::BuddiesEnableFollowing},
    {"MainCharacter_Jump", sf::MainCharacterJump},
    {"MainCharacter_EnableInput", sf::MainCharacterEnableInput},
    {"MainCharacter_Fall", sf::MainCharacterFall},
    {"MainCharacter_Damage", sf::DoNothing},
    {"MainCharacter_Death", sf::MainCharacterDeath},
    {"MainCharacter_Complete", sf::MainCharacterComplete},
    {"BonusLevel_Complete", sf::BonusLevelComplete},
    {"CinematicStart", sf::CinematicStart},
    {"CinematicEnd", sf::CinematicEnd},
    {"OnTriggerLastRoadSignGimmick", sf::OnTriggerLastRoadSignGimmick},
    {"EnableSequenceCamera", sf::EnableSequenceCamera},
    {"DisableSequenceCamera", sf::DisableSequenceCamera},
    {"TransformMovie", sf::TransformMovie},
    {"TransformEntity", sf::TransformEntity},
    {"AllowMiniGamesTriggering", sf::AllowMiniGamesTriggering},
    {"StartMiniGame", sf::StartMiniGame},
    {"SetCameraDisableTime", sf::SetCameraDisableTime},
    {"SetCameraGameplayFreeze", sf::SetCameraGameplayFreeze},
    {"ShowNextStateLabel", sf::ShowNextStateLabel},
    {"IsLastLap", sf::IsLastLap},
    {"SetCameraZoomOut", sf::SetCameraZoomOut},
    {"ShowTutoriaPopup", sf::ShowTutoriaPopup},
    {"ShowBoosterTutoriaPopup", sf::ShowBoosterTutoriaPopup},
    {"HideTutoriaPopup", sf::HideTutoriaPopup},
    {"ShowTutoriaTapHint", sf::ShowTutoriaTapHint},
    {"ShowGimmickTutorialPopup", sf::ShowGimmickTutorialPopup},
    {"TimeOverride", sf::TimeOverride},
    {"OverrideSkillActivation", sf::OverrideSkillActivation},
};

// The registry key under which a state keeps its machine.
char g_machineKey = 0;

}  // namespace

// Wait hands its time to whoever resumes the coroutine, and calls GetWaitTime only after the
// resume, so the result uses the frame time in force then. Lua looks up globals when a function
// runs, so the chunk can be loaded before _StartSlowMotion exists, as long as nobody calls
// StartSlowMotion that early. The comparison with true is strict: passing 1 for waitForNewSpeed
// does not wait.
const char* const ScriptApi::kPrelude =
    "function Wait(time)\n"
    "  OnWait(time)\n"
    "  coroutine.yield(time)\n"
    "  return GetWaitTime(time)\n"
    "end\n"
    "function ShowDialog(text, type, time)\n"
    "  StartDialog(text, type, time)\n"
    "  while IsDialogOpen() do Wait(0) end\n"
    "end\n"
    "function StartSlowMotion(ratio, transitionTime, waitForNewSpeed)\n"
    "  _StartSlowMotion(ratio, transitionTime)\n"
    "  if waitForNewSpeed == true then\n"
    "    while IsTimeSpeedChanging() do Wait(0) end\n"
    "  end\n"
    "end\n"
    "function StopSlowMotion(transitionTime, waitForNewSpeed)\n"
    "  _StopSlowMotion(transitionTime)\n"
    "  if waitForNewSpeed == true then\n"
    "    while IsTimeSpeedChanging() do Wait(0) end\n"
    "  end\n"
    "end\n";

void ScriptApi::RegisterCoreFunctions(LuaVM& vm) {
  lua_State* lua = vm.GetState();
  // The key is the address of g_machineKey, which no other light userdata key can equal by
  // accident; the char's value is never read. The registry holds a bare pointer and does not own
  // the machine, so the machine must stay at this address as long as functions can be called
  // through the state.
  lua_pushlightuserdata(lua, &g_machineKey);
  lua_pushlightuserdata(lua, &vm);
  lua_rawset(lua, LUA_REGISTRYINDEX);
  for (const Registration& entry : kCoreFunctions) vm.RegisterFunction(kiv::String(entry.name), entry.function);
  vm.DoString(kiv::String(kPrelude), "prelude");
}

// Builds the metatable by hand on the stack, then registers the functions. Each rawset takes a key
// and a value off the top, which is why the table sits at -3 when it is called and at -2 while
// only the key has been pushed.
void ScriptApi::RegisterGameFunctions(LuaVM& vm) {
  lua_State* lua = vm.GetState();
  // Leaves the table on the stack whether it was just created or already registered under this
  // name, so the steps below hold in both cases.
  luaL_newmetatable(lua, kEmitterType);
  lua_pushstring(lua, "__gc");
  lua_pushcfunction(lua, EmitterGc);
  lua_rawset(lua, -3);
  lua_pushstring(lua, "__index");
  // With the key on top, -2 is the metatable itself, so a lookup on a handle falls through to its
  // own metatable. That makes "__gc" reachable from a script as a field of a handle, and EmitterGc
  // therefore checks what it is given.
  lua_pushvalue(lua, -2);
  lua_rawset(lua, -3);
  // With this field set, Lua's setmetatable refuses to replace the metatable of a value that has
  // it, and getmetatable answers the field's value.
  lua_pushstring(lua, "__metatable");
  lua_pushvalue(lua, -2);
  lua_rawset(lua, -3);
  lua_pop(lua, 1);
  for (const Registration& entry : kGameFunctions) vm.RegisterFunction(kiv::String(entry.name), entry.function);
  vm.DoString(kiv::String(kPrelude), "prelude");
}

// An index outside 0 to 27 answers null, so a caller can walk the names until the first null.
const char* ScriptApi::CoreFunctionName(int index) {
  return index >= 0 && index < kCoreFunctionCount ? kCoreFunctions[index].name : nullptr;
}

const char* ScriptApi::GameFunctionName(int index) {
  return index >= 0 && index < kGameFunctionCount ? kGameFunctions[index].name : nullptr;
}

// Coroutines share the registry of the state they were created from, so this works with the
// lua_State of a running coroutine as well as with the main one. Without an entry the lookup
// pushes nil, which lua_touserdata turns into null. The stack is left as it was found.
LuaVM* ScriptApi::MachineOf(lua_State* lua) {
  lua_pushlightuserdata(lua, &g_machineKey);
  lua_rawget(lua, LUA_REGISTRYINDEX);
  auto* vm = static_cast<LuaVM*>(lua_touserdata(lua, -1));
  lua_pop(lua, 1);
  return vm;
}

std::string ScriptApi::CallerName(lua_State* lua) {
  if (const LuaVM* vm = MachineOf(lua); vm && vm->CurrentSlot()) return vm->ScriptName(vm->CurrentSlot()->key);
  // Level 0 is the C function running now and level 1 is its caller. If there is no such level,
  // the fixed text at the end is the answer.
  lua_Debug caller{};
  if (lua_getstack(lua, 1, &caller) && lua_getinfo(lua, "S", &caller)) return caller.short_src;
  return "(unknown script)";
}

// Stricter than GetNumberArg: the type must be number, so the text "12" gives the fallback here
// but 12 there. NaN and the infinities give the fallback too.
double ScriptApi::GetNumberOr(lua_State* lua, int index, double fallback) {
  if (lua_type(lua, index) != LUA_TNUMBER) return fallback;
  const auto value = static_cast<double>(lua_tonumber(lua, index));
  return std::isfinite(value) ? value : fallback;
}

// Truncates toward zero and holds the 32-bit ends: -2.9 becomes -2 and 3e9 becomes 2147483647.
std::int32_t ScriptApi::GetIntOr(lua_State* lua, int index, std::int32_t fallback) {
  if (lua_type(lua, index) != LUA_TNUMBER) return fallback;
  const auto value = static_cast<double>(lua_tonumber(lua, index));
  return std::isfinite(value) ? ToInt32(value) : fallback;
}

// The number is truncated before the test, so 0.5 counts as false and 2 as true. A text is false
// whatever it says, even "1".
bool ScriptApi::GetFlagArg(lua_State* lua, int index) {
  if (lua_type(lua, index) == LUA_TBOOLEAN) return lua_toboolean(lua, index) != 0;
  return lua_type(lua, index) == LUA_TNUMBER && ToInt32(lua_tonumber(lua, index)) != 0;
}

kiv::String ScriptApi::GetTextArg(lua_State* lua, int index) {
  const int type = lua_type(lua, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return kiv::String();
  std::size_t length = 0;
  // A number is converted in a copy, so the caller's argument keeps its type.
  lua_pushvalue(lua, index);
  // The characters belong to the Lua string on top of the stack, so the result is built from them
  // before the pop. The explicit length keeps any zero bytes inside the text.
  const char* text = lua_tolstring(lua, -1, &length);
  kiv::String result(std::string_view(text, length));
  lua_pop(lua, 1);
  return result;
}

GameEntity* ScriptApi::GetEntityArg(lua_State* lua, int index) {
  // Tested first because nil would otherwise read as the number 0 and be looked up as an id. An
  // argument left out altogether is not nil to Lua and does take that path.
  if (lua_isnil(lua, index)) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  DataEntity* found = nullptr;
  if (lua_type(lua, index) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* text = lua_tolstring(lua, index, &length);
    mirel::Path path;
    path.Parse(text, static_cast<std::uint32_t>(length));
    found = project ? project->FindEntity(path) : nullptr;
  } else {
    const std::int32_t reference = GetIntArg(lua, index);
    const LuaVM* vm = MachineOf(lua);
    // Outside a running script there is no slot, and the references -1, -3 and -4 then find
    // nothing.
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
        found = characters ? characters->character.get() : nullptr;
        break;
      }
      default:
        found = project ? project->FindEntityById(static_cast<std::uint32_t>(reference)) : nullptr;
        break;
    }
  }
  // Whichever way the entity was found, one that is not a GameEntity is answered as null, so
  // callers need only the one null check.
  return found ? kiv::Cast<GameEntity>(found) : nullptr;
}

// A text selects by name and anything else by id. A boolean or a missing argument reads as id 0
// and finds nothing without a lookup.
Folder* ScriptApi::GetFolderArg(lua_State* lua, int index) {
  mirel::Project* project = mirel::Project::Instance();
  if (!project || lua_isnil(lua, index)) return nullptr;
  if (lua_type(lua, index) == LUA_TSTRING) return project->FindFolderByName(GetTextArg(lua, index));
  const std::int32_t id = GetIntArg(lua, index);
  return id != 0 ? project->FindFolderById(static_cast<std::uint32_t>(id)) : nullptr;
}

// Follows the same steps as GetFolderArg over the project's groups. ApplyToTarget relies on the
// null answer to go on from a group to a folder.
EntityGroup* ScriptApi::GetGroupArg(lua_State* lua, int index) {
  mirel::Project* project = mirel::Project::Instance();
  if (!project || lua_isnil(lua, index)) return nullptr;
  if (lua_type(lua, index) == LUA_TSTRING) return project->FindGroupByName(GetTextArg(lua, index));
  const std::int32_t id = GetIntArg(lua, index);
  return id != 0 ? project->FindGroupById(static_cast<std::uint32_t>(id)) : nullptr;
}

// Follows the same steps as GetFolderArg. A fractional id is truncated, so 7.9 looks up movie 7.
Movie* ScriptApi::GetMovieArg(lua_State* lua, int index) {
  mirel::Project* project = mirel::Project::Instance();
  if (!project || lua_isnil(lua, index)) return nullptr;
  if (lua_type(lua, index) == LUA_TSTRING) return project->FindMovieByName(GetTextArg(lua, index));
  const std::int32_t id = GetIntArg(lua, index);
  return id != 0 ? project->FindMovieById(static_cast<std::uint32_t>(id)) : nullptr;
}

int ScriptApi::EmitterGc(lua_State* lua) {
  // A light userdata passes too, as long as it points somewhere; anything else is a script error.
  const int type = lua_type(lua, 1);
  if (type != LUA_TUSERDATA && !(type == LUA_TLIGHTUSERDATA && lua_touserdata(lua, 1))) {
    // luaL_typerror leaves through Lua's error handling and does not come back; the return after
    // it only completes the function's form.
    luaL_typerror(lua, 1, kEmitterType);
    return 0;
  }
  // Only a payload that really is a handle is written: a script can hand this function any
  // userdata, and one of another type (or a light one) holds memory that is not ours to change.
  if (type != LUA_TUSERDATA || !lua_getmetatable(lua, 1)) return 0;
  // The argument's own metatable is already on the stack, so the two tables now lie at -2 and -1.
  // The raw comparison tests that they are the same table and runs no metamethod, and both are
  // popped before the payload is touched.
  luaL_getmetatable(lua, kEmitterType);
  const bool isEmitter = lua_rawequal(lua, -1, -2) != 0;
  lua_pop(lua, 2);
  // Assigns an empty handle instead of destroying the object, so a script calling this and the
  // collector calling it later leave the same result.
  if (isEmitter) *static_cast<pell::EmitterHandle*>(lua_touserdata(lua, 1)) = pell::EmitterHandle();
  return 0;
}
