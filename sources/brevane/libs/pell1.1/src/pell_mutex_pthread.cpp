#include "pell_mutex_pthread.h"

#include <atomic>
#include <cstring>

#include "pell_clock.h"
#include "pell_memory.h"

namespace pell {
namespace {
std::atomic<bool> g_threads_initialized{false};
constexpr std::size_t kMutexBlock = 64;
static_assert(sizeof(pthread_mutex_t) <= kMutexBlock);
}  // namespace

Mutex::Mutex() {
  void* block = PellAlloc(kMutexBlock, 0, "pell_mutex_pthread", "Mutex", __LINE__);
  if (!block) return;
  std::memset(block, 0, kMutexBlock);
  mutex_ = static_cast<pthread_mutex_t*>(block);
  if (pthread_mutex_init(mutex_, nullptr) != 0) {
    PellFree(block);
    mutex_ = nullptr;
  }
}

Mutex::~Mutex() {
  if (!mutex_) return;
  pthread_mutex_destroy(mutex_);
  PellFree(mutex_);
}

int Mutex::Lock() { return mutex_ ? pthread_mutex_lock(mutex_) : 0; }

int Mutex::Unlock() { return mutex_ ? pthread_mutex_unlock(mutex_) : 0; }

bool Mutex::TryLock() { return !mutex_ || pthread_mutex_trylock(mutex_) == 0; }

void RWLock::LockShared() {
  for (;;) {
    mutex_.Lock();
    if (writers_ == 0) {
      ++readers_;
      mutex_.Unlock();
      return;
    }
    mutex_.Unlock();
    PellSleepMs(1);
  }
}

void RWLock::UnlockShared() {
  ScopedLock lock(mutex_);
  --readers_;
}

void RWLock::LockExclusive() {
  for (;;) {
    mutex_.Lock();
    if (writers_ == 0 && readers_ == 0) {
      ++writers_;
      mutex_.Unlock();
      return;
    }
    mutex_.Unlock();
    PellSleepMs(1);
  }
}

void RWLock::UnlockExclusive() {
  ScopedLock lock(mutex_);
  --writers_;
}

std::int32_t RWLock::Readers() {
  ScopedLock lock(mutex_);
  return readers_;
}

std::int32_t RWLock::Writers() {
  ScopedLock lock(mutex_);
  return writers_;
}

bool PellInitializeThreads() {
  g_threads_initialized.store(true);
  return false;
}

bool PellThreadsInitialized() { return g_threads_initialized.load(); }

}  // namespace pell
