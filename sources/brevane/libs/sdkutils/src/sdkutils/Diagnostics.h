#pragma once
// Diagnostic records of the HTTP layer and its log entries. The layer hands both to hooks that
// keep nothing, so its diagnostics produce no output.
#include <cstdint>
#include <string>
#include <utility>

namespace sdkutils {

// The tracking SDK's default status text.
inline constexpr char kSuccessText[] = "Success!";

struct FailureRecord {
  FailureRecord(std::int32_t kind_, std::string location_, std::string function_, std::int32_t line_,
                std::string message_)
      : kind(kind_), location(std::move(location_)), function(std::move(function_)), line(line_),
        message(std::move(message_)) {}

  std::int32_t kind;      // 0 or 1, as the HTTP layer uses them
  std::string location;   // where in the program the failure happened
  std::string function;
  std::int32_t line;
  std::string message;
};

// The failure-report hook; it does nothing with the record.
inline void ReportFailure(const FailureRecord&) {}

struct LogEntry {
  LogEntry(std::int32_t level_, std::string tag_, std::string source_file_, std::int32_t line_,
           std::string message_)
      : level(level_), tag(std::move(tag_)), source_file(std::move(source_file_)), line(line_),
        message(std::move(message_)) {}

  std::int32_t level;
  std::string tag;
  std::string source_file;
  std::int32_t line;
  std::string message;
};

// The log sink of the HTTP layer: answers the entry unchanged and does nothing else.
inline const LogEntry& Identity(const LogEntry& entry) { return entry; }

}  // namespace sdkutils
