/*
 * Writes a log line in three steps, prefix, message and newline, to a stream and under a threshold
 * that are both kept in atomics.
 */
#include "online-client/core/NyraLog.h"

#include <atomic>
#include <cstdarg>

namespace {
std::atomic<std::uint32_t> g_threshold{0};
std::atomic<std::FILE*> g_output{nullptr};
}  // namespace

const char* NyraLogLevelName(std::uint32_t level) {
  static const char* const kNames[] = {"", "FATAL", "MAJOR", "MINOR", "INFO", "VERBOSE"};
  return level < 5 ? kNames[level] : kNames[5];
}

void NyraLogSetThreshold(std::uint32_t threshold) { g_threshold.store(threshold); }
std::uint32_t NyraLogGetThreshold() { return g_threshold.load(); }
void NyraLogSetOutput(std::FILE* output) { g_output.store(output); }

void NyraLog(std::uint32_t level, const char* format, ...) {
  // With the threshold at 2, levels 0 to 2 are written and level 3 returns before the stream is
  // touched.
  if (level > g_threshold.load()) return;
  std::FILE* out = g_output.load();
  if (!out) out = stdout;
  std::fprintf(out, "[NYRA_%s] ", NyraLogLevelName(level));
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(out, format, arguments);
  va_end(arguments);
  std::fputc('\n', out);
}
