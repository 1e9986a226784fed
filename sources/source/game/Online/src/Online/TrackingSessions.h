#pragma once
// TrackingSessions: the process-wide registry of the tracking sessions, one per login name ("type:
// user", as the online client's credential text reads). The Game creates it before the online
// coordinator, which keeps the session of its credential; the income tracker reads the session's
// name. For now a session is its name.
#include <map>
#include <memory>
#include <string>

#include "core/KivString.h"

class TrackingSession {
 public:
  kiv::String name;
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
