#pragma once
// The engine's locks: a heap-held pthread mutex whose operations tolerate a missing mutex, a scoped
// lock over it, and the engine's reader-writer lock.
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace pell {

class Mutex {
 public:
  // Creates the pthread mutex in engine memory; without memory the Mutex holds none.
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // The pthread result; 0 and nothing happens without a mutex.
  int Lock();
  int Unlock();
  // True when there is no mutex or the mutex was taken; false at once when another thread holds it.
  bool TryLock();
  bool HasMutex() const { return mutex_ != nullptr; }

 private:
  pthread_mutex_t* mutex_ = nullptr;
};

// Locks at construction, unlocks at destruction.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~ScopedLock() { mutex_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& mutex_;
};

// Readers share, a writer is alone. Waiting polls with 1 ms sleeps; readers do not wait for waiting
// writers, and a thread holding the lock shared must not ask for it exclusively. The holders are
// one atomic word (the reader count, and a bit for the writer), so taking and leaving the lock
// without a competitor is one atomic operation each; a reader that meets a writer is counted for
// a moment before it steps back, and the writer then waits a poll more.
class RWLock {
 public:
  void LockShared() {
    // Optimistically counted in; a reader that finds a writer takes its count back and waits.
    if (!(state_.fetch_add(1, std::memory_order_acquire) & kWriter)) return;
    LockSharedSlow();
  }
  void UnlockShared() { state_.fetch_sub(1, std::memory_order_release); }
  void LockExclusive();
  void UnlockExclusive() { state_.fetch_sub(kWriter, std::memory_order_release); }

  // Current holders, for checks.
  std::int32_t Readers() const { return state_.load(std::memory_order_acquire) & ~kWriter; }
  std::int32_t Writers() const { return (state_.load(std::memory_order_acquire) & kWriter) ? 1 : 0; }

 private:
  static constexpr std::int32_t kWriter = 1 << 30;

  void LockSharedSlow();

  std::atomic<std::int32_t> state_{0};
};

// Holds an RWLock shared, or exclusively, for a scope.
class ScopedReadLock {
 public:
  explicit ScopedReadLock(RWLock& lock) : lock_(lock) { lock_.LockShared(); }
  ~ScopedReadLock() { lock_.UnlockShared(); }
  ScopedReadLock(const ScopedReadLock&) = delete;
  ScopedReadLock& operator=(const ScopedReadLock&) = delete;

 private:
  RWLock& lock_;
};

class ScopedWriteLock {
 public:
  explicit ScopedWriteLock(RWLock& lock) : lock_(lock) { lock_.LockExclusive(); }
  ~ScopedWriteLock() { lock_.UnlockExclusive(); }
  ScopedWriteLock(const ScopedWriteLock&) = delete;
  ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;

 private:
  RWLock& lock_;
};

// The platform step of the first engine construction: it sets the process-wide flag and, with
// pthreads, has nothing to do; the answer is always false.
bool PellInitializeThreads();

}  // namespace pell
