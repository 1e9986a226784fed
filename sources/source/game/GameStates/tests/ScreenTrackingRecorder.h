#pragma once
// What the screens tell the tracking hub of themselves, in order: "enter 5", "activate 5",
// "leave 5". Tests make a live AppTrackingManager (its hub is what the screens fire) and read the
// lines they expect.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Profile/AppTrackingManager.h"
#include "Profile/TrackingMgr.h"
#include "core/Signal.h"

class ScreenTrackingRecorder {
 public:
  explicit ScreenTrackingRecorder(TrackingMgr& hub)
      : enter_(hub.sigScreenEnter.Connect([this](std::int32_t id) { Hear("enter", id); })),
        activate_(hub.sigScreenActivate.Connect([this](std::int32_t id) { Hear("activate", id); })),
        leave_(hub.sigScreenLeave.Connect([this](std::int32_t id) { Hear("leave", id); })) {}
  ScreenTrackingRecorder(const ScreenTrackingRecorder&) = delete;
  ScreenTrackingRecorder& operator=(const ScreenTrackingRecorder&) = delete;

  // The lines heard so far, which are forgotten.
  std::vector<std::string> Take() { return std::exchange(heard_, {}); }

 private:
  void Hear(const char* what, std::int32_t id) { heard_.push_back(std::string(what) + " " + std::to_string(id)); }

  std::vector<std::string> heard_;
  kiv::ScopedConnection enter_, activate_, leave_;
};
