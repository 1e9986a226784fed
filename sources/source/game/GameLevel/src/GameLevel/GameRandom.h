#pragma once
// The game's draws that tests repeat (the boss's attack patterns and the spread of its drops, the
// reward pools) come from the C library's generator, which only the game's start and tests seed;
// this is the one place that calls it.
#include <cstdint>

namespace game_random {

// The next value of the C library's generator, 0 to RAND_MAX.
std::uint32_t Next();

}  // namespace game_random
