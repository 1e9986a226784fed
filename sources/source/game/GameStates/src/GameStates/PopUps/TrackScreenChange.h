#pragma once
// TrackScreenChange: tells the game's tracking that the player moved from one screen to another
// (event 51909 with the integer parameters "screen_from" and "screen_to").
#include <cstdint>

inline constexpr std::int32_t kScreenChangeEvent = 51909;

void TrackScreenChange(std::int32_t screenFrom, std::int32_t screenTo);
