#pragma once
// CharactersHooks: what the main character and its manager ask of the game libraries above the
// characters (game modes, buddies; the boosters, the HUD and the screens are the level's roles).
// characters (game states, buddies; the boosters, the HUD and the run's rules are the level's
// roles). Each library installs its part at start (the game installs every part; tests their own
// fakes). A hook left empty leaves its step out.
// characters (game modes, game states; the boosters, the buddies and the HUD are the level's roles).
#include <cstdint>
#include <functional>
#include <memory>

#include "core/TypeIdentity.h"

class Character;
class GameEntity;

struct CharactersHooks {

  // The process-wide hooks.
  static CharactersHooks& Instance();
};
