// Core script functions called from a Lua loop, against an empty registered C function.
//   ScriptApi/GetEntityId   1 000 000 calls of "GetEntityId" with a marker's instance id, in a
//                           loaded level (the id resolved through the scene project and cast)
//   ScriptApi/GetWaitTime   1 000 000 calls of "GetWaitTime" (the argument read, the frame time)
//   ScriptApi/ArgAndAnswer  the anchor doing the same work: 1 000 000 calls of a registered C
//                           function that reads its number argument (a bad one as 0 or the nearest
//                           32-bit limit, as the API reads it), rounds it up to the next
//                           multiple of the frame time (16 ms) and answers that number
//   ScriptApi/EmptyFunction the floor of a call: 1 000 000 calls of a registered C function that
//                           reads nothing and answers nothing
// The loop runs inside one chunk, so every figure includes the same loop and call overhead.
#include <benchmark/benchmark.h>

#include <lua.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/GameLevel.h"
#include "ScriptApi/ScriptApi.h"
#include "Script/LuaVM.h"
#include "testkit/LevelHarness.h"
#include "testkit/SceneWriter.h"

namespace {

constexpr int kCalls = 1000000;

int Empty(lua_State*) { return 0; }

// Read from memory at each call, as the frame time is, so the division stays a division.
volatile std::int32_t g_frameMs = 16;

int ArgAndAnswer(lua_State* lua) {
  const std::int32_t frame = g_frameMs;
  // A bad argument (not finite, out of range) is read as the API reads it: 0 or the nearest limit.
  const double value = lua_tonumber(lua, 1);
  const std::int32_t t = !std::isfinite(value)    ? 0
                         : value >= 2147483647.0  ? INT32_MAX
                         : value <= -2147483648.0 ? INT32_MIN
                                                  : static_cast<std::int32_t>(value);
  const std::int64_t whole = t / frame;
  lua_pushnumber(lua, static_cast<lua_Number>(whole * frame + frame));
  return 1;
}

// A level with one marker; the level's machine has the script API.
struct MarkerLevel {
  MarkerLevel() {
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("Marker");
    testkit::SceneFolder root("level");
    testkit::LevelHarness::AddLevelDef(root);
    testkit::SceneBody body;
    body.name = "mark";
    root.AddEntity("Marker", testkit::WriteEntityBody(body));
    loaded = harness.Load(library.Bytes(), testkit::WriteSceneFile("level", root));
    GameEntity* marker = loaded ? harness.Find<GameEntity>("mark") : nullptr;
    id = marker ? marker->GetInstanceId() : 0;
  }
  testkit::LevelHarness harness;
  bool loaded = false;
  std::uint32_t id = 0;
};

void RunLoop(benchmark::State& state, LuaVM& vm, const std::string& call) {
  const std::string chunk = "for i = 1, " + std::to_string(kCalls) + " do " + call + " end";
  const kiv::String text(chunk.c_str());
  for (auto _ : state) {
    if (vm.DoString(text) != 0) {
      state.SkipWithError("the loop failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void GetEntityId(benchmark::State& state) {
  MarkerLevel level;
  if (!level.loaded || level.id == 0) {
    state.SkipWithError("the level did not load");
    return;
  }
  LuaVM& vm = *level.harness.Level().GetLuaVM();
  RunLoop(state, vm, "GetEntityId(" + std::to_string(level.id) + ")");
  // The answer is the marker's id: the calls did the work being measured.
  vm.DoString(kiv::String(("check = GetEntityId(" + std::to_string(level.id) + ")").c_str()));
  lua_getglobal(vm.state, "check");
  if (static_cast<std::uint32_t>(lua_tonumber(vm.state, -1)) != level.id) state.SkipWithError("wrong answer");
  lua_pop(vm.state, 1);
}
BENCHMARK(GetEntityId)->Name("ScriptApi/GetEntityId")->Unit(benchmark::kMillisecond);

void GetWaitTime(benchmark::State& state) {
  LuaVM vm;
  ScriptApi::RegisterCoreFunctions(vm);
  RunLoop(state, vm, "GetWaitTime(100)");
}
BENCHMARK(GetWaitTime)->Name("ScriptApi/GetWaitTime")->Unit(benchmark::kMillisecond);

void ArgAndAnswerFunction(benchmark::State& state) {
  LuaVM vm;
  vm.RegisterFunction(kiv::String("ArgAndAnswer"), ArgAndAnswer);
  RunLoop(state, vm, "ArgAndAnswer(100)");
}
BENCHMARK(ArgAndAnswerFunction)->Name("ScriptApi/ArgAndAnswer")->Unit(benchmark::kMillisecond);

void EmptyFunction(benchmark::State& state) {
  LuaVM vm;
  vm.RegisterFunction(kiv::String("Empty"), Empty);
  RunLoop(state, vm, "Empty(100)");
}
BENCHMARK(EmptyFunction)->Name("ScriptApi/EmptyFunction")->Unit(benchmark::kMillisecond);

}  // namespace
