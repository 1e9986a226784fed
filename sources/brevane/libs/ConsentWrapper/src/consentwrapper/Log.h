#pragma once
// The wrapper's own log entries, apart from the engine's log: each carries a level, the source
// position, the time, the qualified method name, the tag "ConsentWrapper" and a message, and is
// handed to every handler of one process-wide list. The wrapper registers no handler itself; with
// none registered an entry is built and dropped.
//
//   WriteEntry(CONSENTWRAPPER_HERE, kEntryFailure, "Consent Wrapper not initialized!");
//
// Handlers are called one at a time with the list's mutex held; a handler must not write a wrapper
// entry itself (debug builds assert it).
#include <cstdint>
#include <memory>
#include <string>

namespace consentwrapper {

inline constexpr const char* kLogTag = "ConsentWrapper";
// The levels the wrapper writes: the information entry of Initialize, and every failure.
inline constexpr std::int32_t kEntryInfo = 0;
inline constexpr std::int32_t kEntryFailure = 3;

struct LogEntry {
  std::int32_t level = 0;
  std::int32_t line = 0;
  std::int64_t time = 0;  // seconds since 1970-01-01 UTC
  std::string file;
  std::string method;  // namespace and class, "::", method
  std::string tag;
  std::string message;
};

class LogHandler {
 public:
  virtual ~LogHandler() = default;
  // The entry lives only for the call; a handler that keeps it copies it.
  virtual void OnLog(const LogEntry& entry) = 0;
};

// The handler list. A handler is held until removed (or until the process ends).
void AddLogHandler(std::shared_ptr<LogHandler> handler);
void RemoveLogHandler(const std::shared_ptr<LogHandler>& handler);

// Hands the entry to every handler in the order they were added.
void WriteLog(const LogEntry& entry);

// The qualified method name from a full signature as g++'s __PRETTY_FUNCTION__ writes it
// ("virtual consentwrapper::BoolResult consentwrapper::LinuxConsentBinding::GetConsentStatus(const
// std::string&)") and the bare name ("GetConsentStatus"): the return type and the words before it
// and the parameter list are dropped, the namespace stays part of the class part.
std::string GetMethodName(const std::string& signature, const std::string& name);

// Where an entry is written: the statement's line, file and function.
struct CallSite {
  std::int32_t line;
  const char* file;
  const char* signature;
  const char* name;
};

#define CONSENTWRAPPER_HERE \
  ::consentwrapper::CallSite { __LINE__, __FILE__, __PRETTY_FUNCTION__, __func__ }

// Builds an entry at the call site (the message put through Format, with the argument when given)
// and writes it.
void WriteEntry(const CallSite& site, std::int32_t level, const std::string& message);
void WriteEntry(const CallSite& site, std::int32_t level, const std::string& format, const char* argument);

}  // namespace consentwrapper
