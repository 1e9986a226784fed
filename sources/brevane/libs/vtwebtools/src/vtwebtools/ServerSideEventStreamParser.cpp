#include "vtwebtools/ServerSideEventStreamParser.h"

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Result.h"

namespace vtwebtools {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

int ServerSideEventStreamParser::AppendToLine(char c) {
  if (keptBytes_ + line_.size() >= maxEventBytes_) {
    Log(kLogFailure, kStreamUnit, __LINE__,
        FormatArgs_Ptr(VTWT_TEXT("event would pass its limit of {} bytes"), maxEventBytes_));
    return kErrorOutOfMemory;
  }
  line_ += c;
  return kSuccess;
}

int ServerSideEventStreamParser::Push(char c) {
  const bool isBreak = c == kCr || c == kLf;
  if (lastBreak_ == 0) {
    if (!isBreak) return AppendToLine(c);
    lastBreak_ = c;
    return kSuccess;
  }
  if (lastBreak_ == kCr) {
    if (c == kCr) return EndEvent();
    const int ended = EndLine();
    if (ended != kSuccess) return ended;
    // CR LF is one line break: the LF is remembered so that a further break ends the event.
    if (c != kLf) return AppendToLine(c);
    lastBreak_ = kLf;
    return kSuccess;
  }
  // After LF.
  if (isBreak) return EndEvent();
  const int ended = EndLine();
  if (ended != kSuccess) return ended;
  return AppendToLine(c);
}

int ServerSideEventStreamParser::EndLine() {
  if (!line_.empty()) {
    const std::size_t fields = FieldCount();
    const int parsed = ParseLine(line_);
    if (parsed != kSuccess) return parsed;
    // Comments are not kept, so they do not count towards the event's size.
    if (FieldCount() != fields) keptBytes_ += line_.size();
  } else {
    Log(kLogTrace, kStreamUnit, __LINE__, VTWT_TEXT("empty line"));
  }
  line_.clear();
  lastBreak_ = 0;
  return kSuccess;
}

int ServerSideEventStreamParser::EndEvent() {
  if (!line_.empty()) {
    const int ended = EndLine();
    if (ended != kSuccess) return ended;
  }
  int result = kSuccess;
  if (HasFields()) {
    ServerSideEvent event;
    if (Parse(event) != kSuccess) {
      Log(kLogTrace, kStreamUnit, __LINE__, VTWT_TEXT("event dropped"));
    } else if (events_.size() >= maxQueuedEvents_) {
      // Events wait for the caller; one that does not take them must not let them pile up.
      Log(kLogFailure, kStreamUnit, __LINE__,
          FormatArgs_Unsigned(VTWT_TEXT("event queue full at {} events"), maxQueuedEvents_));
      result = kErrorOutOfMemory;
    } else {
      events_.push_back(std::move(event));
    }
  }
  line_.clear();
  keptBytes_ = 0;
  lastBreak_ = 0;
  return result;
}

void ServerSideEventStreamParser::Reset() {
  ClearFields();
  line_.clear();
  keptBytes_ = 0;
  events_.clear();
  lastBreak_ = 0;
}

void ServerSideEventStreamParser::SetLimits(std::uint64_t maxEventBytes, std::uint32_t maxQueuedEvents) {
  maxEventBytes_ = maxEventBytes;
  maxQueuedEvents_ = maxQueuedEvents;
}

}  // namespace vtwebtools
