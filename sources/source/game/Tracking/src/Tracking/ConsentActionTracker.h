#pragma once
// ConsentActionTracker: event 399023 ("Consent Interaction"), one per choice or screen of the
// consent notice and preferences. The consent service reports them on a thread of its own, so each
// report is handed to the main thread (kiv::MainThreadQueue; at once when fired there), where the
// game tracking manager runs; a report still queued when the tracker goes is dropped.
#include <cstdint>
#include <memory>

#include "Profile/EventTracker.h"

class TrackingMgr;

class ConsentActionTracker final : public EventTracker, public std::enable_shared_from_this<ConsentActionTracker> {
 public:
  static constexpr std::int32_t kEventId = 399023;
  static constexpr std::int32_t kChanged = 403297;
  static constexpr std::int32_t kPrefsAgreeAll = 399027;
  static constexpr std::int32_t kPrefsSave = 399029;
  static constexpr std::int32_t kPrefsDisagreeAll = 399028;
  static constexpr std::int32_t kNoticeAgree = 399024;
  static constexpr std::int32_t kNoticeDisagree = 399025;
  static constexpr std::int32_t kNoticeMoreInfo = 399026;

  // Made as a shared object: the queued reports hold it weakly.
  static std::shared_ptr<ConsentActionTracker> Make(TrackingMgr& hub);

  // Sends {"interaction_type": value} on the main thread.
  void OnInteraction(std::int32_t interaction);

 private:
  ConsentActionTracker() = default;
  void Connect(TrackingMgr& hub);
};
