#pragma once
// The level script functions that place cameras at the level camera manager's priority levels,
// registered as globals of the level's script machine:
// - "SetCamera" (camera entity, blend ms): only for a gameplay camera entity, which the manager
//   keeps as its gameplay camera entity when it has none yet; its camera goes to level 0;
// - "SetMenuCamera" (camera entity, blend ms): the entity's camera goes to level 8;
// - "EnableSequenceCamera" (camera entity, blend ms): the entity's camera goes to level 1, and
//   level 1 is enabled with the blend when that succeeded;
// - "DisableSequenceCamera" (blend ms): level 1 is disabled with the blend;
// - "SetCameraDisableTime" (duration ms, blend ms): arms the timed release of level 1.
// A camera entity argument is an entity reference (nil: none; a text: a path in the scene; -1, -3,
// -4: the running script's owner, other and third entity; -2: the main character; -5: none; any
// other number: an instance id); an entity that is no camera entity, or has no camera, changes
// nothing. Numbers that are not numbers count as 0. Without a level camera manager each does
// nothing; none raises a script error.
class LuaVM;

void RegisterCameraScriptFunctions(LuaVM& vm);
