#pragma once
// ScriptApi: the global functions through which level and cinematic scripts reach the game, and
// the short prelude written in Lua that defines "Wait", "ShowDialog", "StartSlowMotion" and
// "StopSlowMotion" on top of them. The level registers the 28 core functions and then the 84 game
// functions in each new script machine (through its assembly, GameLevel::Assembly).
//
// Scripts come from scene records and, through the editor link, from a peer, so no function trusts
// its arguments: they are read by position, a value of the wrong type reads as 0, nil or the empty
// text, a reference that finds nothing (or an entity of another class) makes a function do nothing
// or answer its neutral value, and no function raises a script error except "__gc" of a
// "pell_emitter" handed something that is no userdata.
//
// Argument conventions:
// - entity: nil is none; a text is a scene path; any other value is read as a number: -5 none, -1,
//   -3 and -4 the owner, other and third entity of the script running now, -2 the main character,
//   anything else an instance id. Only game entities are answered.
// - folder, group, movie: nil is none; a text is a name; anything else an id (0 finds nothing).
// - flag: a boolean's value, else true only for a number whose integer is not 0.
// - optional text: a string or a number as text, else the empty text.
#include <lua.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/KivString.h"

class EntityGroup;
class Folder;
class GameEntity;
class LuaVM;
namespace mirel {
class Project;
}
class Movie;

class ScriptApi {
 public:
  static constexpr int kCoreFunctionCount = 28;
  static constexpr int kGameFunctionCount = 84;
  // The registry metatable of a playing sound's handle.
  static constexpr const char* kEmitterType = "pell_emitter";
  // The Lua chunk both registrations run; running it again changes nothing.
  static const char* const kPrelude;

  // Registers the core functions in this order, then runs the prelude. The machine is remembered
  // in its state's registry, so the special entity ids find the slot running now.
  static void RegisterCoreFunctions(LuaVM& vm);
  // Makes the "pell_emitter" metatable, registers the game functions in this order, then runs the
  // prelude again.
  static void RegisterGameFunctions(LuaVM& vm);
  // The names in registration order.
  static const char* CoreFunctionName(int index);
  static const char* GameFunctionName(int index);

  // The argument conventions above.
  static GameEntity* GetEntityArg(lua_State* lua, int index);
  static Folder* GetFolderArg(lua_State* lua, int index);
  static EntityGroup* GetGroupArg(lua_State* lua, int index);
  static Movie* GetMovieArg(lua_State* lua, int index);
  static bool GetFlagArg(lua_State* lua, int index);
  static kiv::String GetTextArg(lua_State* lua, int index);
  // The argument as a number (a numeric text converts), 0 otherwise; as an integer truncated, with
  // the ends of the 32-bit range held. A value that is not finite (NaN, an infinity) reads as 0.
  // Inline: the cheapest calls (a number read, a little arithmetic) would otherwise spend as much
  // on the calls into this reader as on their work.
  static double GetNumberArg(lua_State* lua, int index) {
    const auto value = static_cast<double>(lua_tonumber(lua, index));
    return std::isfinite(value) ? value : 0.0;
  }
  static std::int32_t GetIntArg(lua_State* lua, int index) { return ToInt32(GetNumberArg(lua, index)); }
  // The argument when it is a finite number, else the default.
  static double GetNumberOr(lua_State* lua, int index, double fallback);
  static std::int32_t GetIntOr(lua_State* lua, int index, std::int32_t fallback);
  static std::int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
  }

  // "__gc" of a "pell_emitter": the handle in the payload becomes the empty handle (the sound plays
  // on).
  static int EmitterGc(lua_State* lua);
  // The machine the state belongs to (null before RegisterCoreFunctions).
  static LuaVM* MachineOf(lua_State* lua);
  // The name of the script calling a function now, for its log lines: the script of the slot
  // running (the global name it was started under), else the chunk the call comes from.
  static std::string CallerName(lua_State* lua);
};
