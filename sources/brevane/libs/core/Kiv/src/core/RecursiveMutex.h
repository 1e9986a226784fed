#pragma once
// A recursive mutex with a depth counter, the lock of the stream registry and the file systems.
#include <pthread.h>

#include <cstdint>

namespace kiv {

class RecursiveMutex {
 public:
  RecursiveMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;
  ~RecursiveMutex() { pthread_mutex_destroy(&mutex_); }

  void lock() {
    pthread_mutex_lock(&mutex_);
    ++depth_;
  }
  void unlock() {
    --depth_;
    pthread_mutex_unlock(&mutex_);
  }
  bool try_lock() {
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    ++depth_;
    return true;
  }
  // Nesting depth of the holder (meaningful only to the thread that holds the lock).
  std::int32_t Depth() const { return depth_; }

 private:
  pthread_mutex_t mutex_;
  std::int32_t depth_ = 0;
};

}  // namespace kiv
