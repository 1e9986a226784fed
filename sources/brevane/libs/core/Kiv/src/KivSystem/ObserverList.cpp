#include "KivSystem/ObserverList.h"

#include <algorithm>

namespace kiv {

void ObserverList::Add(Observer* listener) {
  if (!listener || std::find(elements_.begin(), elements_.end(), listener) != elements_.end()) return;
  elements_.push_back(listener);
  ++listener->registrations;
  OnAdded(listener);
}

void ObserverList::Remove(Observer* listener) {
  if (!listener) return;
  auto it = std::find(elements_.begin(), elements_.end(), listener);
  if (it == elements_.end()) return;
  if (notifying_) {
    *it = nullptr;
    dirty_ = true;
  } else {
    elements_.erase(it);
  }
  --listener->registrations;
  OnRemoved(listener);
}

void ObserverList::Notify(std::uint32_t a, std::uint32_t b) {
  // A nested notification must not end the outer one's deferral.
  const bool outer = !notifying_;
  notifying_ = true;
  const std::size_t count = elements_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Observer* listener = elements_[i]) listener->OnNotify(a, b);
  }
  if (outer) {
    notifying_ = false;
    Compact();
  }
}

void ObserverList::Compact() {
  if (!dirty_) return;
  std::erase(elements_, nullptr);
  dirty_ = false;
}

}  // namespace kiv
