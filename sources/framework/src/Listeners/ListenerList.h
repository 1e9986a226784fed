#pragma once
// ListenerList: the list of listener objects that the game, the camera manager, the input manager
// and the connectivity watcher call. A listener is listed once however often it is added; it may
// remove itself or another listener while the list is being walked (the slot stays empty until the
// walk ends, so every other listener of that walk is still called exactly once). Listeners added
// during a walk are first called by the next one. Each listener counts the lists it is in.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/PointerList.h"

// The base of every object a ListenerList holds.
class Listener {
 public:
  virtual ~Listener() = default;

  // Raised by each list that adds the listener, lowered by each that removes it.
  std::int32_t referenceCount = 0;

 protected:
  Listener() = default;
  // A copy is a new listener, in no list.
  Listener(const Listener&) {}
  Listener& operator=(const Listener&) { return *this; }
};

template <class T>
class ListenerList {
  static_assert(std::is_base_of_v<Listener, T>, "a ListenerList holds Listener objects");

 public:
  ListenerList() = default;
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;
  virtual ~ListenerList() = default;

  // Appends a listener that is not listed yet, counts it and calls OnAdded; null is ignored.
  void Add(T* listener) {
    if (!list_.Add(listener)) return;
    ++static_cast<Listener*>(listener)->referenceCount;
    OnAdded(listener);
  }
  // Takes a listed listener out (during a walk: empties its slot), uncounts it and calls OnRemoved.
  void Remove(T* listener) {
    if (!list_.Remove(listener)) return;
    --static_cast<Listener*>(listener)->referenceCount;
    OnRemoved(listener);
  }
  // Calls visit(listener) for each listener listed when the walk starts; the empty slots left by
  // removals are dropped when the outermost walk ends.
  template <class Visit>
  void ForEach(Visit&& visit) {
    list_.ForEach(visit);
  }

  bool Contains(const T* listener) const { return list_.Contains(listener); }
  std::size_t Size() const { return list_.Size(); }
  const std::vector<T*>& Elements() const { return list_.Elements(); }

 protected:
  virtual void OnAdded(T*) {}
  virtual void OnRemoved(T*) {}

 private:
  kiv::PointerList<T> list_;
};
