/*
 * Turns each log call into one flushed line on standard output, and drops it before any formatting
 * while the shared atomic switch is off or the message is null.
 */
#include "OfflineItemsV2/OfflineItemsLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace OfflineItemsLog {
namespace {
std::atomic<bool> g_enabled{false};
}  // namespace

void SetEnabled(bool enabled) { g_enabled.store(enabled); }
bool IsEnabled() { return g_enabled.load(); }

const char* LevelName(std::int32_t level) {
  static const char* const kNames[] = {"FATAL", "MAJOR", "MINOR", "INFO", "DEBUG"};
  return level >= 0 && level < 5 ? kNames[level] : "VERBOSE";
}

void Write(std::int32_t level, const char* file, std::int32_t line, const char* message, ...) {
  if (!IsEnabled() || !message) return;
  std::string text;
  // Only a text holding "%" goes through the 256-byte buffer; one without it is copied whole,
  // whatever its length.
  if (std::strchr(message, '%')) {
    char buffer[256];
    va_list args;
    va_start(args, message);
    std::vsnprintf(buffer, sizeof buffer, message, args);
    va_end(args);
    text = buffer;
  } else {
    text = message;
  }
  std::string path = file ? file : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  // Backslashes are slashes by now, so "a\b/c.cpp" gives "c.cpp"; a path without any slash is kept
  // whole.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::printf("[OI_%s] %s (%s:%d)\n", LevelName(level), text.c_str(), name.c_str(), static_cast<int>(line));
  std::fflush(stdout);
}

}  // namespace OfflineItemsLog
