#pragma once
// Logging core: one call-site logger per log statement, root loggers that filter by level when a
// call-site logger connects, and sinks that format each record into one line.
//
//   KIV_LOG(kLogError, "[Stream] cannot open '%s'", name);
//
// A line reads "<path>:<line>: <level name>: {tag} [channel] <message>\n".
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <set>

namespace kiv {

enum LogLevel : std::int32_t {
  kLogEmergency = 8,
  kLogAlert = 16,
  kLogCritical = 24,
  kLogError = 32,
  kLogWarning = 40,
  kLogInfo = 48,
  kLogInfo56 = 56,
  kLogInfo72 = 72,
  kLogDebug = 80,
  kLogNoLevel = 88,
};

const char* LogLevelName(std::int32_t level);

using LogAllocFn = void* (*)(std::size_t);
using LogFreeFn = void (*)(void*);

// Bounded text buffer that either borrows its bytes or owns a block from the logging allocator.
class LogText {
 public:
  LogText() = default;
  LogText(const LogText&) = delete;
  LogText& operator=(const LogText&) = delete;
  ~LogText() { Release(); }

  void Release();
  void Rewind() { pos_ = start_; }
  void Resize(std::size_t n);
  void Borrow(const char* text);
  void Append(const char* text);
  void AppendChar(char c);
  void AppendInt(std::int32_t value);
  void Reverse();
  int Find(const LogText& other) const;
  void FormatV(const char* format, va_list args);

  const char* CStr() const { return start_ ? start_ : ""; }
  bool IsEmpty() const { return !start_ || !*start_; }
  std::size_t Used() const { return static_cast<std::size_t>(pos_ - start_); }

 private:
  char* start_ = nullptr;
  char* pos_ = nullptr;
  char* end_ = nullptr;
  bool borrowed_ = false;
};

struct LogRecord {
  enum Flags : std::uint32_t {
    kLevel = 1,
    kLine = 2,
    kPath = 4,
    kTag = 8,
    kChannel = 16,
    kMessage = 32,
    kTime = 64,
  };
  LogText path, tag, channel, message;
  std::int32_t level = 0;
  std::int32_t line = 0;
  double time = 0;
  std::uint32_t flags = 0;

  void Init(std::int32_t level, const char* path, std::int32_t line, const char* tag, const char* channel,
            const char* message, double time);
  // Whether this record, used as a filter, lets `candidate` through.
  bool Matches(const LogRecord& candidate) const;
};

class LogSink;

class LogNode {
 public:
  LogNode();
  LogNode(const LogNode&) = delete;
  LogNode& operator=(const LogNode&) = delete;
  virtual ~LogNode();

  virtual bool IsSource() const = 0;
  virtual bool TakesSources() const = 0;
  virtual bool Accepts(LogNode* source);
  virtual bool IsEnabled() const { return true; }
  virtual void Attach(LogNode* target);
  virtual void AttachAll(const std::set<LogNode*>& targets);
  virtual void Detach(LogNode* target);
  virtual void DetachAll();
  virtual void AttachSource(LogNode* source);
  virtual void DetachSource(LogNode* source);
  virtual void DetachSources();
  virtual int Broadcast(const LogRecord& record);
  virtual int Receive(const LogRecord& record) = 0;

  LogRecord& Record() { return record_; }

 protected:
  LogRecord record_;
  std::mutex targetsMutex_;
  std::set<LogNode*> targets_;
  std::mutex sourcesMutex_;
  std::set<LogNode*> sources_;
};

// The logger of one log statement.
class LogSite final : public LogNode {
 public:
  LogSite(std::int32_t level, const char* path, std::int32_t line, const char* tag, const char* channel, int* onceFlag);
  ~LogSite() override;
  bool IsSource() const override { return true; }
  bool TakesSources() const override { return false; }
  bool Accepts(LogNode*) override { return false; }
  void AttachSource(LogNode*) override {}
  int Receive(const LogRecord& record) override { return Broadcast(record); }

  void FormatMessage(const char* format, va_list args);
  int Emit();
  // Detaches from and re-attaches to every root (after roots or their levels change).
  void AttachSinks();
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  int* onceFlag_;
};

class RootLogger final : public LogNode {
 public:
  explicit RootLogger(std::int32_t level = kLogDebug);
  ~RootLogger() override;
  bool IsSource() const override { return true; }
  bool TakesSources() const override { return true; }
  int Receive(const LogRecord& record) override { return Broadcast(record); }
};

class LogFormatter {
 public:
  LogFormatter();
  virtual ~LogFormatter() = default;
  // Builds the line of a record in the line text and returns it.
  virtual const char* Format(const LogRecord& record, const LogSink& sink);
  bool timePrefix = false;
  std::size_t LineLength() const { return line_.Used(); }

 private:
  LogText line_;
};

class LogSink : public LogNode {
 public:
  LogSink();
  ~LogSink() override;
  bool IsSource() const override { return false; }
  bool TakesSources() const override { return true; }
  void Attach(LogNode*) override {}
  int Receive(const LogRecord& record) override { return Deliver(record); }
  int Deliver(const LogRecord& record);
  virtual int Write(const char* line, std::size_t length) = 0;

  bool terminate = false;  // end each line with a zero byte

 protected:
  // Joins the sink set and connects to every root; derived constructors call it when ready.
  void Connect();
  void Disconnect();

 private:
  std::mutex mutex_;
  LogFormatter* formatter_;
};

// Writes each line to the platform console (standard error).
class ConsoleLogSink final : public LogSink {
 public:
  ConsoleLogSink();
  ~ConsoleLogSink() override;
  int Write(const char* line, std::size_t length) override;
};

namespace Logging {
// Installs the allocator pair (first call only; later calls only count) and creates the root logger.
int Init(LogAllocFn alloc = nullptr, LogFreeFn free = nullptr);
RootLogger* Root();
// The local-time prefix of every line (off after the engine start).
void SetTimePrefix(bool on);
void* Alloc(std::size_t n);
void Free(void* p);
// Number of call-site loggers that exist (each log statement makes one, once).
std::size_t SiteCount();
// The body of every log statement.
void Statement(LogSite** site, int* onceFlag, std::int32_t level, const char* path, std::int32_t line,
               const char* format, ...) __attribute__((format(printf, 6, 7)));
}  // namespace Logging

}  // namespace kiv

#define KIV_LOG(level, ...)                                                                          \
  do {                                                                                               \
    static ::kiv::LogSite* kivLogSite_ = nullptr;                                                    \
    static int kivLogOnce_ = 0;                                                                      \
    ::kiv::Logging::Statement(&kivLogSite_, &kivLogOnce_, (level), __FILE__, __LINE__, __VA_ARGS__); \
  } while (0)
