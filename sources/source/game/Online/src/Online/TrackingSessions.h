#pragma once
// TrackingSessions: the process-wide registry of the tracking sessions, one per login name ("type:
// user", as the online client's credential text reads). The Game creates it before the online
// coordinator, which keeps the session of its credential; the income tracker reads the session's
// name.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Online/Tasks/Timers.h"
#include "core/KivString.h"

// One login's tracking session record. Only the name is read today; the other members keep the
// record's layout and starting values (unset marks -1, the kind 47, the three back-off timers
// unarmed, started at construction on the online clock).
class TrackingSession {
 public:
  static constexpr std::uint32_t kInitialDelayMs = 10000;
  static constexpr std::uint32_t kMaximumDelayMs = 600000;

  TrackingSession();
  // Disarms the timers, empties the container and releases the texts.
  ~TrackingSession();
  TrackingSession(const TrackingSession&) = delete;
  TrackingSession& operator=(const TrackingSession&) = delete;

  // The login name: the account type name, ":" and the user name.
  kiv::String name;
  std::array<kiv::String, 3> texts;
  std::int32_t state = -1;
  std::uint32_t flags = 0;
  std::int64_t firstTimeMs = -1;
  std::int64_t lastTimeMs = -1;
  std::int32_t index = -1;
  std::uint32_t kind = 47;
  std::uint64_t counters[2] = {0, 0};
  std::uint32_t values[2] = {0, 0};
  std::vector<std::int64_t> entries;
  std::uint64_t totals[2] = {0, 0};
  std::array<BackoffTimer, 3> timers;
};

class TrackingSessions {
 public:
  TrackingSessions();
  ~TrackingSessions();
  TrackingSessions(const TrackingSessions&) = delete;
  TrackingSessions& operator=(const TrackingSessions&) = delete;
  // The registry while it lives; null otherwise.
  static TrackingSessions* Instance();

  // The session of the name, made (named so) when missing; null for the empty name.
  TrackingSession* Get(const std::string& name);
  // Destroys every session.
  void Clear();
  std::size_t Size() const { return sessions_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TrackingSession>> sessions_;
};
