// Level scripts through the script machine against the same work on the raw Lua C API.
//   Lua/StartThroughVM   10 000 LuaVM::StartScript of a script that takes one number and returns
//                        at once (the slot is free again after each start)
//   Lua/StartRawApi      the anchor: lua_newthread and a registry reference to keep the
//                        coroutine, the function and its argument pushed, lua_resume, the
//                        reference dropped
//   Lua/ResumeThroughVM  10 000 LuaVM::Update of 50 scripts that yield a wait of 0 in a loop
//                        (500 000 resumes)
//   Lua/ResumeRawApi     the anchor: the same 50 coroutines kept by registry references, each
//                        resumed and its yielded wait read as a number
// Counter: resumes (or starts) a call as items.
#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <vector>

#include "Script/LuaVM.h"

namespace {

constexpr int kStarts = 10000;
constexpr int kUpdates = 10000;
constexpr int kScripts = 50;

const char* const kQuick = "function quick(a) return a end";
const char* const kLoop = "function loop() while true do coroutine.yield(0) end end";

void StartThroughVM(benchmark::State& state) {
  LuaVM vm;
  if (vm.DoString(kiv::String(kQuick)) != 0) state.SkipWithError("the script did not load");
  const int key = vm.GetGlobalRef(kiv::String("quick"));
  const std::vector<ScriptArg> args(1);
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      if (vm.StartScript(key, args) != LuaVM::StartResult::Started) {
        state.SkipWithError("a script did not start");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kStarts);
}
BENCHMARK(StartThroughVM)->Name("Lua/StartThroughVM")->Unit(benchmark::kMicrosecond);

lua_State* NewState() {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  return lua;
}

void StartRawApi(benchmark::State& state) {
  lua_State* lua = NewState();
  luaL_dostring(lua, kQuick);
  lua_getfield(lua, LUA_GLOBALSINDEX, "quick");
  const int key = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      lua_State* thread = lua_newthread(lua);
      const int ref = luaL_ref(lua, LUA_REGISTRYINDEX);
      lua_rawgeti(thread, LUA_REGISTRYINDEX, key);
      lua_pushnumber(thread, 0);
      if (lua_resume(thread, 1) != 0) {
        state.SkipWithError("a script did not end");
        break;
      }
      luaL_unref(lua, LUA_REGISTRYINDEX, ref);
      lua_settop(lua, 0);
    }
  }
  lua_close(lua);
  state.SetItemsProcessed(state.iterations() * kStarts);
}
BENCHMARK(StartRawApi)->Name("Lua/StartRawApi")->Unit(benchmark::kMicrosecond);

void ResumeThroughVM(benchmark::State& state) {
  LuaVM vm;
  if (vm.DoString(kiv::String(kLoop)) != 0) state.SkipWithError("the script did not load");
  const int key = vm.GetGlobalRef(kiv::String("loop"));
  for (int i = 0; i < kScripts; ++i) {
    // One function per slot: a key runs once at a time.
    lua_rawgeti(vm.GetState(), LUA_REGISTRYINDEX, key);
    const int slotKey = luaL_ref(vm.GetState(), LUA_REGISTRYINDEX);
    if (vm.StartScript(slotKey, {}) != LuaVM::StartResult::Started) state.SkipWithError("a script did not start");
  }
  for (auto _ : state) {
    for (int i = 0; i < kUpdates; ++i) vm.Update(16);
  }
  for (std::uint32_t i = 0; i < LuaVM::kSlotCount; ++i) {
    if (i < kScripts && vm.Slot(i).IsFree()) state.SkipWithError("a script ended");
  }
  state.SetItemsProcessed(state.iterations() * kUpdates * kScripts);
}
BENCHMARK(ResumeThroughVM)->Name("Lua/ResumeThroughVM")->Unit(benchmark::kMicrosecond);

void ResumeRawApi(benchmark::State& state) {
  lua_State* lua = NewState();
  luaL_dostring(lua, kLoop);
  std::vector<lua_State*> threads;
  std::vector<int> refs;
  for (int i = 0; i < kScripts; ++i) {
    threads.push_back(lua_newthread(lua));
    refs.push_back(luaL_ref(lua, LUA_REGISTRYINDEX));
    lua_getfield(threads.back(), LUA_GLOBALSINDEX, "loop");
    lua_resume(threads.back(), 0);
  }
  int waits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kUpdates; ++i) {
      for (lua_State* thread : threads) {
        lua_settop(thread, 0);
        if (lua_resume(thread, 0) != LUA_YIELD) {
          state.SkipWithError("a script ended");
          break;
        }
        waits += lua_type(thread, 1) == LUA_TNUMBER ? static_cast<int>(lua_tonumber(thread, 1)) : 0;
      }
      lua_settop(lua, 0);
    }
  }
  benchmark::DoNotOptimize(waits);
  for (const int ref : refs) luaL_unref(lua, LUA_REGISTRYINDEX, ref);
  lua_close(lua);
  state.SetItemsProcessed(state.iterations() * kUpdates * kScripts);
}
BENCHMARK(ResumeRawApi)->Name("Lua/ResumeRawApi")->Unit(benchmark::kMicrosecond);

}  // namespace
