#include "vtwebtools/Thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <climits>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "core/PlatformConfig.h"

namespace vtwebtools {

struct Thread::Handle {
  pthread_t thread{};
};

struct Thread::Shared {
  Shared(Entry entryFunction, void* entryUserData, void* entryArgument, const char* threadName)
      : entry(entryFunction),
        userData(entryUserData),
        argument(entryArgument),
        name(threadName ? std::optional<std::string>(threadName) : std::nullopt) {}

  Entry entry;
  void* userData;
  void* argument;
  std::optional<std::string> name;
  std::atomic<std::int32_t> state{kStateIdle};
};

Thread::Thread(Entry entry, void* userData, void* argument, const char* name)
    : shared_(std::make_shared<Shared>(entry, userData, argument, name)), handle_(new (std::nothrow) Handle) {}

Thread::~Thread() { Join(); }

std::int32_t Thread::GetState() const { return shared_->state.load(); }

const char* Thread::Name() const { return shared_->name ? shared_->name->c_str() : nullptr; }

void* Thread::Body(void* shared) {
  // The body touches only the block it holds: the Thread may be gone once the entry returns.
  const std::unique_ptr<std::shared_ptr<Shared>> held(static_cast<std::shared_ptr<Shared>*>(shared));
  Shared& state = **held;
  // The system keeps 15 characters of a thread's name (debuggers and /proc show it).
  if (state.name) ::pthread_setname_np(::pthread_self(), state.name->substr(0, 15).c_str());
  if (state.entry) state.entry(state.userData, state.argument);
  state.state.store(kStateIdle);
  return nullptr;
}

void Thread::Start(std::int32_t priorityClass) {
  if (!handle_) return;
  if (started_.load() && !joined_.load()) {
    // Restarting must not lose the handle of a thread that was never joined.
    if (shared_->state.load() == kStateRunning) return;
    Join();
  }

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  std::size_t stack = kiv::PlatformConfig::Instance().onlineThreadStackSize;
  if (stack < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stack = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  pthread_attr_setstacksize(&attributes, stack);
  shared_->state.store(kStateRunning);
  joined_.store(false);
  auto* held = new std::shared_ptr<Shared>(shared_);
  const int created = pthread_create(&handle_->thread, &attributes, &Thread::Body, held);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    delete held;
    started_.store(false);
    shared_->state.store(kStateStartFailed);
    return;
  }
  started_.store(true);

  if (priorityClass == 2) return;
  int policy = 0;
  sched_param parameters{};
  if (pthread_getschedparam(handle_->thread, &policy, &parameters) != 0) return;
  const int minimum = sched_get_priority_min(policy);
  const int maximum = sched_get_priority_max(policy);
  if (minimum == -1 || maximum == -1) return;
  parameters.sched_priority = PriorityForClass(priorityClass, minimum, parameters.sched_priority, maximum);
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

int PriorityForClass(std::int32_t priorityClass, int minimum, int current, int maximum) {
  // Halfway points are rounded down, computed without overflow.
  const auto half = [](long long a, long long b) {
    const long long sum = a + b;
    return static_cast<int>(sum >= 0 ? sum / 2 : (sum - 1) / 2);
  };
  switch (priorityClass) {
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
