/*
 * Repeats a callback on its own pthread until Stop. Run copies the flags under the mutex but calls
 * the callback and sleeps without it, so Stop and the queries need not wait for the lock. Stop
 * then joins, which waits out the current callback and sleep, so the callback must not call Stop
 * itself.
 */
#include "pell_thread_pthread.h"

#include <cmath>
#include <cstring>

#include "pell_clock.h"
#include "pell_memory.h"

namespace pell {
namespace {

// Whole milliseconds of a span, truncated toward zero; spans too long for 32 bits are clamped
// (the sleep is clamped to 1..33 anyway).
std::int64_t WholeMs(double seconds) {
  const double ms = std::trunc(seconds * 1000.0);
  // Written as a negation so that NaN, which fails every comparison, is caught before the integer
  // cast.
  if (!(ms > -1e12)) return -1000000000000LL;
  if (ms > 1e12) return 1000000000000LL;
  return static_cast<std::int64_t>(ms);
}

}  // namespace

PellThread::PellThread(Callback callback, void* userData, std::int64_t userValue, const char* name)
    : callback_(callback), userData_(userData), userValue_(userValue) {
  std::strcpy(name_, "PellThread");
  if (callback) {
    handle_ = static_cast<pthread_t*>(PellAlloc(sizeof(pthread_t), 0, "pell_thread_pthread", "PellThread", __LINE__));
  }
  if (!handle_) {
    alive_ = false;
    return;
  }
  if (name) {
    std::strncpy(name_, name, sizeof(name_) - 1);
    name_[sizeof(name_) - 1] = '\0';
  }
  // The new thread may enter Run before this call returns, so the name and flags are set
  // beforehand.
  if (pthread_create(handle_, nullptr, &PellThread::Main, this) != 0) {
    PellFree(handle_);
    handle_ = nullptr;
    alive_ = false;
  }
}

PellThread::~PellThread() { Stop(); }

void PellThread::Stop() {
  {
    ScopedLock lock(mutex_);
    running_ = false;
    alive_ = false;
  }
  if (handle_) {
    pthread_join(*handle_, nullptr);
    PellFree(handle_);
    handle_ = nullptr;
  }
}

int PellThread::SleepAfterPeriod(double periodStart, double callbackEnd, double lastStart) {
  // If the last period began 33 ms ago and the callback took 5, this gives 28, and the next period
  // again starts 33 ms after this one.
  std::int64_t sleep = 66 - WholeMs(periodStart - lastStart) - WholeMs(callbackEnd - periodStart);
  if (sleep < 1) sleep = 1;
  if (sleep > 33) sleep = 33;
  return static_cast<int>(sleep);
}

bool PellThread::IsAlive() {
  ScopedLock lock(mutex_);
  return alive_;
}

bool PellThread::IsFinished() {
  ScopedLock lock(mutex_);
  return finished_;
}

void* PellThread::Main(void* self) {
  static_cast<PellThread*>(self)->Run();
  return nullptr;
}

void PellThread::Run() {
  mutex_.Lock();
  bool running = running_;
  bool alive = alive_;
  mutex_.Unlock();
  while (alive) {
    const double t0 = PellGetTime();
    if (running) callback_(userData_, userValue_);
    const double t1 = PellGetTime();
    const int sleep = SleepAfterPeriod(t0, t1, lastStart_);
    // Stored only after the sleep is computed, which needs the previous start.
    lastStart_ = t0;
    PellSleepMs(sleep);
    ScopedLock lock(mutex_);
    running = running_;
    alive = alive_;
    if (!running && !alive) finished_ = true;
  }
}

}  // namespace pell
