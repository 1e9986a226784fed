#pragma once
// The HTTP layer's log. Every entry becomes an sdkutils::FailureRecord (level, the tag "VTWT", the
// source unit, line, message) handed to the layer's log sink: sdkutils::ReportFailure, which keeps
// nothing, unless a test installed a sink of its own.
//
// Texts that can carry secrets (URLs, request data, header values) go through RedactSecrets
// (Redaction.h) before they reach an entry.
//
// Message texts are kept in the program as bytes combined with a one-byte key and are turned back
// into text only when an entry is built (VTWT_TEXT).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdkutils/Diagnostics.h"

namespace vtwebtools {

enum LogLevel : std::int32_t {
  kLogRequest = 0,  // the prepared URL and port
  kLogAborted = 1,  // transfers aborted by the progress function
  kLogTrace = 2,    // the event-stream parser
  kLogFailure = 3,  // failures
};

inline constexpr char kLogTag[] = "VTWT";

void Log(std::int32_t level, const char* unit, std::int32_t line, std::string message);
// Whether an entry reaches anyone: only an installed sink does, since the failure-report hook keeps
// nothing. A transfer's path builds its per-request entries (redacted URLs and header values) only
// then.
bool LogListened();

// Receives every entry of the layer's log, on whichever thread logs it.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const sdkutils::FailureRecord& record) = 0;
};
// Installs a sink (null: the discarding one again). The sink must stay alive until it is replaced
// and no thread logs through it any more.
void SetLogSink(LogSink* sink);

// A text stored as its key byte followed by its characters combined with the key.
template <std::size_t N>
class StoredText {
 public:
  consteval StoredText(const char (&text)[N], std::uint8_t key) : bytes_{} {
    bytes_[0] = static_cast<char>(key);
    for (std::size_t i = 0; i + 1 < N; ++i) bytes_[i + 1] = static_cast<char>(text[i] ^ key);
  }
  std::string Reveal() const {
    std::string text(N - 1, '\0');
    const auto key = static_cast<unsigned char>(bytes_[0]);
    for (std::size_t i = 0; i + 1 < N; ++i)
      text[i] = static_cast<char>(static_cast<unsigned char>(bytes_[i + 1]) ^ key);
    return text;
  }

 private:
  std::array<char, N> bytes_;  // N - 1 characters and the key
};

}  // namespace vtwebtools

// The text of a string literal kept in its stored form until this expression runs.
#define VTWT_TEXT(literal)                                             \
  ([] {                                                                \
    static constexpr ::vtwebtools::StoredText<sizeof(literal)> stored( \
        literal, static_cast<std::uint8_t>((0xA5 ^ __LINE__) | 0x80)); \
    return stored.Reveal();                                            \
  }())
