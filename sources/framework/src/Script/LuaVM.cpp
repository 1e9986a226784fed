#include "Script/LuaVM.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/TypeIdentity.h"
#include "mirel/Entity.h"
#include "mirel/Project.h"

namespace {

// The state's allocator: the process allocator, a new size of 0 frees.
void* Allocate(void*, void* block, std::size_t, std::size_t newSize) {
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, newSize);
}

// A script number as a 32-bit integer: truncated towards zero, clamped to the range (NaN gives 0).
std::int32_t ToInt32(lua_Number value) {
  if (!(value == value)) return 0;
  if (value <= static_cast<lua_Number>(INT32_MIN)) return INT32_MIN;
  if (value >= static_cast<lua_Number>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

// The libraries a level script gets. Scripts can come from the editor's link or a download, so
// the state has no way to end or start a process, touch files, load code from files or native
// code, or reach the debug library: no io, package or debug; no loadfile or dofile; of os only its
// clock and date functions.
void OpenScriptLibraries(lua_State* lua) {
  static const luaL_Reg kLibraries[] = {
      {"", luaopen_base},  // with coroutine
      {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math},
      {LUA_OSLIBNAME, luaopen_os},
  };
  for (const luaL_Reg& library : kLibraries) {
    lua_pushcfunction(lua, library.func);
    lua_pushstring(lua, library.name);
    lua_call(lua, 1, 0);
  }
  for (const char* name : {"loadfile", "dofile"}) {
    lua_pushnil(lua);
    lua_setfield(lua, LUA_GLOBALSINDEX, name);
  }
  // os keeps its clock and date functions only.
  lua_getfield(lua, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
  lua_newtable(lua);
  for (const char* name : {"clock", "date", "time", "difftime"}) {
    lua_getfield(lua, -2, name);
    lua_setfield(lua, -2, name);
  }
  lua_setfield(lua, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
  lua_pop(lua, 1);
}

// Lua 5.1 runs precompiled chunks without checking them, and a crafted one reaches memory it does
// not own: a script's text is text. This chunk puts the same rule in front of the loaders scripts
// keep ("loadstring", and "load" with its reader's first piece).
constexpr const char* kTextOnlyLoaders =
    "do\n"
    "  local rawLoad, rawLoadString, byte, kind = load, loadstring, string.byte, type\n"
    "  loadstring = function(text, name)\n"
    "    if kind(text) == 'string' and byte(text, 1) == 27 then return nil, 'precompiled chunks are not loaded' end\n"
    "    return rawLoadString(text, name)\n"
    "  end\n"
    "  load = function(reader, name)\n"
    "    local first = true\n"
    "    return rawLoad(function()\n"
    "      local piece = reader()\n"
    "      if first and kind(piece) == 'string' and piece ~= '' then\n"
    "        first = false\n"
    "        if byte(piece, 1) == 27 then error('precompiled chunks are not loaded') end\n"
    "      end\n"
    "      return piece\n"
    "    end, name)\n"
    "  end\n"
    "end\n";

// A script's source starts with the precompiled chunks' escape byte.
bool IsPrecompiled(const char* text, std::size_t length) { return length > 0 && text[0] == LUA_SIGNATURE[0]; }

// Lua's pattern matcher recurses once per pattern item with no bound of its own, so a long enough
// pattern overflows the stack and ends the process. This stands in front of a pattern function
// (upvalue 1; upvalue 2 is true for find, whose plain flag searches without the matcher): a
// pattern longer than the configured bound is a script error, anything else goes to Lua's own
// function in this same call, so results and error messages stay Lua's.
int LimitedPatternFunction(lua_State* lua) {
  const bool plain = lua_toboolean(lua, lua_upvalueindex(2)) && lua_toboolean(lua, 4);
  if (!plain && lua_type(lua, 2) == LUA_TSTRING) {
    const std::size_t size = lua_objlen(lua, 2);
    const std::uint32_t limit = kiv::PlatformConfig::Instance().scriptPatternMaxSize;
    if (size > limit) {
      char message[96];
      std::snprintf(message, sizeof message, "pattern too long (%zu bytes, at most %u)", size, limit);
      return luaL_argerror(lua, 2, message);
    }
  }
  return lua_tocfunction(lua, lua_upvalueindex(1))(lua);
}

// Puts the bound in front of the string library's pattern functions; strings reach the same table
// as their methods.
void LimitPatterns(lua_State* lua) {
  lua_getfield(lua, LUA_GLOBALSINDEX, "string");
  if (lua_istable(lua, -1)) {
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
      lua_getfield(lua, -1, name);
      if (!lua_iscfunction(lua, -1)) {
        lua_pop(lua, 1);
        continue;
      }
      lua_pushboolean(lua, std::strcmp(name, "find") == 0);
      lua_pushcclosure(lua, LimitedPatternFunction, 2);
      lua_setfield(lua, -2, name);
    }
  }
  lua_pop(lua, 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ScriptSlot

static_assert(LuaVM::kSlotCount <= 64, "the busy mask holds a bit per slot");

std::uint64_t ScriptSlot::SlotBit() const { return std::uint64_t{1} << (this - vm->slots.get()); }

void ScriptSlot::Start(std::int32_t scriptKey, const std::vector<ScriptArg>& args) {
  lua_State* main = vm->state;
  owner = vm->owner;
  other = vm->other;
  third = vm->third;
  thread = lua_newthread(main);
  vm->busySlots |= SlotBit();
  threadRef = luaL_ref(main, LUA_REGISTRYINDEX);
  key = scriptKey;
  lua_settop(thread, 0);
  lua_rawgeti(thread, LUA_REGISTRYINDEX, key);
  if (lua_isnil(thread, -1)) {
    Stop();
    return;
  }
  for (const ScriptArg& arg : args) {
    switch (arg.kind) {
      case ScriptArg::kInteger:
        lua_pushnumber(thread, static_cast<lua_Number>(arg.intValue));
        break;
      case ScriptArg::kFloat:
        lua_pushnumber(thread, static_cast<lua_Number>(arg.floatValue));
        break;
      case ScriptArg::kText:
        lua_pushlstring(thread, arg.text.CStr(), arg.text.Length());
        break;
      default:
        // No caller passes another kind; it arrives as nil so the argument count stays.
        lua_pushnil(thread);
        break;
    }
  }
  Run(static_cast<int>(args.size()));
}

void ScriptSlot::Resume(std::uint32_t elapsedMs) {
  if (!thread) return;
  if (waitMs > 0) {
    const std::int64_t left = static_cast<std::int64_t>(waitMs) - static_cast<std::int64_t>(elapsedMs);
    waitMs = left < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(left);
    if (waitMs > 0) return;
  }
  lua_settop(thread, 0);
  Run(0);
}

void ScriptSlot::Run(int argCount) {
  lua_State* main = vm->state;
  lua_State* resumed = thread;
  // The slot's own registry reference keeps the coroutine reachable while it runs: a script
  // function that stops this slot leaves that reference in place until the resume is over (see
  // Stop), so the collector never frees a running coroutine.
  const int anchor = threadRef;

  vm->runningSlots.push_back(this);
  running = true;
  const int status = lua_resume(resumed, argCount);
  running = false;
  vm->runningSlots.pop_back();

  // Stopped during the resume (and perhaps given to another script since): not ours any more.
  if (thread != resumed) {
    luaL_unref(main, LUA_REGISTRYINDEX, anchor);
    return;
  }
  if (status == LUA_YIELD) {
    // Only a number waits: lua_isnumber would also take a string that reads as one ('100').
    waitMs = lua_type(resumed, 1) == LUA_TNUMBER ? ToInt32(lua_tonumber(resumed, 1)) : 0;
    return;
  }
  // Failed: one line names the script; its message goes with the coroutine.
  if (status != 0) LuaVM::LogFailure(vm->ScriptName(key), lua_tostring(resumed, -1));
  Stop();
}

void ScriptSlot::Stop() {
  if (!thread) return;
  // While the coroutine runs, its reference anchors it; Run drops it once the resume is over.
  if (!running) luaL_unref(vm->state, LUA_REGISTRYINDEX, threadRef);
  thread = nullptr;
  vm->busySlots &= ~SlotBit();
  threadRef = -1;
}

Entity* ScriptSlot::GetOwner() const { return LuaVM::ResolveEntity(owner); }
Entity* ScriptSlot::GetOther() const { return LuaVM::ResolveEntity(other); }
Entity* ScriptSlot::GetThird() const { return LuaVM::ResolveEntity(third); }

// ---------------------------------------------------------------------------------------------
// LuaVM

LuaVM::LuaVM() {
  state = lua_newstate(Allocate, nullptr);
  OpenScriptLibraries(state);
  LimitPatterns(state);
  if (luaL_loadbuffer(state, kTextOnlyLoaders, std::strlen(kTextOnlyLoaders), "=loaders") != 0 ||
      lua_pcall(state, 0, 0, 0) != 0) {
    // The chunk is ours and compiles; without it the loaders go.
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, "loadstring");
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, "load");
  }
  lua_atpanic(state, OnError);
  lua_pushcfunction(state, Print);
  lua_setfield(state, LUA_GLOBALSINDEX, "print");
  slots = std::make_unique<ScriptSlot[]>(kSlotCount);
  for (std::uint32_t i = 0; i < kSlotCount; ++i) slots[i].vm = this;
  lua_settop(state, 0);
}

LuaVM::~LuaVM() {
  for (std::uint32_t i = kSlotCount; i-- > 0;) {
    if (slots[i].thread) luaL_unref(state, LUA_REGISTRYINDEX, slots[i].threadRef);
  }
  slots.reset();
  lua_close(state);
}

void LuaVM::RegisterFunction(const kiv::String& name, int (*function)(lua_State*)) {
  lua_pushcclosure(state, function, 0);
  lua_setfield(state, LUA_GLOBALSINDEX, name.CStr());
}

int LuaVM::DoString(const kiv::String& text, const char* name) {
  const char* script = name && *name ? name : "chunk";
  if (IsPrecompiled(text.CStr(), text.Length())) {
    lua_pushstring(state, "precompiled chunks are not loaded");
    LogFailure(script, lua_tostring(state, -1));
    return 1;
  }
  // "=name": error messages start with the script's name, not with its text.
  const std::string chunkName = std::string("=") + script;
  if (luaL_loadbuffer(state, text.CStr(), text.Length(), chunkName.c_str()) != 0 ||
      lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
    LogFailure(script, lua_tostring(state, -1));
    return 1;
  }
  lua_settop(state, 0);
  return 0;
}

int LuaVM::GetGlobalRef(const kiv::String& name) {
  lua_getfield(state, LUA_GLOBALSINDEX, name.CStr());
  if (lua_isnil(state, -1)) return -1;
  const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
  lua_settop(state, 0);
  scriptNames[reference] = name.IsNull() ? std::string() : std::string(name.CStr());
  return reference;
}

std::string LuaVM::ScriptName(std::int32_t key) const {
  const auto found = scriptNames.find(key);
  if (found != scriptNames.end() && !found->second.empty()) return found->second;
  return "#" + std::to_string(key);
}

void LuaVM::LogFailure(const std::string& script, const char* message) {
  KIV_LOG(kiv::kLogError, "[LuaVM] script '%s' failed: %s", script.c_str(), message ? message : "(no message)");
}

LuaVM::StartResult LuaVM::StartScript(std::int32_t key, const std::vector<ScriptArg>& args) {
  // Only the busy slots can run the key; the free slot is the first one without a thread.
  for (std::uint64_t busy = busySlots; busy != 0; busy &= busy - 1) {
    const ScriptSlot& slot = slots[static_cast<std::uint32_t>(std::countr_zero(busy))];
    if (slot.key == key) return StartResult::AlreadyRunning;
  }
  const auto first = static_cast<std::uint32_t>(std::countr_one(busySlots));
  ScriptSlot* free = first < kSlotCount ? &slots[first] : nullptr;
  StartResult result = StartResult::NoFreeSlot;
  if (free) {
    free->Start(key, args);
    result = StartResult::Started;
  }
  lua_settop(state, 0);
  return result;
}

void LuaVM::Update(std::uint32_t elapsedMs) {
  for (std::uint32_t i = 0; i < kSlotCount; ++i) slots[i].Resume(elapsedMs);
  lua_settop(state, 0);
}

bool LuaVM::StopScripts(const DataEntity* ownerEntity, std::int32_t scriptKey) {
  const std::uint32_t id = ownerEntity ? ownerEntity->GetInstanceId() : 0;
  bool stopped = false;
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    ScriptSlot& slot = slots[i];
    if (!slot.thread || slot.owner != id) continue;
    if (scriptKey >= 0 && slot.key != scriptKey) continue;
    slot.Stop();
    stopped = true;
  }
  return stopped;
}

void LuaVM::SetOwner(const DataEntity* entity) { owner = entity ? entity->GetInstanceId() : 0; }
void LuaVM::SetOther(const DataEntity* entity) { other = entity ? entity->GetInstanceId() : 0; }
Entity* LuaVM::GetOwner() const { return ResolveEntity(owner); }
Entity* LuaVM::GetOther() const { return ResolveEntity(other); }
Entity* LuaVM::GetThird() const { return ResolveEntity(third); }

Entity* LuaVM::ResolveEntity(std::uint32_t instanceId) {
  const mirel::Project* project = mirel::Project::Instance();
  if (instanceId == 0 || !project) return nullptr;
  return kiv::Cast<Entity>(project->FindEntityById(instanceId));
}

int LuaVM::Print(lua_State* lua) {
  const int count = lua_gettop(lua);
  lua_getfield(lua, LUA_GLOBALSINDEX, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(lua, -1);
    lua_pushvalue(lua, i);
    lua_call(lua, 1, 1);
    if (lua_type(lua, -1) != LUA_TSTRING) return luaL_error(lua, "'tostring' must return a string to 'print'");
    // The texts would be joined with tabs; script output goes nowhere.
    lua_pop(lua, 1);
  }
  return 0;
}

int LuaVM::OnError(lua_State* lua) {
  const char* message = lua_tostring(lua, -1);
  KIV_LOG(kiv::kLogError, "%s", message ? message : "");
  lua_pop(lua, 1);
  lua_pushstring(lua, "ERROR");
  lua_rawget(lua, LUA_GLOBALSINDEX);
  const int code = ToInt32(lua_tonumber(lua, -1));
  lua_pop(lua, 1);
  KIV_LOG(kiv::kLogError, "%d", code);
  return 0;
}
