#pragma once
// What the game gives the script functions (ScriptApiHooks): its speed (the ramp and the tween the
// scripts start) and its cinematic flag. The tutorial's hooks stay empty until the tutorial exists.
void InstallGameScriptHooks();
