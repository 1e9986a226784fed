#pragma once
// Opens the in-game browser on the customer-care pages (kind 0: the player's own request).
#include <cstdint>

void OpenCustomerCare(std::int32_t kind);
