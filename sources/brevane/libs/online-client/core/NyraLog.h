#pragma once
// The online client's own log: one line on standard output per call, "[NYRA_<level name>] "
// followed by the message, written only up to a process-wide threshold. The client sets the
// threshold to 0, so of all its lines only level 0 would be written. Nothing here takes a lock:
// lines of two threads may interleave.
#include <cstdint>
#include <cstdio>

// Writes the line when level is at most the threshold (an unsigned comparison). Level names: 0 the
// empty text, 1 "FATAL", 2 "MAJOR", 3 "MINOR", 4 "INFO", 5 and above "VERBOSE". The format is the
// caller's literal; texts from outside go in as arguments.
void NyraLog(std::uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

void NyraLogSetThreshold(std::uint32_t threshold);
std::uint32_t NyraLogGetThreshold();
// Where the lines go; null: standard output. Tests write into a file of their own.
void NyraLogSetOutput(std::FILE* output);
// The level's name as the line shows it.
const char* NyraLogLevelName(std::uint32_t level);
