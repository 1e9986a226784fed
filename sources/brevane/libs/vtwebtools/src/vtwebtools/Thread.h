#pragma once
// Threads of the online SDK: one configured stack size, priority classes relative to the platform's range
// and a state that owners poll.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vtwebtools {

class Thread {
 public:
  using Entry = void (*)(void* userData, void* argument);

  enum State : std::int32_t {
    kStateIdle = 1,  // created, or the entry function has returned
    kStateRunning = 2,
    kStateStartFailed = 3,
  };

  // The name is copied; it stays with the object for its owner and is not given to the system.
  Thread(Entry entry, void* userData, void* argument, const char* name);
  ~Thread();  // joins as Join does
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread (state 2, or 3 when the system refuses it) on a stack of
  // kiv::PlatformConfig's online_thread_stack_size, then applies the priority class:
  // 0 the policy's minimum, 1 halfway between minimum and the start priority, 2 unchanged, 3 halfway
  // between the start priority and the maximum, 4 the maximum, any other value the start priority.
  // A thread that still runs from an earlier start is left alone.
  void Start(std::int32_t priorityClass);
  // Waits for a started thread, once; a second Join, or one on a thread never started, returns at once.
  void Join();
  std::int32_t GetState() const;
  const char* Name() const;

 private:
  struct Handle;
  struct Shared;
  // Runs on the new thread; its argument is a heap copy of the owner's share of the state block.
  static void* Body(void* shared);

  // What the running thread reads and writes lives in a block it shares, so the thread may destroy
  // its own Thread (a Join on itself detaches) and still end cleanly.
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> joined_{false};
  std::atomic<bool> started_{false};  // the last start succeeded
  std::unique_ptr<Handle> handle_;
};

// The priority that class gives within [minimum, maximum] for a thread that started at current.
int PriorityForClass(std::int32_t priorityClass, int minimum, int current, int maximum);

// Sleeps for the given milliseconds; 0 or less returns at once.
void Sleep(std::int32_t milliseconds);

}  // namespace vtwebtools
