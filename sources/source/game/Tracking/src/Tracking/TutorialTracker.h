#pragma once
// TutorialTracker: event 51833 ("Tutorial Interaction") for the five chapters the tracking back end
// knows: a chapter's start, completion, skip or other end. While a chapter runs, its end as "not
// finished" is parked under the storage key "tutorial_interaction", so a chapter cut short by the
// end of the process is reported once at the next start. Other chapters send and park nothing.
#include <cstdint>

#include "Profile/EventTracker.h"
#include "core/KivString.h"

class TrackingMgr;

class TutorialTracker final : public EventTracker {
 public:
  static constexpr std::int32_t kEventId = 51833;
  static constexpr char kStorageKey[] = "tutorial_interaction";
  static constexpr std::int32_t kActionStart = 52244;
  static constexpr std::int32_t kActionComplete = 52245;
  static constexpr std::int32_t kActionEnd = 52246;
  static constexpr std::int32_t kActionSkip = 280455;

  explicit TutorialTracker(TrackingMgr& hub);

  void OnTutorialStart(const kiv::String& chapter);
  void OnTutorialComplete(const kiv::String& chapter);
  void OnTutorialEnd(const kiv::String& chapter, bool skipped);
  // A parked end is sent and dropped.
  void OnManagersReady();

  // The tracking id of a chapter's progress (names compared ignoring case); 0 for any other chapter.
  static std::int32_t ProgressOf(const kiv::String& chapter);

 private:
  void Send(std::int32_t action, std::int32_t progress);
};
