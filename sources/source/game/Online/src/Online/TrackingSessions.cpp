/*
 * Owns the tracking sessions by login name and creates each on first request. The pointer Get
 * returns belongs to the registry and dangles after Clear or the registry's destruction.
 */
#include "Online/TrackingSessions.h"

namespace {
TrackingSessions* g_sessions = nullptr;
}  // namespace

TrackingSession::TrackingSession()
    : timers{BackoffTimer(kInitialDelayMs, kMaximumDelayMs), BackoffTimer(kInitialDelayMs, kMaximumDelayMs),
             BackoffTimer(kInitialDelayMs, kMaximumDelayMs)} {}

TrackingSession::~TrackingSession() {
  for (BackoffTimer& timer : timers) timer.Arm(false);
  entries.clear();
  name = kiv::String();
  for (kiv::String& text : texts) text = kiv::String();
}

TrackingSessions::TrackingSessions() { g_sessions = this; }

TrackingSessions::~TrackingSessions() {
  Clear();
  // Destroying an older registry leaves the pointer to a newer one in place.
  if (g_sessions == this) g_sessions = nullptr;
}

TrackingSessions* TrackingSessions::Instance() { return g_sessions; }

TrackingSession* TrackingSessions::Get(const std::string& name) {
  // Indexing inserts a null slot for an unknown name; for the empty name it stays null and still
  // counts in Size.
  std::unique_ptr<TrackingSession>& entry = sessions_[name];
  if (!entry && !name.empty()) {
    entry = std::make_unique<TrackingSession>();
    entry->name = kiv::String(std::string_view(name));
  }
  return entry.get();
}

void TrackingSessions::Clear() { sessions_.clear(); }
