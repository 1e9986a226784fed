#pragma once
// The compliance library's log: every diagnostic is one line handed to the process-wide listener
// the game installs. With no listener installed nothing is formatted at all. Lines never carry a
// secret; personal values go through the masking helpers below first.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Legal/Fmt.h"

namespace Legal {

// The receiver of the library's log lines. It must take lines from several threads at once.
class LogListener {
 public:
  virtual ~LogListener() = default;
  virtual void OnLog(const std::string& text) = 0;
};

namespace Log {

// One log event. Level and tag are kept for the listener's sake; the line shows neither.
struct Record {
  Record(std::int32_t level, std::string tag, std::string file, std::int32_t line, std::string message);

  std::int32_t level;
  std::string tag;
  std::string file;
  std::string fileBaseName;
  std::int32_t line;
  std::string message;
};

// The text after the last '/' or '\' of a path; the whole path when there is none, or when the
// only one is its first character.
std::string BaseName(std::string_view file);

// The line of a record: the message, then "(", the file's base name, ":", the line and ")".
std::string Format(const Record& record);

// Installs the listener (none: logging off), destroying the previous one. Installed before the
// library's workers start and removed after they end.
void SetListener(std::unique_ptr<LogListener> listener);
bool HasListener();

// Hands one message logged at file:line to the listener, if one is installed.
void Write(const char* file, std::int32_t line, const std::string& message);

// The personal values that log lines may mention, and how they appear there.
enum class MaskKind { kNationalId, kPhoneNumber, kPin, kShortCode };

// A national id or a phone number keeps its last 2 characters and every other character becomes
// '*' (a text of 2 characters or fewer is masked whole); a PIN or a short code is never shown
// ("<withheld>", or nothing for an empty one).
std::string Mask(std::string_view value, MaskKind kind);

// A server answer as a log line may show it. A JSON answer keeps its shape: the values of members
// that name a national id or a phone number are masked as above, those that name a PIN, a short
// code or a person's name are withheld, and in every other text each run of 4 or more digits
// becomes '*'s (numbers, booleans and null of other members stay). Any other text has its runs of
// 4 or more digits masked the same way.
std::string MaskAnswer(std::string_view body);

}  // namespace Log
}  // namespace Legal

// The log point: formats and writes only while a listener is installed.
#define LEGAL_LOG(...)                                                    \
  do {                                                                    \
    if (::Legal::Log::HasListener()) {                                    \
      ::Legal::Log::Write(__FILE__, __LINE__, ::Legal::Fmt(__VA_ARGS__)); \
    }                                                                     \
  } while (0)
