/*
 * Passes on std::rand, so equal std::srand seeds repeat the same values.
 */
#include "Rewards/RewardRandom.h"

#include <cstdlib>

namespace reward_random {

std::uint32_t Next() { return static_cast<std::uint32_t>(std::rand()); }

}  // namespace reward_random
