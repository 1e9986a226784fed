#pragma once
// GimmicksHooks: what the gimmicks ask of the game libraries above the entity library (the main
// character is the level's Runner, the buddies' abilities its BuddyControl): the profile library
// installs the run statistics at start (tests their own fakes). A hook left empty leaves its step
// out.
#include <cstdint>
#include <functional>

struct GimmicksHooks {

  // The process-wide hooks.
  static GimmicksHooks& Instance();
};
