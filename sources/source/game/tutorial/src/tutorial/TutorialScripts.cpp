/*
 * Bridges Lua level scripts to the tutorial manager. RegisterTutorialScriptFunctions binds the
 * script names to static handlers, which read their arguments from the Lua stack, pass numbers
 * through the clamps and forward to the manager. Each handler returns 0, the number of Lua
 * results.
 */
#include "tutorial/TutorialScripts.h"

#include <algorithm>
#include <cmath>

#include "Script/LuaVM.h"
#include "ScriptApi/ScriptApi.h"
#include "tutorial/MgrTutorial.h"

namespace {

constexpr double kMaxDurationMs = 60000.0;

int ShowTutoriaPopup(lua_State* lua) {
  const kiv::String text = ScriptApi::GetTextArg(lua, 1);
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->ShowTutorialPopUp(text);
  return 0;
}

int ShowBoosterTutoriaPopup(lua_State* lua) {
  const kiv::String text = ScriptApi::GetTextArg(lua, 1);
  const float scale = ClampScriptTimeScale(ScriptApi::GetNumberArg(lua, 2));
  const std::int32_t duration = ClampScriptDurationMs(ScriptApi::GetNumberArg(lua, 3));
  // The script gives scale before duration, while the manager takes duration first.
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->ShowBoosterTutorialPopUp(text, duration, scale);
  return 0;
}

int HideTutoriaPopup(lua_State*) {
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->HideTutorialPopUp();
  return 0;
}

int ShowTutoriaTapHint(lua_State*) {
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->ShowTapHint();
  return 0;
}

int ShowGimmickTutorialPopup(lua_State* lua) {
  const kiv::String id = ScriptApi::GetTextArg(lua, 1);
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->StartGimmickChapter(id);
  return 0;
}

}  // namespace

float ClampScriptTimeScale(double scale) {
  // NaN needs its own test because std::clamp would pass it through. Otherwise 1.5 becomes 1 and
  // -2 becomes 0.
  if (std::isnan(scale)) return 1.0f;
  return static_cast<float>(std::clamp(scale, 0.0, 1.0));
}

std::int32_t ClampScriptDurationMs(double ms) {
  if (std::isnan(ms)) return 0;
  // Clamping comes before the cast, since converting an out-of-range double to int32 is undefined;
  // 250000 gives 60000.
  return static_cast<std::int32_t>(std::clamp(ms, 0.0, kMaxDurationMs));
}

void RegisterTutorialScriptFunctions(LuaVM& vm) {
  // Scripts call these exact strings, so their spelling must stay.
  vm.RegisterFunction(kiv::String("ShowTutoriaPopup"), ShowTutoriaPopup);
  vm.RegisterFunction(kiv::String("ShowBoosterTutoriaPopup"), ShowBoosterTutoriaPopup);
  vm.RegisterFunction(kiv::String("HideTutoriaPopup"), HideTutoriaPopup);
  vm.RegisterFunction(kiv::String("ShowTutoriaTapHint"), ShowTutoriaTapHint);
  vm.RegisterFunction(kiv::String("ShowGimmickTutorialPopup"), ShowGimmickTutorialPopup);
}
