#pragma once
// The lock and condition primitives of the online SDK.
#include <condition_variable>
#include <mutex>

namespace vtwebtools {

// A non-recursive lock: a thread must not lock a Mutex it already holds.
class Mutex {
 public:
  Mutex() = default;
  virtual ~Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  // Takes the lock only when it is free; true when it did.
  bool TryLock();
  void Unlock();

 private:
  std::mutex mutex_;
};

// Holds a Mutex for one scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// A condition variable used with one Mutex. Waiters take the condition's internal lock before
// they release the Mutex, so a notification sent by a thread that holds the Mutex is never lost.
// Wake-ups may be spurious: callers re-check their state in a loop.
class Condition {
 public:
  explicit Condition(Mutex& mutex) : mutex_(mutex) {}
  virtual ~Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // The caller holds mutex, the bound Mutex; it is released while waiting and held again on return.
  void Wait(Mutex& mutex);
  void NotifyOne();

 private:
  std::condition_variable_any condition_;
  Mutex& mutex_;
};

}  // namespace vtwebtools
