/*
 * Turns the first Notify after an Arm into one event; arming twice before it still gives one, and
 * an unarmed Notify gives none.
 */
#include "Online/Tasks/EventFlags.h"

#include "Events/EventDispatcher.h"

namespace {
bool InRange(std::int32_t position) { return position >= 0 && position < EventFlags::kCount; }
}  // namespace

void EventFlags::Arm(std::int32_t position) {
  if (InRange(position)) flags_[static_cast<std::size_t>(position)] = true;
}

bool EventFlags::IsArmed(std::int32_t position) const {
  return InRange(position) && flags_[static_cast<std::size_t>(position)];
}

void EventFlags::Notify(std::int32_t position, bool success) {
  if (!InRange(position)) return;
  bool& flag = flags_[static_cast<std::size_t>(position)];
  const bool armed = flag;
  // Cleared before the dispatch, so a handler that arms the same position again keeps its arming.
  flag = false;
  if (!armed) return;
  EventDispatcher* dispatcher = EventDispatcher::Main();
  if (!dispatcher) return;
  EventRecord event;
  event.type = kEventType;
  event.position = position;
  event.success = success;
  dispatcher->Dispatch(event);
}
