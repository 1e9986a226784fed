/*
 * Log messages travel through a graph of linked nodes: a call site formats its text, roots pass
 * the record on, and sinks turn it into a line and write it. Records are filtered when two nodes
 * are linked, so a broadcast just walks the existing links and a changed level shows only after
 * re-attaching. Each link is stored at both ends, each end under its own mutex. Process-wide sets
 * of roots and sinks let nodes find the peers that were built before them.
 */
#include "core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kiv {
namespace {

struct LogSet {
  std::mutex mutex;
  std::set<LogNode*> nodes;
  void Insert(LogNode* n) {
    std::lock_guard<std::mutex> lock(mutex);
    nodes.insert(n);
  }
  void Erase(LogNode* n) {
    std::lock_guard<std::mutex> lock(mutex);
    nodes.erase(n);
  }
  // Returns a copy so that callers can link nodes, which takes other mutexes, without holding this
  // one.
  std::set<LogNode*> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return nodes;
  }
};

// The logging core's globals live for the whole process and are never torn down: log statements may
// run from static destructors and other threads while the process exits.
struct Globals {
  LogSet all, roots, sinks;
  std::mutex registry;
  std::mutex initMutex;
  int initCalls = 0;
  RootLogger* root = nullptr;
  LogAllocFn alloc = nullptr;
  LogFreeFn free = nullptr;
  std::atomic<bool> timePrefix{false};
  std::atomic<std::size_t> siteCount{0};
  std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
};

// Built on first use, so log statements in static constructors find it ready; the language makes
// that first construction thread-safe.
Globals& G() {
  static Globals* g = new Globals();
  return *g;
}

}  // namespace

// Each name covers the range up to its limit: 50 gives "info", while 81 and above, kLogNoLevel
// included, give "unknown".
const char* LogLevelName(std::int32_t level) {
  if (level < 1) return "none";
  if (level <= 8) return "emergency";
  if (level <= 16) return "alert";
  if (level <= 24) return "critical";
  if (level <= 32) return "error";
  if (level <= 40) return "warning";
  if (level <= 72) return "info";
  if (level <= 80) return "debug";
  return "unknown";
}

// ---------------------------------------------------------------------------------------------
// LogText

void LogText::Release() {
  if (start_ && !borrowed_) Logging::Free(start_);
  start_ = pos_ = end_ = nullptr;
  borrowed_ = false;
}

void LogText::Resize(std::size_t n) {
  Release();
  start_ = static_cast<char*>(Logging::Alloc(n));
  if (!start_) std::abort();
  // The zero fill terminates the first text written, since Append adds no terminator until the
  // block is full.
  std::memset(start_, 0, n);
  pos_ = start_;
  end_ = start_ + n;
}

void LogText::Borrow(const char* text) {
  Release();
  if (!text) return;
  start_ = const_cast<char*>(text);
  // The position lands past the terminator, so Used() counts it: "abc" gives 4.
  pos_ = end_ = start_ + std::strlen(text) + 1;
  borrowed_ = true;
}

void LogText::Append(const char* text) {
  if (!start_ || borrowed_ || !text) return;
  while (*text && pos_ < end_) *pos_++ = *text++;
  // A full buffer gives up its last byte to the terminator: "abcdef" into 4 bytes leaves "abc",
  // and later text is dropped.
  if (pos_ == end_) end_[-1] = 0;
}

void LogText::AppendChar(char c) {
  if (!start_ || borrowed_) return;
  if (pos_ < end_) *pos_++ = c;
  if (pos_ == end_) end_[-1] = 0;
}

// Rewinds first, so the number replaces the text held so far instead of following it.
void LogText::AppendInt(std::int32_t value) {
  Rewind();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  Append(digits);
  if (pos_ < end_) *pos_ = 0;
}

void LogText::Reverse() {
  if (!start_ || borrowed_) return;
  for (char *a = start_, *b = pos_ - 1; a < b; ++a, --b) std::swap(*a, *b);
}

int LogText::Find(const LogText& other) const {
  if (IsEmpty() || other.IsEmpty()) return -1;
  const char* hit = std::strstr(CStr(), other.CStr());
  return hit ? static_cast<int>(hit - CStr()) : -1;
}

