#pragma once
// Joinable threads, millisecond sleeps and per-thread integer slots.
#include <pthread.h>

#include <cstdint>

namespace kiv {

class Thread {
 public:
  using Callback = void (*)(void* userData);

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // The owner joins first; destroying a running thread ends the process.
  ~Thread();

  // Starts a joinable thread running callback(user_data). When creation fails the thread reads as
  // finished at once and the callback never runs.
  Thread& Start(Callback callback, void* userData);
  bool IsFinished();
  void Join();
  bool Started() const { return started_; }

 private:
  struct StartRecord;
  static void* Main(void* record);

  pthread_t handle_{};
  bool hasHandle_ = false;
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  bool finished_ = false;
  bool started_ = false;
  bool joined_ = false;
};

namespace thread {

// Sleeps for ms milliseconds; 0 yields the processor.
void Sleep(std::uint32_t ms);

// An integer slot per thread; a thread's slot starts at the default value.
class ThreadLocalInt {
 public:
  explicit ThreadLocalInt(std::int32_t defaultValue);
  ThreadLocalInt(const ThreadLocalInt&) = delete;
  ThreadLocalInt& operator=(const ThreadLocalInt&) = delete;
  ~ThreadLocalInt();
  std::int32_t& Get();

 private:
  pthread_key_t key_;
  std::int32_t defaultValue_;
  std::uint64_t id_;  // never reused, unlike an address: names the slot in each thread's last-used cache
};

// The calling thread's job lane: 0 on the main thread and on every thread that is no job worker.
ThreadLocalInt& CurrentLane();

}  // namespace thread
}  // namespace kiv
