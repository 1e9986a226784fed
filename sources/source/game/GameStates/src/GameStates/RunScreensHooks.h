#pragma once
// What the game states give the run (CharactersHooks, GameModesHooks): the revive pop-up opened
// through the pop-up gate, the result screen and the tutorial's closing pop-up. The game installs
// it at start.
void InstallRunScreensHooks();
