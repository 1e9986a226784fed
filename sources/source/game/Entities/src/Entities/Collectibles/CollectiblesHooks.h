#pragma once
// CollectiblesHooks: what the collectibles and magnets ask of the game libraries above the entity
// library: the goals manager's mode, the buddies' magnet-radius ability and the main character's
// state (the boosters are the level's BoosterControl, what the run is credited with its
// RunRecords). Each library installs its part at start (the game installs every part; tests
// library: the run's statistics, currency and rewards (profile), the buddies' magnet-radius ability
// and the main character's state (the boosters are the level's BoosterControl, the mini-games and
// the goals manager's mode its RunMode). Each library installs its part at start (the game installs every part; tests
// library: the run's statistics, currency and rewards (profile), the goals manager's mode and the
// mini-game's state (the boosters, the buddies and the main character are the level's roles). Each
// library installs its part at start (the game installs every part; tests through testkit's
// LevelHarness or their own fakes). A hook left empty leaves its step out.
#include <cstdint>
#include <functional>

struct CollectiblesHooks {


  // The process-wide hooks.
  static CollectiblesHooks& Instance();
};
