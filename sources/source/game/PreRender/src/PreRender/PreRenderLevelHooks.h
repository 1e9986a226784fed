#pragma once
// What the pre-render library gives the level (LevelHooks): the maker of the pre-render manager,
// which makes one only while none exists. The game installs it at start; so does testkit's
// LevelHarness.
void InstallPreRenderLevelHooks();
