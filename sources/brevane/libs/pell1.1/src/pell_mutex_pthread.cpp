/*
 * Keeps a pthread mutex in engine memory and makes the reader-writer lock wait by polling its
 * atomic word. The Mutex methods check mutex_ for null, so after a failed construction they report
 * success without locking.
 */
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

void RWLock::LockSharedSlow() {
  // Takes back the count LockShared added; LockExclusive needs the whole word to be 0, so a count
  // left here would block writers.
  state_.fetch_sub(1, std::memory_order_relaxed);
  for (;;) {
    PellSleepMs(1);
    std::int32_t state = state_.load(std::memory_order_relaxed);
    // Another reader may change the count between the look and the exchange: look again at once.
    while (!(state & kWriter)) {
      if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
    }
  }
}

void RWLock::LockExclusive() {
  for (;;) {
    std::int32_t state = 0;
    // Succeeds only from 0, with no reader and no writer. The strong form avoids a spurious
    // failure, which would cost a needless sleep.
    if (state_.compare_exchange_strong(state, kWriter, std::memory_order_acquire, std::memory_order_relaxed)) return;
    PellSleepMs(1);
  }
}

bool PellInitializeThreads() {
  g_threads_initialized.store(true);
  return false;
}

}  // namespace pell
