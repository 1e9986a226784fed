#pragma once
// Opens the in-game browser on the customer-care pages (kind 0: the player's own request), at the
// marketing site's address, and dispatches the game event of type 13 (customer care opened).
#include <cstdint>

inline constexpr std::int32_t kCustomerCareEvent = 13;

void OpenCustomerCare(std::int32_t kind);
