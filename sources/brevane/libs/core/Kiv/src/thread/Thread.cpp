#include "thread/Thread.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace kiv {

struct Thread::StartRecord {
  Callback callback;
  void* userData;
  Thread* owner;
};

Thread::~Thread() {
  pthread_mutex_lock(&mutex_);
  const bool done = finished_ || !started_;
  pthread_mutex_unlock(&mutex_);
  if (!done) std::abort();  // destroying a running thread is a programming error of its owner
  // A finished thread that nobody joined still holds its resources; release them.
  if (hasHandle_ && !joined_) pthread_join(handle_, nullptr);
  pthread_mutex_destroy(&mutex_);
}

Thread& Thread::Start(Callback callback, void* userData) {
  pthread_mutex_lock(&mutex_);
  started_ = true;
  auto* record = new StartRecord{callback, userData, this};
  finished_ = false;
  hasHandle_ = pthread_create(&handle_, nullptr, &Thread::Main, record) == 0;
  if (!hasHandle_) {
    finished_ = true;
    delete record;
  }
  pthread_mutex_unlock(&mutex_);
  return *this;
}

void* Thread::Main(void* arg) {
  auto* record = static_cast<StartRecord*>(arg);
  record->callback(record->userData);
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
  if (!hasHandle_ || joined_) return;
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

namespace {
std::atomic<std::uint64_t> next_slot_id{1};
// The slot this thread looked up last. The lane is asked for many times per draw (render targets,
// the GL state cache, geometry), and comparing an id is cheaper than the key lookup.
thread_local std::uint64_t last_slot_id = 0;
thread_local std::int32_t* last_slot = nullptr;
}  // namespace

ThreadLocalInt::ThreadLocalInt(std::int32_t defaultValue)
    : defaultValue_(defaultValue), id_(next_slot_id.fetch_add(1, std::memory_order_relaxed)) {
  pthread_key_create(&key_, [](void* slot) { std::free(slot); });
}

ThreadLocalInt::~ThreadLocalInt() {
  if (last_slot_id == id_) last_slot_id = 0;
  std::free(pthread_getspecific(key_));
  pthread_key_delete(key_);
}

std::int32_t& ThreadLocalInt::Get() {
  if (last_slot_id == id_) return *last_slot;
  auto* slot = static_cast<std::int32_t*>(pthread_getspecific(key_));
  if (!slot) {
    slot = static_cast<std::int32_t*>(std::calloc(1, sizeof(std::int32_t)));
    if (!slot) std::abort();
    *slot = defaultValue_;
    pthread_setspecific(key_, slot);
  }
  last_slot_id = id_;
  last_slot = slot;
  return *slot;
}

ThreadLocalInt& CurrentLane() {
  // Never destroyed: worker threads may still read their lane while the process exits.
  static ThreadLocalInt* lane = new ThreadLocalInt(0);
  return *lane;
}

}  // namespace thread
}  // namespace kiv
