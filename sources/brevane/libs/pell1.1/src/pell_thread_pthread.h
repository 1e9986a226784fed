#pragma once
// A periodic worker thread: calls one function about every 33 ms until it is stopped. The engine
// runs its emitter update and its data-source update on two of them.
#include <pthread.h>

#include <cstdint>

#include "pell_mutex_pthread.h"

namespace pell {

class PellThread {
 public:
  using Callback = void (*)(void* userData, std::int64_t userValue);

  // Starts the thread when a callback is given and its handle can be allocated; otherwise no thread
  // exists and the object reads as not alive. A null name stores "PellThread".
  PellThread(Callback callback, void* userData, std::int64_t userValue, const char* name);
  // Stops and joins the thread.
  ~PellThread();
  PellThread(const PellThread&) = delete;
  PellThread& operator=(const PellThread&) = delete;

  // Clears running and alive and joins the thread; later calls do nothing.
  void Stop();

  // The sleep after one period, in milliseconds: 66 less the whole milliseconds since the previous
  // period began and less those the callback took, clamped to 1..33. A late period shortens the
  // next sleep; the first period (last start 0) sleeps 1 ms.
  static int SleepAfterPeriod(double periodStart, double callbackEnd, double lastStart);

  const char* Name() const { return name_; }
  bool HasThread() const { return handle_ != nullptr; }
  bool IsAlive();
  bool IsFinished();

 private:
  static void* Main(void* self);
  void Run();

  Callback callback_;
  void* userData_;
  std::int64_t userValue_;
  Mutex mutex_;
  bool running_ = true;
  bool alive_ = true;
  bool finished_ = false;
  double lastStart_ = 0;
  char name_[64];
  pthread_t* handle_ = nullptr;
};

}  // namespace pell