void LogText::FormatV(const char* format, va_list args) {
  Release();
  if (!format || !*format) {
    Resize(1);
    return;
  }
  // Twice the format length is a first guess. vsnprintf reports the length it needed, so "%s" with
  // a 10-character text tries 4 bytes, then 11.
  std::size_t size = 2 * std::strlen(format);
  for (;;) {
    char* buffer = static_cast<char*>(Logging::Alloc(size));
    if (!buffer) std::abort();
    va_list copy;
    // vsnprintf consumes its va_list, so each attempt needs a fresh copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < size) {
      start_ = buffer;
      pos_ = buffer + n;
      end_ = buffer + size;
      borrowed_ = false;
      return;
    }
    Logging::Free(buffer);
    size = n > 0 ? static_cast<std::size_t>(n) + 1 : 2 * size;
  }
}

// ---------------------------------------------------------------------------------------------
// LogRecord

void LogRecord::Init(std::int32_t lvl, const char* p, std::int32_t ln, const char* t, const char* ch, const char* msg,
                     double tm) {
  flags = 0;
  path.Borrow(p);
  tag.Borrow(t);
  channel.Borrow(ch);
  message.Borrow(msg);
  if (p) flags |= kPath;
  if (t) flags |= kTag;
  if (ch) flags |= kChannel;
  if (msg) flags |= kMessage;
  level = lvl;
  line = ln;
  time = tm;
  if (lvl != kLogNoLevel) flags |= kLevel;
  if (ln != 0) flags |= kLine;
  if (tm != 0) flags |= kTime;
}

// Larger numbers are less severe: a filter at 40 passes 32 and refuses 48. Texts match when the
// candidate's contains the filter's; a flagged but empty filter text refuses everything, because
// Find answers -1.
bool LogRecord::Matches(const LogRecord& c) const {
  if ((flags & kLevel) && level < c.level) return false;
  if ((flags & kTag) && c.tag.Find(tag) < 0) return false;
  if ((flags & kChannel) && c.channel.Find(channel) < 0) return false;
  if ((flags & kPath) && c.path.Find(path) < 0) return false;
  if ((flags & kLine) && c.line != line) return false;
  if ((flags & kMessage) && c.message.Find(message) < 0) return false;
  if (flags & kTime) return c.time >= time;
  return true;
}

// ---------------------------------------------------------------------------------------------
// LogNode

LogNode::LogNode() { G().all.Insert(this); }

LogNode::~LogNode() {
  DetachAll();
  DetachSources();
  G().all.Erase(this);
}

bool LogNode::Accepts(LogNode* source) {
  return TakesSources() && source->IsEnabled() && record_.Matches(source->Record());
}

// The two mutexes are taken one after the other, never together, so threads linking the same pair
// from opposite ends cannot deadlock. If the link already exists, the first insert reports it and
// the rest is skipped.
void LogNode::Attach(LogNode* target) {
  if (!target || !target->Accepts(this)) return;
  bool inserted;
  {
    std::lock_guard<std::mutex> lock(targetsMutex_);
    inserted = targets_.insert(target).second;
  }
  if (inserted) {
    std::lock_guard<std::mutex> lock(target->sourcesMutex_);
    target->sources_.insert(this);
  }
}

void LogNode::AttachAll(const std::set<LogNode*>& targets) {
  for (LogNode* t : targets) Attach(t);
}

void LogNode::Detach(LogNode* target) {
  {
    std::lock_guard<std::mutex> lock(targetsMutex_);
    targets_.erase(target);
  }
  std::lock_guard<std::mutex> lock(target->sourcesMutex_);
  target->sources_.erase(this);
}

void LogNode::DetachAll() {
  std::set<LogNode*> targets;
  {
    std::lock_guard<std::mutex> lock(targetsMutex_);
    // Swapping the set out lets this node's mutex go before a peer's is taken.
    targets.swap(targets_);
  }
  for (LogNode* t : targets) {
    std::lock_guard<std::mutex> lock(t->sourcesMutex_);
    t->sources_.erase(this);
  }
}

