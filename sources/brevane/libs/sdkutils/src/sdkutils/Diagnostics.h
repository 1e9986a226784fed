#pragma once
// Diagnostic records of the HTTP layer. The layer builds one for every failure and log line and
// hands it to a hook that keeps nothing, so its diagnostics produce no output.
#include <cstdint>
#include <string>
#include <utility>

namespace sdkutils {

// The tracking SDK's default status text.
inline constexpr char kSuccessText[] = "Success!";

struct FailureRecord {
  FailureRecord(std::int32_t level, std::string where, std::string inFunction, std::int32_t atLine, std::string text)
      : kind(level),
        location(std::move(where)),
        function(std::move(inFunction)),
        line(atLine),
        message(std::move(text)) {}

  std::int32_t kind;     // the HTTP layer's log level (0 to 3)
  std::string location;  // where in the program the failure happened
  std::string function;
  std::int32_t line;
  std::string message;
};

// The failure-report hook; it does nothing with the record.
inline void ReportFailure(const FailureRecord&) {}

}  // namespace sdkutils
