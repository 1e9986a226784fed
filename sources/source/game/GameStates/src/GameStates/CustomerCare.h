#pragma once
// Opens the in-game browser on the customer-care pages (kind 0: the player's own request), at the
// marketing site's address, and dispatches the game event of type 13 (customer care opened); and
// hands the browser to the screens that open the maker's pages in it.
#include <cstdint>

class InGameBrowser;

inline constexpr std::int32_t kCustomerCareEvent = 13;

void OpenCustomerCare(std::int32_t kind);
// The in-game browser with the site's address given, or null (logged: the page does not open).
// `screen` names the caller in the log line.
InGameBrowser* BrowserAtSite(const char* screen);