void LogNode::AttachSource(LogNode* source) {
  if (!source || !Accepts(source)) return;
  bool inserted;
  {
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    inserted = sources_.insert(source).second;
  }
  if (inserted) {
    std::lock_guard<std::mutex> lock(source->targetsMutex_);
    source->targets_.insert(this);
  }
}

void LogNode::DetachSource(LogNode* source) {
  {
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    sources_.erase(source);
  }
  std::lock_guard<std::mutex> lock(source->targetsMutex_);
  source->targets_.erase(this);
}

void LogNode::DetachSources() {
  std::set<LogNode*> sources;
  {
    std::lock_guard<std::mutex> lock(sourcesMutex_);
    sources.swap(sources_);
  }
  for (LogNode* s : sources) {
    std::lock_guard<std::mutex> lock(s->targetsMutex_);
    s->targets_.erase(this);
  }
}

int LogNode::Broadcast(const LogRecord& record) {
  int sum = 0;
  // The lock is held through each Receive, nested from site to root to sink, so a detaching thread
  // waits for running deliveries. Code reached from Receive, such as a sink's Write, must not log
  // through or relink the same node, as the mutex is not recursive.
  std::lock_guard<std::mutex> lock(targetsMutex_);
  for (LogNode* t : targets_)
    if (t->IsEnabled()) sum += t->Receive(record);
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Nodes

LogSite::LogSite(std::int32_t level, const char* path, std::int32_t line, const char* tag, const char* channel,
                 int* onceFlag)
    : onceFlag_(onceFlag) {
  record_.Init(level, path, line, tag, channel, "", 0);
  if (onceFlag_) *onceFlag_ = 1;
  G().siteCount.fetch_add(1);
  AttachAll(G().roots.Snapshot());
}

LogSite::~LogSite() {
  // Clearing the flag makes the next run of the statement build a new site.
  if (onceFlag_) *onceFlag_ = 0;
  G().siteCount.fetch_sub(1);
}

void LogSite::FormatMessage(const char* format, va_list args) {
  record_.message.FormatV(format, args);
  record_.flags |= LogRecord::kMessage;
}

int LogSite::Emit() {
  if (record_.flags & LogRecord::kTime)
    record_.time = std::chrono::duration<double>(std::chrono::steady_clock::now() - G().clockStart).count();
  return Broadcast(record_);
}

// Attach only adds links, so a root that would now refuse this site has to be detached before its
// filter is asked again.
void LogSite::AttachSinks() {
  std::set<LogNode*> roots = G().roots.Snapshot();
  for (LogNode* r : roots) Detach(r);
  AttachAll(roots);
}

// The level becomes the root's filter. Sinks are linked before the root joins the set, so a site
// that finds it there can already reach them; existing sites do not pick it up until they are
// attached again.
RootLogger::RootLogger(std::int32_t level) {
  record_.Init(level, nullptr, 0, nullptr, nullptr, nullptr, 0);
  if (!G().root) G().root = this;
  AttachAll(G().sinks.Snapshot());
  G().roots.Insert(this);
}

RootLogger::~RootLogger() {
  G().roots.Erase(this);
  if (G().root == this) G().root = nullptr;
}

LogFormatter::LogFormatter() { line_.Resize(16384); }

// The returned line stays valid until the next call. Rewind leaves older bytes in place, so
// without terminate only the first LineLength() bytes belong to this record.
const char* LogFormatter::Format(const LogRecord& r, const LogSink& sink) {
  line_.Rewind();
  if (r.flags & LogRecord::kPath) {
    line_.Append(r.path.CStr());
    line_.AppendChar(':');
  }
  if (r.flags & LogRecord::kLine) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", r.line);
    line_.Append(digits);
    line_.Append(": ");
  }
  if (timePrefix || G().timePrefix.load()) {
    char stamp[81];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (std::strftime(stamp, sizeof stamp, "%c", &local) > 0) {
      line_.Append(stamp);
      line_.Append(": ");
    }
  }
  if (r.flags & LogRecord::kLevel) {
    line_.Append(LogLevelName(r.level));
    line_.Append(": ");
  }
  if (r.flags & LogRecord::kTag) {
    line_.Append("{");
    line_.Append(r.tag.CStr());
    line_.Append("} ");
  }
  if (r.flags & LogRecord::kChannel) {
    line_.Append("[");
    line_.Append(r.channel.CStr());
    line_.Append("] ");
  }
  if (r.flags & LogRecord::kMessage) {
    line_.Append(r.message.CStr());
    line_.AppendChar('\n');
  }
  if (sink.terminate) line_.AppendChar(0);
  return line_.CStr();
}

