/*
 * Hands out values of the C library's rand(), whose sequence the whole process shares.
 */
#include "Entities/Enemies/BossRandom.h"

#include <cstdlib>

namespace boss_random {

std::uint32_t Next() { return static_cast<std::uint32_t>(std::rand()); }

}  // namespace boss_random
