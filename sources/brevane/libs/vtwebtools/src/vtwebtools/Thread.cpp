#include "vtwebtools/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <climits>
#include <new>
#include <thread>

#include "core/PlatformConfig.h"

namespace vtwebtools {

struct Thread::Handle {
  pthread_t thread{};
};

Thread::Thread(Entry entry, void* user_data, void* argument, const char* name)
    : entry_(entry),
      userData_(user_data),
      argument_(argument),
      name_(name ? std::optional<std::string>(name) : std::nullopt),
      handle_(new (std::nothrow) Handle) {}

Thread::~Thread() { Join(); }

void* Thread::Body(void* self) {
  auto* thread = static_cast<Thread*>(self);
  // The system keeps 15 characters of a thread's name (debuggers and /proc show it).
  if (thread->name_) ::pthread_setname_np(::pthread_self(), thread->name_->substr(0, 15).c_str());
  if (thread->entry_) thread->entry_(thread->userData_, thread->argument_);
  thread->state_.store(kStateIdle);
  return nullptr;
}

void Thread::Start(std::int32_t priority_class) {
  if (!handle_) return;
  if (started_.load() && !joined_.load()) {
    // Restarting must not lose the handle of a thread that was never joined.
    if (state_.load() == kStateRunning) return;
    Join();
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  std::size_t stack = kiv::PlatformConfig::Instance().online_thread_stack_size;
  if (stack < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stack = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  pthread_attr_setstacksize(&attributes, stack);
  state_.store(kStateRunning);
  joined_.store(false);
  const int created = pthread_create(&handle_->thread, &attributes, &Thread::Body, this);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    started_.store(false);
    state_.store(kStateStartFailed);
    return;
  }
  started_.store(true);

  if (priority_class == 2) return;
  int policy = 0;
  sched_param parameters{};
  if (pthread_getschedparam(handle_->thread, &policy, &parameters) != 0) return;
  const int minimum = sched_get_priority_min(policy);
  const int maximum = sched_get_priority_max(policy);
  if (minimum == -1 || maximum == -1) return;
  parameters.sched_priority = PriorityForClass(priority_class, minimum, parameters.sched_priority, maximum);
  // A refused priority leaves the thread where it started.
  pthread_setschedparam(handle_->thread, policy, &parameters);
}

void Thread::Join() {
  if (!handle_ || !started_.load() || joined_.exchange(true)) return;
  if (pthread_equal(handle_->thread, pthread_self())) {
    // A thread cannot wait for itself; let the system reclaim it when it ends.
    pthread_detach(handle_->thread);
    return;
  }
  pthread_join(handle_->thread, nullptr);
}

int PriorityForClass(std::int32_t priority_class, int minimum, int current, int maximum) {
  // Halfway points are rounded down, computed without overflow.
  const auto half = [](long long a, long long b) {
    const long long sum = a + b;
    return static_cast<int>(sum >= 0 ? sum / 2 : (sum - 1) / 2);
  };
  switch (priority_class) {
    case 0:
      return minimum;
    case 1:
      return half(minimum, current);
    case 3:
      return half(current, maximum);
    case 4:
      return maximum;
    default:
      return current;
  }
}

void Sleep(std::int32_t milliseconds) {
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(milliseconds) * 1000));
}

}  // namespace vtwebtools