LogSink::LogSink() : formatter_(new LogFormatter()) {
  // With no flags set, this filter accepts any enabled source.
  record_.Init(kLogNoLevel, nullptr, 0, nullptr, nullptr, nullptr, 0);
}

LogSink::~LogSink() {
  Disconnect();
  delete formatter_;
}

// Deliveries can start before this returns, so the derived object must already be able to run
// Write.
void LogSink::Connect() {
  G().sinks.Insert(this);
  for (LogNode* r : G().roots.Snapshot()) AttachSource(r);
}

// Derived destructors call this while their Write still exists; the repeat call from ~LogSink then
// finds nothing to remove.
void LogSink::Disconnect() {
  G().sinks.Erase(this);
  DetachSources();
}

int LogSink::Deliver(const LogRecord& record) {
  // Several roots can deliver at once, and the formatter's line buffer must stay untouched until
  // Write returns.
  std::lock_guard<std::mutex> lock(mutex_);
  const char* line = formatter_->Format(record, *this);
  return Write(line, formatter_->LineLength());
}

ConsoleLogSink::ConsoleLogSink() {
  terminate = true;
  Connect();
}

ConsoleLogSink::~ConsoleLogSink() { Disconnect(); }

int ConsoleLogSink::Write(const char* line, std::size_t length) {
  // Leaves out the terminating zero that length counts: "hi\n" arrives as 4 bytes and 3 are
  // written.
  std::fwrite(line, 1, strnlen(line, length), stderr);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Logging

namespace Logging {

int Init(LogAllocFn alloc, LogFreeFn freeFn) {
  Globals& g = G();
  std::lock_guard<std::mutex> lock(g.initMutex);
  if (g.initCalls++ == 0) {
    if (alloc && freeFn) {
      g.alloc = alloc;
      g.free = freeFn;
    }
    // The root may already exist if a statement ran earlier; otherwise the constructor stores the
    // new one in g.root itself.
    if (!g.root) new RootLogger(kLogDebug);
  }
  return 0;
}

RootLogger* Root() { return G().root; }

void* Alloc(std::size_t n) { return G().alloc ? G().alloc(n) : std::malloc(n); }
void Free(void* p) {
  if (!p) return;
  if (G().free)
    G().free(p);
  else
    std::free(p);
}

std::size_t SiteCount() { return G().siteCount.load(); }

void SetTimePrefix(bool on) { G().timePrefix.store(on); }

// Level, path and line are read only when the site is built, so a level that varies between runs
// keeps its first value.
void Statement(LogSite** site, int* onceFlag, std::int32_t level, const char* path, std::int32_t line,
               const char* format, ...) {
  Globals& g = G();
  {
    std::lock_guard<std::mutex> lock(g.registry);
    if (!*onceFlag) {
      // Lock order is registry, then initMutex. Init may build the root while this thread waits,
      // hence the second check.
      if (!g.root) {
        // Statements before the engine start still reach sinks that exist later.
        std::lock_guard<std::mutex> initLock(g.initMutex);
        if (!g.root) new RootLogger(kLogDebug);
      }
      *site = new LogSite(level, path, line, nullptr, nullptr, onceFlag);
    }
  }
  LogSite* s = *site;
  // Threads running the same statement share one message buffer, so formatting and emitting are
  // one locked step.
  std::lock_guard<std::mutex> lock(s->Mutex());
  va_list args;
  va_start(args, format);
  s->FormatMessage(format, args);
  va_end(args);
  s->Emit();
}

}  // namespace Logging
}  // namespace kiv
