#pragma once
// The tracking back end's value ids of the game's screens, buddy types and character types, as the
// trackers send them. A key that is not listed gives 0.
#include <cstdint>

std::int32_t TrackingIdOfScreen(std::int32_t screen);
std::int32_t TrackingIdOfBuddy(std::int32_t buddyType);
std::int32_t TrackingIdOfCharacter(std::int32_t characterType);
// The consumable items (the four booster types): the same ids name a booster bought, gifted,
// equipped or picked.
std::int32_t TrackingIdOfItem(std::int32_t item);
