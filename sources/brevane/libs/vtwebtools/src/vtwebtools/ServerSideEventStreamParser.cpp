#include "vtwebtools/ServerSideEventStreamParser.h"

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Result.h"

namespace vtwebtools {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

int ServerSideEventStreamParser::Push(char c) {
  const bool is_break = c == kCr || c == kLf;
  if (lastBreak_ == 0) {
    if (is_break) {
      lastBreak_ = c;
    } else {
      line_ += c;
    }
    return kSuccess;
  }
  if (lastBreak_ == kCr) {
    if (c == kCr) return EndEvent();
    const int ended = EndLine();
    if (ended != kSuccess) return ended;
    // CR LF is one line break: the LF is remembered so that a further break ends the event.
    if (c == kLf) {
      lastBreak_ = kLf;
    } else {
      line_ += c;
    }
    return kSuccess;
  }
  // After LF.
  if (is_break) return EndEvent();
  const int ended = EndLine();
  if (ended != kSuccess) return ended;
  line_ += c;
  return kSuccess;
}

int ServerSideEventStreamParser::EndLine() {
  if (!line_.empty()) {
    const int parsed = ParseLine(line_);
    if (parsed != kSuccess) return parsed;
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
  if (HasFields()) {
    ServerSideEvent event;
    if (Parse(event) == kSuccess) {
      events_.push_back(std::move(event));
    } else {
      Log(kLogTrace, kStreamUnit, __LINE__, VTWT_TEXT("event dropped"));
    }
  }
  line_.clear();
  lastBreak_ = 0;
  return kSuccess;
}

void ServerSideEventStreamParser::Reset() {
  ClearFields();
  line_.clear();
  events_.clear();
  lastBreak_ = 0;
}

}  // namespace vtwebtools
