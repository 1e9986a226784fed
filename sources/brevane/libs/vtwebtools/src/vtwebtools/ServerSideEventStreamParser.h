#pragma once
// Splits the bytes of an event stream into lines and events. Lines end with CR LF, LF or CR; an
// empty line ends an event. The state survives between calls, so a line break split across two
// received chunks is still one line break.
#include <deque>
#include <string>

#include "vtwebtools/ServerSideEventParser.h"

namespace vtwebtools {

class ServerSideEventStreamParser : public ServerSideEventParser {
 public:
  // One received byte; 0, or the first error of EndLine or EndEvent.
  int Push(char c);
  // Turns the line buffer into a field.
  int EndLine();
  // Turns the collected fields into an event and queues it (an event without data is dropped).
  int EndEvent();
  // Empties the fields, the line buffer and the event queue.
  void Reset();

  std::deque<ServerSideEvent>& Events() { return events_; }
  const std::deque<ServerSideEvent>& Events() const { return events_; }

 private:
  static constexpr char kStreamUnit[] = "vtwebtools_serversideeventstreamparser";

  std::string line_;
  std::deque<ServerSideEvent> events_;
  char lastBreak_ = 0;  // 0, CR or LF
};

}  // namespace vtwebtools
