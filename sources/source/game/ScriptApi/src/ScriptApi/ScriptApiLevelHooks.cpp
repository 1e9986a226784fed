/*
 * Stores a callback in LevelHooks that registers core, then game script functions in a LuaVM.
 */
#include "ScriptApi/ScriptApiLevelHooks.h"

#include "GameLevel/LevelHooks.h"
#include "ScriptApi/ScriptApi.h"

void InstallScriptApiLevelHooks() {
  LevelHooks::Instance().registerScriptInterfaces = [](LuaVM& vm) {
    ScriptApi::RegisterCoreFunctions(vm);
    ScriptApi::RegisterGameFunctions(vm);
  };
}
