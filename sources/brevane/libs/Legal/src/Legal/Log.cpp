#include "Legal/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/Json.h"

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

namespace {

// What a member's name says its value holds.
enum class Personal { kNone, kNationalId, kPhoneNumber, kWithheld };

Personal Classify(std::string_view key) {
  std::string lower;
  for (const char c : key) {
    if (c != '_' && c != '-') lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const char* name : {"nationalid", "idcard", "idnumber", "idno"}) {
    if (lower == name) return Personal::kNationalId;
  }
  for (const char* name : {"mobile", "phone", "parentmobile", "parentphone", "telephone", "tel"}) {
    if (lower == name) return Personal::kPhoneNumber;
  }
  for (const char* name : {"pincode", "pin", "shortcode", "code", "name", "parentname", "realname", "fullname"}) {
    if (lower == name) return Personal::kWithheld;
  }
  return Personal::kNone;
}

std::string MaskDigitRuns(std::string_view text) {
  std::string out(text);
  std::size_t i = 0;
  while (i < out.size()) {
    if (!std::isdigit(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
    if (end - i >= 4) out.replace(i, end - i, end - i, '*');
    i = end;
  }
  return out;
}

std::string MaskValue(std::string_view value, Personal kind) {
  switch (kind) {
    case Personal::kNationalId:
      return Mask(value, MaskKind::kNationalId);
    case Personal::kPhoneNumber:
      return Mask(value, MaskKind::kPhoneNumber);
    case Personal::kWithheld:
      return Mask(value, MaskKind::kPin);
    case Personal::kNone:
      break;
  }
  return MaskDigitRuns(value);
}

// Re-writes the parsed events with the personal values masked. It keeps a stack of the open
// containers (on the heap), so any depth the iterative reader accepts is fine.
class MaskingHandler {
 public:
  explicit MaskingHandler(rapidjson::Writer<rapidjson::StringBuffer>& writer) : writer_(writer) {}

  bool Null() {
    Take();
    return writer_.Null();
  }
  bool Bool(bool value) {
    Take();
    return writer_.Bool(value);
  }
  bool Int(int value) { return Number(value); }
  bool Uint(unsigned value) { return Number(value); }
  bool Int64(std::int64_t value) { return Number(value); }
  bool Uint64(std::uint64_t value) { return Number(value); }
  bool Double(double value) { return Number(value); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string masked = MaskValue(std::string_view(text, length), Take());
    return writer_.String(masked.data(), static_cast<rapidjson::SizeType>(masked.size()));
  }
  bool StartObject() {
    open_.push_back(Open{Take(), true});
    return writer_.StartObject();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    pending_ = Classify(std::string_view(text, length));
    return writer_.Key(text, length);
  }
  bool EndObject(rapidjson::SizeType memberCount) {
    static_cast<void>(memberCount);
    open_.pop_back();
    return writer_.EndObject();
  }
  bool StartArray() {
    open_.push_back(Open{Take(), false});
    return writer_.StartArray();
  }
  bool EndArray(rapidjson::SizeType elementCount) {
    static_cast<void>(elementCount);
    open_.pop_back();
    return writer_.EndArray();
  }

 private:
  template <typename T>
  bool Number(T value) {
    const Personal kind = Take();
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> number(text);
    if constexpr (std::is_same_v<T, double>) {
      number.Double(value);
    } else if constexpr (std::is_signed_v<T>) {
      number.Int64(value);
    } else {
      number.Uint64(value);
    }
    if (kind == Personal::kNone) return writer_.RawValue(text.GetString(), text.GetSize(), rapidjson::kNumberType);
    const std::string masked = MaskValue(std::string_view(text.GetString(), text.GetSize()), kind);
    return writer_.String(masked.data(), static_cast<rapidjson::SizeType>(masked.size()));
  }

  struct Open {
    Personal kind;
    bool object;
  };

  // The kind of the value that starts now: a member's from its name (a personal member's
  // containers pass it on to everything inside), an element's from its array.
  Personal Take() {
    Personal kind = pending_;
    if (!open_.empty() && (!open_.back().object || open_.back().kind != Personal::kNone)) kind = open_.back().kind;
    pending_ = Personal::kNone;
    return kind;
  }

  rapidjson::Writer<rapidjson::StringBuffer>& writer_;
  std::vector<Open> open_;
  Personal pending_ = Personal::kNone;
};

}  // namespace

std::string MaskAnswer(std::string_view body) {
  // The document is walked recursively: an answer nested deeper than any the server sends is shown
  // as plain text.
  constexpr std::size_t kMaxDepth = 64;
  // Full precision, so that a number reads back as the one written.
  if (kiv::json::NestsDeeperThan(body, kMaxDepth)) return MaskDigitRuns(body);
  rapidjson::Document document;
  kiv::json::ParseFullPrecision<rapidjson::kParseIterativeFlag>(document, body);
  if (document.HasParseError()) return MaskDigitRuns(body);
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  MaskingHandler handler(writer);
  if (!document.Accept(handler) || !writer.IsComplete()) return MaskDigitRuns(body);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Legal::Log
