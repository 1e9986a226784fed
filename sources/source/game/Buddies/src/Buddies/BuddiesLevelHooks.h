#pragma once
// What the buddies library gives the libraries below it: the entity factory's "Buddy" and
// "BuddyAbility" rows, the level's buddies steps (post-initialisation and per-frame update), the
// characters' buddy questions (following, the team's activation, the abilities that answer on a
// defeat) and the magnets' and jump panels' buddy abilities. The game installs it at start; so does
// testkit's LevelHarness.
void InstallBuddiesLevelHooks();
