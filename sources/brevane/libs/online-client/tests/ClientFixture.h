#pragma once
// What the online client's tests share: a client on a driven clock, with the test's main thread as
// the game thread, and small synchronisation helpers that wait on conditions, never on time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/ThreadManager.h"
#include "testkit/ManualClock.h"
#include "testkit/OnlineClientRelease.h"

namespace online_test {

// A door jobs wait at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Counts events from any thread; the test waits until enough have happened.
class Events {
 public:
  void Add() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  void WaitFor(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Runs the thread manager's update, as the client's worker loop does, until the condition holds.
template <typename Condition>
void UpdateUntil(Condition done) {
  while (!done()) {
    ThreadManager::GetInstance()->Update();
    std::this_thread::yield();
  }
}

// A task of code 10000 running the given job, with a callback that records what is delivered.
inline std::unique_ptr<NyraTask> JobTask(std::function<void()> job, NyraCallback callback = {}) {
  auto task = std::make_unique<NyraTask>();
  task->opCode = NyraOpCodes::kJob;
  task->job = std::move(job);
  task->callback = std::move(callback);
  return task;
}

// A clock that stands still: a sleep only lets other threads run. The worker loop sleeps on the
// client's clock after every pass; on a hand-driven clock each sleep would move time on and run the
// HTTP layer's transfer time-outs out.
class StillClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return 5000; }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
};

// Stops the client's worker thread and lets the client go; a job thread may still hold it and
// hand its teardown to the game thread, so this delivers until a new client can be made.
inline void StopAndRelease(std::shared_ptr<Nyra>& nyra) {
  if (nyra) nyra->StopThread();
  nyra.reset();
  testkit::WaitForOnlineClientRelease();
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Nyra::SetClock(&clock_);
    nyra_ = Nyra::CreateInstance(ClientId(), Platform());
    ASSERT_TRUE(nyra_);
  }
  void TearDown() override {
    nyra_.reset();
    // Whatever the test left: a teardown handed to the game thread, then the completions it made.
    Nyra::DispatchPendingCallbacks();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
  }
  ThreadManager& Manager() { return *ThreadManager::GetInstance(); }
  // The identifier the client is made with.
  virtual std::string ClientId() const { return "test-client"; }
  // The platform layer the client is made with (none by default).
  virtual std::weak_ptr<PlatformLayer> Platform() const { return {}; }

  testkit::ManualClock clock_;
  std::shared_ptr<Nyra> nyra_;
};

}  // namespace online_test
