/*
 * Draws with std::rand, so every caller advances one process-wide sequence.
 */
#include "GameLevel/GameRandom.h"

#include <cstdlib>

namespace game_random {

std::uint32_t Next() { return static_cast<std::uint32_t>(std::rand()); }

}  // namespace game_random
