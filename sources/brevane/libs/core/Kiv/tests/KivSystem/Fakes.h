/*
 * Records calls as short text lines in a shared EventLog, so a test can compare the exact order of
 * calls across display, driver and application with one list. The fakes keep a plain pointer to
 * the log, so the log must outlive them; a display still writes to it from its destructor. Gate is
 * independent of the log: it holds a job at a known point and lets the test wait until the job has
 * got there.
 */
#pragma once
// Fakes of the display, the video driver and the application that record what the engine asks.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KivSystem/Application.h"
#include "ios/Display.h"
#include "video/Driver/Driver.h"

namespace systest {

// A shared, thread-safe event log.
class EventLog {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Hands out a copy made under the lock, so the caller can compare it while other threads keep
  // adding.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

class FakeDisplay final : public kiv::Display {
 public:
  FakeDisplay(std::string name, EventLog* log) : name_(std::move(name)), log_(log) {}
  // Shows in the log when the owner deletes the display, which lets a test check deletion against
  // the driver's and application's calls.
  ~FakeDisplay() override { log_->Add(name_ + ".destroyed"); }

  // Takes the log's mutex while holding its own. That order cannot deadlock because the log never
  // calls back into a display. createThread keeps only the latest caller, while created counts
  // them all.
  kiv::DisplayContext* CreateSharedContext() override {
    std::lock_guard<std::mutex> lock(mutex_);
    createThread = std::this_thread::get_id();
    ++created;
    log_->Add(name_ + ".CreateSharedContext");
    return Context();
  }
  // Goes into currentCalls_ instead of the event log, as a pair of context and calling thread. A
  // null context is recorded like any other, and the answer is always success.
  bool MakeCurrent(kiv::DisplayContext* c) override {
    std::lock_guard<std::mutex> lock(mutex_);
    currentCalls_.push_back({c, std::this_thread::get_id()});
    return true;
  }
  struct Call {
    kiv::DisplayContext* context;
    std::thread::id thread;
  };
  std::vector<Call> CurrentCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentCalls_;
  }

  // The rest of the display answers as an inactive display without targets.
  std::int32_t GetDisplayCode() const override { return 1; }
  kiv::DisplayContext* GetContext() override { return nullptr; }
  void Present() override {}
  std::int32_t GetState() const override { return kStateShutDown; }
  bool Init(const kiv::FrameBufferFormat&, const kiv::FrameBufferFormat&) override { return false; }
  void ReleaseRenderTargets() override {}
  kiv::FrameBufferFormat GetSurfaceFormat() const override { return {}; }
  kiv::FrameBufferFormat GetEffectFormat() const override { return {}; }
  void SetOrientation(std::int32_t) override {}
  std::int32_t GetOrientation() const override { return 0; }
  kiv::SizeU32 GetSize() const override { return size; }
  kiv::SizeU32 GetScreenSize() const override { return size; }
  std::shared_ptr<kiv::video::RenderTarget>& GetDefaultRenderTarget() override { return noTarget_; }
  std::shared_ptr<kiv::video::RenderTarget> CreateRenderTarget() override { return nullptr; }
  std::shared_ptr<kiv::video::RenderTarget>& GetEffectTarget(std::uint32_t, std::uint32_t) override {
    return noTarget_;
  }
  std::shared_ptr<kiv::video::RenderTarget> FindEffectTarget(std::uint32_t) override { return nullptr; }
  bool IsLocked() const override { return false; }
  void SetLocked(bool) override {}
  bool Activate() override { return false; }
  void Shutdown() override {}
  float GetTouchScale() const override { return 1.0f; }

  const std::string& Name() const { return name_; }
  // The context it gives out.
  kiv::DisplayContext* Context() { return &context_; }
  int created = 0;
  std::thread::id createThread;
  kiv::SizeU32 size{};  // what GetSize and GetScreenSize answer

 private:
  std::string name_;
  EventLog* log_;
  kiv::DisplayContext context_;
  // Gives the getters that return a reference something lasting to refer to. Both share this one
  // empty pointer.
  std::shared_ptr<kiv::video::RenderTarget> noTarget_;
  std::mutex mutex_;
  std::vector<Call> currentCalls_;
};

// The cast is unchecked, so passing another kind of display is undefined behaviour. Null becomes
// "null" and can still be logged.
inline std::string DisplayName(kiv::Display* d) {
  // The fakes are the only displays in these tests.
  return d ? static_cast<FakeDisplay*>(d)->Name() : "null";
}

class FakeDriver final : public kiv::video::Driver {
 public:
  explicit FakeDriver(EventLog* log) : log_(log) {}
  bool Init(kiv::Display* display) override {
    log_->Add("driver.Init(" + DisplayName(display) + ")");
    return true;
  }
  void DetachDisplay(kiv::Display* display) override {
    log_->Add("driver.DetachDisplay(" + DisplayName(display) + ")");
  }

 private:
  EventLog* log_;
};

class FakeApplication final : public kiv::Application {
 public:
  explicit FakeApplication(EventLog* log) : log_(log) {}
  void OnSubsystemSet(std::uint32_t index) override { log_->Add("app.OnSubsystemSet(" + std::to_string(index) + ")"); }
  void Update() override { log_->Add("app.Update"); }

 private:
  EventLog* log_;
};

// A one-shot gate that jobs wait on until the test opens it.
class Gate {
 public:
  // The gate never closes again: once open, later calls of Pass return at once, so it does not
  // matter whether the job or the test comes first.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }
  // Marks that someone reached the gate (for the test to wait on).
  void Arrive() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++arrived_;
    // Pass and AwaitArrivals wait on the same condition variable, so all waiters are woken; waking
    // just one could pick a job still held by the gate and leave the test asleep.
    cv_.notify_all();
  }
  // Arrivals are a running total that is never reset: after AwaitArrivals(1), waiting for one more
  // means AwaitArrivals(2).
  void AwaitArrivals(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return arrived_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
  int arrived_ = 0;
};

}  // namespace systest
