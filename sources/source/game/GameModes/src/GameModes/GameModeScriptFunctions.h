#pragma once
// The level script functions of the run's game mode, registered as globals of the level's script
// machine when the level sets it up:
// - "MainCharacter_Death": the run ends at once as a death (goals not met);
// - "MainCharacter_Complete": the finish line: the main character stops taking touches and the game
//   mode's next update ends the run with reason 1; in a looped level nothing happens until the
//   current track's lap counter has passed the level's loop count;
// - "OnTriggerLastRoadSignGimmick": the game mode's last-road-sign signal is emitted.
// Without a current game mode (or main-character manager) each does nothing.
class LuaVM;

void RegisterGameModeScriptFunctions(LuaVM& vm);
