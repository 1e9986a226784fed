#pragma once
// ScriptRunner: the script functions of one entity. The level definition's glue generator turns
// the entity's script parameters into global functions of the level's script machine and keeps, by
// parameter name, the registry reference of each (-1 when the function does not exist, after a
// compile error for example); CallFunction starts one by its parameter name on behalf of the owner.
#include <cstdint>
#include <unordered_map>

#include "core/KivString.h"

class Entity;
class LuaVM;

class ScriptRunner {
 public:
  ScriptRunner(Entity* owner, LuaVM* vm) : owner(owner), vm(vm) {}

  // False for an empty name, a name the runner does not know or a negative reference (and without a
  // script machine); otherwise the machine's owner becomes the runner's owner, the function starts
  // in a free slot with no arguments, and the answer is true.
  bool CallFunction(const kiv::String& name);
  // Stops the owner's running scripts of that function; nothing for a name the runner does not know
  // or a negative reference (and without a script machine).
  void StopFunction(const kiv::String& name);

  Entity* owner;
  LuaVM* vm;
  std::unordered_map<kiv::String, std::int32_t> functions;
};
