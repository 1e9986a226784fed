#pragma once
// Splits the bytes of an event stream into lines and events. Lines end with CR LF, LF or CR; an
// empty line ends an event. The state survives between calls, so a line break split across two
// received chunks is still one line break.
//
// What a peer can make it hold is capped: the bytes of the event being read (its kept lines and the
// line being read, line breaks not counted) and the number of queued events. Past either, Push
// refuses with -100005.
#include <cstdint>
#include <deque>
#include <string>

#include "vtwebtools/ServerSideEventParser.h"
#include "vtwebtools/TransferLimits.h"

namespace vtwebtools {

class ServerSideEventStreamParser : public ServerSideEventParser {
 public:
  // One received byte; 0, or the first error of EndLine or EndEvent; -100005 when the byte would
  // make the event being read longer than its limit.
  int Push(char c);
  // Turns the line buffer into a field.
  int EndLine();
  // Turns the collected fields into an event and queues it (an event without data is dropped);
  // -100005, queueing nothing, when the queue holds its limit of events already.
  int EndEvent();
  // Empties the fields, the line buffer and the event queue; the limits stay.
  void Reset();
  void SetLimits(std::uint64_t maxEventBytes, std::uint32_t maxQueuedEvents);

  std::deque<ServerSideEvent>& Events() { return events_; }
  const std::deque<ServerSideEvent>& Events() const { return events_; }

 private:
  static constexpr char kStreamUnit[] = "vtwebtools_serversideeventstreamparser";

  // Appends a byte of a line, within the event's limit.
  int AppendToLine(char c);

  std::string line_;
  std::uint64_t keptBytes_ = 0;  // of the lines kept for the event being read
  std::deque<ServerSideEvent> events_;
  char lastBreak_ = 0;  // 0, CR or LF
  std::uint64_t maxEventBytes_ = TransferLimits().maxEventLineBytes;
  std::uint32_t maxQueuedEvents_ = TransferLimits().maxQueuedEvents;
};

}  // namespace vtwebtools
