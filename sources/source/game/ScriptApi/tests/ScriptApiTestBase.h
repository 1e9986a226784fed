#pragma once
// A loaded level whose script machine has the script API, and small helpers to run script text in
// it and read globals back.
#include <gtest/gtest.h>

#include <lua.h>

#include <string>

#include "GameLevel/GameLevel.h"
#include "Script/LuaVM.h"
#include "testkit/LevelHarness.h"

namespace script_test {

// Runs a chunk; the error text when it fails.
inline ::testing::AssertionResult RunLua(LuaVM& vm, const std::string& text) {
  if (vm.DoString(kiv::String(text.c_str())) == 0) return ::testing::AssertionSuccess();
  const char* message = lua_tostring(vm.state, -1);
  std::string error = message ? message : "?";
  lua_settop(vm.state, 0);
  return ::testing::AssertionFailure() << error << "\nin: " << text;
}

inline double Number(LuaVM& vm, const char* global) {
  lua_getglobal(vm.state, global);
  const double value = lua_tonumber(vm.state, -1);
  lua_pop(vm.state, 1);
  return value;
}

inline std::string Text(LuaVM& vm, const char* global) {
  lua_getglobal(vm.state, global);
  std::string value;
  switch (lua_type(vm.state, -1)) {
    case LUA_TNIL:
      value = "<nil>";
      break;
    case LUA_TBOOLEAN:
      value = lua_toboolean(vm.state, -1) ? "true" : "false";
      break;
    case LUA_TSTRING:
    case LUA_TNUMBER:
      value = lua_tostring(vm.state, -1);
      break;
    default:
      value = std::string("<") + lua_typename(vm.state, lua_type(vm.state, -1)) + ">";
      break;
  }
  lua_pop(vm.state, 1);
  return value;
}

}  // namespace script_test
