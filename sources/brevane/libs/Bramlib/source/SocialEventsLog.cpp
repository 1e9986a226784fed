/*
 * Passes the library's messages to the game's log, cutting the path down to what follows its last
 * slash and mapping the level.
 */
#include "Bramlib/SocialEventsLog.h"

#include <cstring>

#include "core/Log.h"

void SocialEventsLog(std::int32_t level, const char* file, std::int32_t line, const std::string& message) {
  const char* slash = file ? std::strrchr(file, '/') : nullptr;
  const char* name = slash ? slash + 1 : (file ? file : "");
  // Levels outside the range are clamped: 7 logs as an error, -1 as debug.
  const std::int32_t kivLevel = level >= 3   ? kiv::kLogError
                                : level == 2 ? kiv::kLogWarning
                                : level == 1 ? kiv::kLogInfo72
                                             : kiv::kLogDebug;
  KIV_LOG(kivLevel, "[Bramlib] %s:%d %s", name, static_cast<int>(line), message.c_str());
}
