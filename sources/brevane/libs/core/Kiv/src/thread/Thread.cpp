#include "thread/Thread.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace kiv {

struct Thread::StartRecord {
  Callback callback;
  void* user_data;
  Thread* owner;
};

Thread::~Thread() {
  pthread_mutex_lock(&mutex_);
  const bool done = finished_ || !started_;
  pthread_mutex_unlock(&mutex_);
  if (!done) std::abort();  // destroying a running thread is a programming error of its owner
  // A finished thread that nobody joined still holds its resources; release them.
  if (has_handle_ && !joined_) pthread_join(handle_, nullptr);
  pthread_mutex_destroy(&mutex_);
}

Thread& Thread::Start(Callback callback, void* user_data) {
  pthread_mutex_lock(&mutex_);
  started_ = true;
  auto* record = new StartRecord{callback, user_data, this};
  finished_ = false;
  has_handle_ = pthread_create(&handle_, nullptr, &Thread::Main, record) == 0;
  if (!has_handle_) {
    finished_ = true;
    delete record;
  }
  pthread_mutex_unlock(&mutex_);
  return *this;
}

void* Thread::Main(void* arg) {
  auto* record = static_cast<StartRecord*>(arg);
  record->callback(record->user_data);
  Thread* owner = record->owner;
  pthread_mutex_lock(&owner->mutex_);
  owner->finished_ = true;
  delete record;
  pthread_mutex_unlock(&owner->mutex_);
  return nullptr;
}

bool Thread::IsFinished() {
  pthread_mutex_lock(&mutex_);
  const bool done = finished_;
  pthread_mutex_unlock(&mutex_);
  return done;
}

void Thread::Join() {
  if (!has_handle_ || joined_) return;
  // Always join a created thread, finished or not, so that its resources are released.
  pthread_join(handle_, nullptr);
  joined_ = true;
}

namespace thread {

void Sleep(std::uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  usleep(static_cast<useconds_t>(ms * 1000.0 + 0.5));
}

ThreadLocalInt::ThreadLocalInt(std::int32_t default_value) : default_value_(default_value) {
  pthread_key_create(&key_, [](void* slot) { std::free(slot); });
}

ThreadLocalInt::~ThreadLocalInt() {
  std::free(pthread_getspecific(key_));
  pthread_key_delete(key_);
}

std::int32_t& ThreadLocalInt::Get() {
  auto* slot = static_cast<std::int32_t*>(pthread_getspecific(key_));
  if (!slot) {
    slot = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    if (!slot) std::abort();
    *slot = default_value_;
    pthread_setspecific(key_, slot);
  }
  return *slot;
}

ThreadLocalInt& CurrentLane() {
  // Never destroyed: worker threads may still read their lane while the process exits.
  static ThreadLocalInt* lane = new ThreadLocalInt(0);
  return *lane;
}

}  // namespace thread
}  // namespace kiv
