#pragma once
// The events file of headless runs: what a window system would deliver, by frame number. One
// event a line; blank lines and lines starting with '#' are skipped:
//
//   FRAME resign                 the application resigns active (focus lost)
//   FRAME background             it enters the background (minimised)
//   FRAME active                 it becomes active again
//   FRAME terminate              it is about to terminate (the run ends after this frame's events)
//   FRAME memory-warning         the system is short of memory
//   FRAME back                   the back key is pressed
//   FRAME touch PHASE ID X Y     a touch in view points; PHASE is began, moved, ended or cancelled
//
// FRAME counts from 0; a frame's events are delivered before that frame runs, in file order. The
// file is outside input: a line that does not parse refuses the whole file, naming its number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ios/GameBridge.h"

namespace host {

enum class ScriptedEventKind : std::uint8_t {
  kResignActive,
  kEnterBackground,
  kBecomeActive,
  kTerminate,
  kMemoryWarning,
  kTouch,
  kBack
};

struct ScriptedEvent {
  std::int64_t frame = 0;
  ScriptedEventKind kind = ScriptedEventKind::kBecomeActive;
  ios::Touch touch;  // kTouch only
};

struct EventsFile {
  // Frames counted further than this are refused (a run never gets there).
  static constexpr std::int64_t kMaxFrame = 1'000'000'000;
  // Touch ids and coordinates beyond this are refused.
  static constexpr double kMaxCoordinate = 1'000'000.0;

  bool ok = true;
  std::string error;                  // "line N: ..." when not ok
  std::vector<ScriptedEvent> events;  // in frame order, file order within a frame

  // Parses the text; on a bad line the result is not ok and holds no events.
  static EventsFile Parse(std::string_view text);
  // Reads and parses a file; a file that cannot be read is not ok either.
  static EventsFile Read(const std::string& path);

  // The events of one frame, from `next` on (advanced past them).
  template <class Visit>
  void ForFrame(std::int64_t frame, std::size_t& next, Visit&& visit) const {
    while (next < events.size() && events[next].frame < frame) ++next;
    while (next < events.size() && events[next].frame == frame) visit(events[next++]);
  }
};

}  // namespace host
