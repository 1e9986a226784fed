/*
 * Builds log entries for the wrapper and hands each to the registered handlers in the order they
 * were added. WriteEntry formats the message, Write fills in the call site and the time, and
 * WriteLog delivers the entry. One mutex guards the handler list and is held during delivery, so a
 * handler must not write entries or add or remove handlers from inside OnLog.
 */
#include "consentwrapper/Log.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "consentwrapper/Format.h"

namespace consentwrapper {

namespace {

struct HandlerList {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogHandler>> handlers;
  // The thread that is handing an entry over, so that a handler writing an entry is caught.
  std::atomic<std::thread::id> writing;
};

HandlerList& Handlers() {
  static HandlerList list;
  return list;
}

// Null texts in the call site become empty strings, since a std::string must not be built from
// null. The time is in whole seconds.
void Write(const CallSite& site, std::int32_t level, std::string message) {
  LogEntry entry;
  entry.level = level;
  entry.line = site.line;
  entry.time =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  entry.file = site.file ? site.file : "";
  entry.method = GetMethodName(site.signature ? site.signature : "", site.name ? site.name : "");
  entry.tag = kLogTag;
  entry.message = std::move(message);
  WriteLog(entry);
}

}  // namespace

// A handler added twice gets each entry twice, and one removal takes out both; a null one is
// stored but skipped on delivery.
void AddLogHandler(std::shared_ptr<LogHandler> handler) {
  HandlerList& list = Handlers();
  std::lock_guard lock(list.mutex);
  list.handlers.push_back(std::move(handler));
}

void RemoveLogHandler(const std::shared_ptr<LogHandler>& handler) {
  HandlerList& list = Handlers();
  std::lock_guard lock(list.mutex);
  std::erase(list.handlers, handler);
}

void WriteLog(const LogEntry& entry) {
  HandlerList& list = Handlers();
  // Tested before the lock, which the same thread could not take a second time.
  assert(list.writing.load() != std::this_thread::get_id() && "a consent log handler wrote a wrapper entry");
  std::lock_guard lock(list.mutex);
  list.writing.store(std::this_thread::get_id());
  for (const std::shared_ptr<LogHandler>& held : list.handlers) {
    const std::shared_ptr<LogHandler> handler = held;  // counted for the call
    if (handler) handler->OnLog(entry);
  }
  list.writing.store(std::thread::id());
}

// Takes the qualifier from the signature and the last part from the name: "int a::B::Run(int)"
// with "Run" gives "a::B::Run". Cutting at the first "(" keeps "::" in parameter types out of the
// search, and the last space before the separator drops the return type. Without a qualifier the
// name is returned alone.
std::string GetMethodName(const std::string& signature, const std::string& name) {
  const std::string head = signature.substr(0, signature.find('('));
  const std::size_t separator = head.rfind("::");
  if (separator == std::string::npos) return name;
  const std::size_t space = head.rfind(' ', separator);
  const std::size_t start = space == std::string::npos ? 0 : space + 1;
  return head.substr(start, separator - start) + "::" + name;
}

void WriteEntry(const CallSite& site, std::int32_t level, const std::string& message) {
  Write(site, level, Format(message));
}

void WriteEntry(const CallSite& site, std::int32_t level, const std::string& format, const char* argument) {
  Write(site, level, Format(format, argument));
}

}  // namespace consentwrapper
