#pragma once
// Observers and observer lists: a list of listener pointers notified with two values. Removal during
// a notification nulls the slot and the list is compacted afterwards; listeners added during a
// notification are not visited by it. Not locked: one thread adds, removes and notifies.
#include <cstdint>
#include <vector>

#include "core/PointerList.h"

namespace kiv {

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnNotify(std::uint32_t a, std::uint32_t b) = 0;
  // Number of lists this observer is in.
  std::int32_t registrations = 0;
};

class ObserverList {
 public:
  ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;
  virtual ~ObserverList() = default;

  // Appends when absent (a duplicate changes nothing).
  void Add(Observer* listener);
  void Remove(Observer* listener);
  void Notify(std::uint32_t a, std::uint32_t b);
  // Drops the null slots left by removals during a notification.
  void Compact();

  std::size_t Size() const { return list_.Size(); }
  const std::vector<Observer*>& Elements() const { return list_.Elements(); }

 protected:
  virtual void OnAdded(Observer*) {}
  virtual void OnRemoved(Observer*) {}

 private:
  PointerList<Observer> list_;
};

}  // namespace kiv
