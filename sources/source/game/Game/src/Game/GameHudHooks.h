#pragma once
// What the game gives the in-run HUD (HudHooks): the pause menu, its speed and whether it accepts
// speed changes, and the level's sounds by name.
void InstallGameHudHooks();
