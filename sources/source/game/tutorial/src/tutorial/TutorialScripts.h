#pragma once
// The level scripts' tutorial functions: "ShowTutoriaPopup" (text), "ShowBoosterTutoriaPopup"
// (text, time scale, duration in ms), "HideTutoriaPopup", "ShowTutoriaTapHint" and
// "ShowGimmickTutorialPopup" (chapter id). They reach the tutorial manager while one exists and
// return nothing to the script. Numbers from a script are clamped before use: the time scale to 0
// to 1 (NaN: 1), the duration to 0 to 60000 ms (NaN: 0).
#include <cstdint>

class LuaVM;

// Registers the five functions on the machine (over the script API's own of the same names).
void RegisterTutorialScriptFunctions(LuaVM& vm);

// The clamps the script functions apply.
float ClampScriptTimeScale(double scale);
std::int32_t ClampScriptDurationMs(double ms);
