#pragma once
// The tracking SDK's QA log: while the log switch is on (the QA switch file turns it on at the
// manager's start), each call writes one time-stamped line to the standard output and appends it
// to "QADEBUG_LOG.txt" in the documents folder (created 0600 on first use). With the switch off a
// call costs one atomic load and nothing is written. Callable from any thread.
//
//   [VTOTv3] LOG ## At: 1700000000 # 2023-11-14 22:13:20 # [Manager]: Timer has fired for network!
#include <string>
#include <string_view>

namespace VTOTv3 {

inline constexpr char kQaLogFileName[] = "QADEBUG_LOG.txt";

// Writes the message's line; the level (0 to 3) does not change it.
void Log(const std::string& message, int level);

void SetLogSwitch(bool on);
bool IsLogSwitchOn();

// A secret as a log line may show it: its first four characters (none when it is eight or fewer
// long) and its length, e.g. "eyJh... (212 characters)".
std::string MaskSecret(std::string_view secret);
// Logs a catalogue text followed by a secret (an access token), masked.
void LogSecret(const std::string& message, std::string_view secret, int level);

// An outside text (a refused document, a received value) as one log line may show it: the string
// values of secret keys ("fat", "hbr_access_token") masked, bytes below 32 and 127 written as
// \xNN, and at most 4096 bytes of it, followed by its full length when it is longer.
std::string LoggableText(std::string_view text);

// The path of the QA log file.
std::string QaLogPath();

}  // namespace VTOTv3
