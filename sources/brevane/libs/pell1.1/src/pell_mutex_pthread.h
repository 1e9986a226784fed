#pragma once
// The engine's locks: a heap-held pthread mutex whose operations tolerate a missing mutex, a scoped
// lock over it, and the engine's reader-writer lock built on it.
#include <pthread.h>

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
// writers, and a thread holding the lock shared must not ask for it exclusively.
class RWLock {
 public:
  void LockShared();
  void UnlockShared();
  void LockExclusive();
  void UnlockExclusive();

  // Current holders, for checks.
  std::int32_t Readers();
  std::int32_t Writers();

 private:
  std::int32_t readers_ = 0;
  std::int32_t writers_ = 0;
  Mutex mutex_;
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
bool PellThreadsInitialized();

}  // namespace pell
