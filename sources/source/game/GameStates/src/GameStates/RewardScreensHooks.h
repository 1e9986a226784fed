#pragma once
// What the game states give the reward notices (RewardsHooks): the character reveal and the reward
// list pop-ups. The game installs it at start.
void InstallRewardScreensHooks();
