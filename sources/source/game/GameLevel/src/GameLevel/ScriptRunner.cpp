/*
 * Finds an entity's function by parameter name and starts or stops it on the script machine.
 */
#include "GameLevel/ScriptRunner.h"

#include "Script/LuaVM.h"
#include "mirel/Entity.h"

bool ScriptRunner::CallFunction(const kiv::String& name) {
  if (name.IsNull() || !vm) return false;
  auto found = functions.find(name);
  if (found == functions.end() || found->second < 0) return false;
  // Set before the start, so the script runs for this entity.
  vm->SetOwner(owner);
  vm->StartScript(found->second, {});
  return true;
}

void ScriptRunner::StopFunction(const kiv::String& name) {
  if (name.IsNull() || !vm) return;
  auto found = functions.find(name);
  if (found != functions.end() && found->second >= 0) vm->StopScripts(owner, found->second);
}
