#pragma once
// EventFlags: the start-up progress flags through which online start-up operations announce their
// end to the user interface. An operation arms its position when it hands its queue over and
// notifies from the queue's completion: one event of type 8 goes out per arming. Positions in use:
// 0 the online initializer, 1 the CRM initializer, 3 the online configuration, 8 the inbox
// retrieval. Main thread only.
#include <array>
#include <cstdint>

class EventFlags {
 public:
  static constexpr std::int32_t kEventType = 8;
  static constexpr std::int32_t kCount = 16;

  EventFlags();
  ~EventFlags();
  EventFlags(const EventFlags&) = delete;
  EventFlags& operator=(const EventFlags&) = delete;
  // The flags while they live; null otherwise.
  static EventFlags* Instance();

  // Positions outside 0 to 15 are ignored.
  void Arm(std::int32_t position);
  // An armed position dispatches (position, success) on the main event dispatcher; the flag is
  // cleared in every case.
  void Notify(std::int32_t position, bool success);
  bool IsArmed(std::int32_t position) const;

 private:
  std::array<bool, kCount> flags_{};
};
