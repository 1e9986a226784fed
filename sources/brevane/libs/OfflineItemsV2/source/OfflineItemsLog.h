#pragma once
// The catalogue library's own console logger. Messages go to standard output only while the
// process-wide switch is on; it is off at start and nothing in the game turns it on, so the
// catalogue is quiet unless a developer asks for it.
#include <cstdint>

namespace OfflineItemsLog {

enum Level : std::int32_t { kFatal = 0, kMajor = 1, kMinor = 2, kInfo = 3, kDebug = 4, kVerbose = 5 };

void SetEnabled(bool enabled);
bool IsEnabled();

// The level's name as printed: "FATAL" ... "DEBUG", "VERBOSE" for 5 and above.
const char* LevelName(std::int32_t level);

// Prints "[OI_<level>] <message> (<file name>:<line>)". A message holding "%" is a printf format
// for the arguments (the catalogue's own constant texts only), cut to 255 characters.
void Write(std::int32_t level, const char* file, std::int32_t line, const char* message, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace OfflineItemsLog

#define OI_LOG(level, ...) ::OfflineItemsLog::Write(::OfflineItemsLog::level, __FILE__, __LINE__, __VA_ARGS__)
