#pragma once
// The boss's draws (its attack pattern, the spread of its drops) come from the C library's
// generator, which only the game's start and tests seed; this is the one place that calls it.
#include <cstdint>

namespace boss_random {

// The next value of the C library's generator, 0 to RAND_MAX.
std::uint32_t Next();

}  // namespace boss_random
