#pragma once
// Achievement: one achievement of the achievements database (its name "<KIND>_<level>", kind,
// level, counter target, soft-currency reward, icon and tracking id). The database reads them; the
// profile records which are completed and claimed.
#include <cstdint>

#include "core/KivString.h"

// The achievement kinds: MARATHONER 0, HIGH_ROLLER 1, UNSTOPPABLE 2, TRAILBLAZER 3, DREAM_TEAM 4,
// SECOND_SQUAD 5, THIRD_SQUAD 6, BUDDIES_COLLECTOR 7, PERFECTIONIST 8, TREASURE_HUNTER 9,
// SUPERSTAR 10; 12 is no kind.
constexpr std::int32_t kAchievementKindCount = 11;
constexpr std::int32_t kNoAchievementKind = 12;

struct Achievement {
  kiv::String name;
  std::int32_t kind = kNoAchievementKind;
  std::int32_t level = 0;
  std::uint32_t counterTarget = 0;
  std::uint32_t reward = 0;
  kiv::String icon;
  std::int32_t trackingId = 0;
};
