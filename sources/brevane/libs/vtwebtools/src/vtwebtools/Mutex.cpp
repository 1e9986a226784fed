#include "vtwebtools/Mutex.h"

#include <cassert>

namespace vtwebtools {
namespace {

// The standard condition's view of a Mutex.
class Lockable {
 public:
  explicit Lockable(Mutex& mutex) : mutex_(mutex) {}
  void lock() { mutex_.Lock(); }
  void unlock() { mutex_.Unlock(); }

 private:
  Mutex& mutex_;
};

}  // namespace

void Mutex::Lock() { mutex_.lock(); }

bool Mutex::TryLock() { return mutex_.try_lock(); }

void Mutex::Unlock() { mutex_.unlock(); }

void Condition::Wait(Mutex& mutex) {
  // The standard condition for arbitrary locks takes its internal mutex, releases ours, waits and
  // takes ours again: the order that keeps notifications from being lost.
  assert(&mutex == &mutex_ && "a Condition waits with the Mutex it was made for");
  Lockable lockable(mutex);
  condition_.wait(lockable);
}

void Condition::NotifyOne() { condition_.notify_one(); }

}  // namespace vtwebtools
