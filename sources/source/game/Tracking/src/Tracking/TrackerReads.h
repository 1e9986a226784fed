#pragma once
// What several game trackers read of the game's managers at the moment they send. A manager that
// does not exist (yet) reads as 0 or nothing: the trackers are made with the game tracking manager,
// before most of the managers they read.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Profile/PlayTimer.h"
#include "Profile/TrackingParams.h"

namespace tracking_reads {

// The player's balance of the soft currency (currency 0).
std::int32_t SoftCurrencyBalance();
// The stars earned over all missions.
std::int32_t TotalStars();
// The play timer of the name, as the game tracking manager keeps it (a paused one at 0 without a
// manager).
std::shared_ptr<PlayTimer> Timer(const char* name);
// Makes the named timer anew (0 seconds, paused), when there is a manager.
void ResetTimer(const char* name);
// The game tracking manager's parameter storage: park, take back, drop.
void StoreParams(const char* key, const TrackingParams& params);
TrackingParams LoadStoredParams(const char* key);
void RemoveStoredParams(const char* key);
// ASCII letters compared ignoring case, as interned names are.
bool SameName(std::string_view a, std::string_view b);
// Whether the player completed the tutorial chapter.
bool TutorialChapterCompleted(std::string_view chapter);
// A number taken as a 32-bit integer by truncation; NaN gives 0, values beyond the range saturate.
std::int32_t TruncateToInt32(double value);

}  // namespace tracking_reads
