/*
 * Delivers events by walking a vector of entries sorted by priority. Adding and removing only edit
 * entries and mark the list dirty; the next outermost Dispatch compacts and sorts it before
 * walking. The depth count tells nested dispatches apart, since a listener may dispatch again from
 * inside its handler. Adding, removing and dispatching share this state without a lock.
 */
#include "Events/EventDispatcher.h"

#include <algorithm>

#include "core/Log.h"

namespace {
EventDispatcher* g_main = nullptr;
}

EventDispatcher* EventDispatcher::Main() { return g_main; }
void EventDispatcher::SetMain(EventDispatcher* dispatcher) { g_main = dispatcher; }

EventDispatcher::~EventDispatcher() {
  // A dispatcher that isn't the registered one leaves the pointer alone.
  if (g_main == this) g_main = nullptr;
}

void EventDispatcher::AddListener(EventListener* listener, std::weak_ptr<void> owner, std::int32_t priority) {
  // Duplicates aren't checked: a listener added twice is called twice.
  entries_.push_back({listener, std::move(owner), priority});
  dirty_ = true;
}

void EventDispatcher::RemoveListener(const EventListener* listener) {
  for (Entry& e : entries_) {
    if (e.listener != listener) continue;
    // Emptied in place, not erased, because a running Dispatch may be walking these indexes. The
    // loop goes on to reach duplicates.
    e.listener = nullptr;
    e.owner.reset();
    dirty_ = true;
  }
}

void EventDispatcher::SetMuted(std::int32_t type, bool muted) {
  if (type < 0 || type >= EventRecord::kTypeCount) return;
  const std::uint64_t bit = std::uint64_t{1} << type;
  muted_ = muted ? (muted_ | bit) : (muted_ & ~bit);
}

bool EventDispatcher::IsMuted(std::int32_t type) const {
  return type >= 0 && type < EventRecord::kTypeCount && (muted_ >> type & 1u) != 0;
}

void EventDispatcher::Compact() {
  auto live = [](const Entry& e) { return e.listener && !e.owner.expired(); };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return !live(e); }),
                 entries_.end());
  // Lower numbers come first; the stable sort keeps equal priorities in the order they were added.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  liveCount_ = static_cast<std::int32_t>(entries_.size());
}

void EventDispatcher::Dispatch(EventRecord& event) {
  // The mask has one bit per type: a type it cannot hold is refused rather than shifted out of range.
  if (event.type < 0 || event.type >= EventRecord::kTypeCount) {
    KIV_LOG(kiv::kLogError, "[EventDispatcher] event type %d refused (types are 0 to 18)", event.type);
    return;
  }
  // An owner's expiry doesn't mark the list dirty, so its entry stays, skipped, until an add or
  // remove does.
  if (dirty_ && depth_ == 0) {
    Compact();
    dirty_ = false;
  }
  ++depth_;
  if (!IsMuted(event.type) && liveCount_ != 0 && !event.handled) {
    // Entries never move during a dispatch (compaction waits for depth 0); the index stays valid
    // while listeners append new entries, which lie beyond the live count.
    for (std::int32_t i = 0; i < liveCount_ && !event.handled; ++i) {
      const Entry& entry = entries_[static_cast<std::size_t>(i)];
      // The lock keeps the owner alive through the call. The entry isn't touched afterwards, as
      // the handler may add listeners and reallocate the vector.
      std::shared_ptr<void> hold = entry.owner.lock();
      EventListener* listener = entries_[static_cast<std::size_t>(i)].listener;
      if (hold && listener) listener->HandleEvent(event);
    }
  }
  --depth_;
}

bool EventDispatcher::HandleEvent(EventRecord& event) {
  Dispatch(event);
  return true;
}
