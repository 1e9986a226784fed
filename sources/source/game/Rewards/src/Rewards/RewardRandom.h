#pragma once
// The reward pools' draws come from the C library's generator, which only the game's start and
// tests seed; this is the one place in the rewards that calls it.
#include <cstdint>

namespace reward_random {

// The next value of the C library's generator, 0 to RAND_MAX.
std::uint32_t Next();

}  // namespace reward_random
