#pragma once
// The one live instance of a process-wide service. Whoever creates it owns it; the registry keeps
// only a weak reference, so the instance lives as long as its owner holds it, and a second creation
// while it lives gives nothing. Creation and lookup are safe from any thread.
#include <memory>
#include <mutex>

namespace kiv {

template <class T>
class SoleInstance {
 public:
  // Runs `make` (a callable giving std::shared_ptr<T>, possibly empty) only while no instance
  // lives, and registers what it gives; nullptr without calling `make` while one lives.
  template <class Make>
  static std::shared_ptr<T> Create(Make&& make) {
    std::lock_guard<std::mutex> lock(Mutex());
    if (!Slot().expired()) return nullptr;
    std::shared_ptr<T> made = make();
    if (made) Slot() = made;
    return made;
  }

  // The live instance, or nullptr.
  static std::shared_ptr<T> Get() {
    std::lock_guard<std::mutex> lock(Mutex());
    return Slot().lock();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::weak_ptr<T>& Slot() {
    static std::weak_ptr<T> slot;
    return slot;
  }
};

}  // namespace kiv
