/*
 * Keeps each listener's registration count in step with the list: count and hook follow only when
 * the list reports a change, so duplicates count once.
 */
#include "KivSystem/ObserverList.h"

namespace kiv {

void ObserverList::Add(Observer* listener) {
  if (!list_.Add(listener)) return;
  ++listener->registrations;
  OnAdded(listener);
}

void ObserverList::Remove(Observer* listener) {
  if (!list_.Remove(listener)) return;
  --listener->registrations;
  OnRemoved(listener);
}

void ObserverList::Notify(std::uint32_t a, std::uint32_t b) {
  list_.ForEach([&](Observer* listener) { listener->OnNotify(a, b); });
}

void ObserverList::Compact() { list_.Compact(); }

}  // namespace kiv
