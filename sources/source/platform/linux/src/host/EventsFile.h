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
//   FRAME main-button            the window's main-button key (Enter) is pressed
//   FRAME touch PHASE ID X Y     a touch in view points; PHASE is began, moved, ended or cancelled
//   wait TEXT                    the events below wait for a logged line that contains TEXT
//
// FRAME counts from 0; a frame's events are delivered before that frame runs, in file order. After
// a wait, FRAME counts from the frame that follows the one that logged TEXT, and the watch for TEXT
// starts once every event above the wait has been delivered: a script taps a screen when the game
// says it is there, however many frames loading took. The file is outside input: a line that does
// not parse refuses the whole file, naming its number.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
  kBack,
  kMainButton
};

struct ScriptedEvent {
  std::int64_t frame = 0;
  std::size_t stage = 0;  // the number of waits above the event's line
  ScriptedEventKind kind = ScriptedEventKind::kBecomeActive;
  ios::Touch touch;  // kTouch only
};

struct EventsFile {
  // Frames counted further than this are refused (a run never gets there).
  static constexpr std::int64_t kMaxFrame = 1'000'000'000;
  // Touch ids and coordinates beyond this are refused.
  static constexpr double kMaxCoordinate = 1'000'000.0;

  // A wait's text is at most this long.
  static constexpr std::size_t kMaxWaitText = 1000;

  bool ok = true;
  std::string error;                  // "line N: ..." when not ok
  std::vector<ScriptedEvent> events;  // by stage, in frame order, file order within a frame
  std::vector<std::string> waits;     // the text that opens stage i + 1

  // Parses the text; on a bad line the result is not ok and holds no events.
  static EventsFile Parse(std::string_view text);
  // Reads and parses a file; a file that cannot be read is not ok either.
  static EventsFile Read(const std::string& path);
};

// Delivers a file's events frame by frame, watching the log for the texts its waits name. Frames
// are asked for in increasing order.
class EventsPlayer {
 public:
  explicit EventsPlayer(const EventsFile& file);
  ~EventsPlayer();
  EventsPlayer(const EventsPlayer&) = delete;
  EventsPlayer& operator=(const EventsPlayer&) = delete;

  // Delivers the events due before `frame` runs, in order.
  template <class Visit>
  void ForFrame(std::int64_t frame, Visit&& visit) {
    currentFrame_.store(frame, std::memory_order_relaxed);
    while (true) {
      if (waiting_ && !TakeSeen()) return;
      while (next_ < file_.events.size() && file_.events[next_].stage == stage_ &&
             base_ + file_.events[next_].frame <= frame)
        visit(file_.events[next_++]);
      const bool stageDone = next_ == file_.events.size() || file_.events[next_].stage != stage_;
      if (!stageDone || stage_ >= file_.waits.size()) return;
      Arm();
    }
  }

  // Called with every logged line, from any thread.
  void Logged(std::string_view line);
  // The text a stage still waits for; empty when none.
  std::string WaitingFor() const;

 private:
  class Watch;

  // Starts watching for the next stage's text.
  void Arm();
  // Whether the awaited text was logged; if so the next stage starts and counts from the frame
  // after the one that logged it.
  bool TakeSeen();

  const EventsFile& file_;
  std::unique_ptr<Watch> watch_;
  std::size_t next_ = 0;
  std::size_t stage_ = 0;
  std::int64_t base_ = 0;
  bool waiting_ = false;
  std::atomic<std::int64_t> currentFrame_{0};
  // Guards the two below, which Logged writes, and the stage and waiting flag as Logged reads them.
  mutable std::mutex mutex_;
  bool seen_ = false;
  std::int64_t seenFrame_ = 0;
};

}  // namespace host
