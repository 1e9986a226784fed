#include "Legal/Log.h"

#include <atomic>
#include <utility>

namespace Legal::Log {
namespace {

// The installed listener. It is read without a lock on every thread; it only changes while no
// worker runs. A listener left installed at exit is destroyed with the process's statics.
struct ListenerSlot {
  std::atomic<LogListener*> current{nullptr};
  ~ListenerSlot() { delete current.exchange(nullptr); }
};

ListenerSlot& Slot() {
  static ListenerSlot slot;
  return slot;
}

}  // namespace

Record::Record(std::int32_t level, std::string tag, std::string file, std::int32_t line, std::string message)
    : level(level),
      tag(std::move(tag)),
      file(std::move(file)),
      fileBaseName(BaseName(this->file)),
      line(line),
      message(std::move(message)) {}

std::string BaseName(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  if (slash == std::string_view::npos || slash == 0) return std::string(file);
  return std::string(file.substr(slash + 1));
}

std::string Format(const Record& record) {
  return record.message + "(" + record.fileBaseName + ":" + Fmt("{}", record.line) + ")";
}

void SetListener(std::unique_ptr<LogListener> listener) { delete Slot().current.exchange(listener.release()); }

bool HasListener() { return Slot().current.load(std::memory_order_acquire) != nullptr; }

void Write(const char* file, std::int32_t line, const std::string& message) {
  LogListener* listener = Slot().current.load(std::memory_order_acquire);
  if (listener == nullptr) return;
  const Record record(0, "Legal", file, line, message);
  listener->OnLog(Format(record));
}

std::string Mask(std::string_view value, MaskKind kind) {
  switch (kind) {
    case MaskKind::kNationalId:
    case MaskKind::kPhoneNumber: {
      if (value.size() <= 2) return std::string(value.size(), '*');
      std::string masked(value.size() - 2, '*');
      masked.append(value.substr(value.size() - 2));
      return masked;
    }
    case MaskKind::kPin:
    case MaskKind::kShortCode:
      break;
  }
  return value.empty() ? std::string() : std::string("<withheld>");
}

}  // namespace Legal::Log
