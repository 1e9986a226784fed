#pragma once
// IDetection: the one life cycle of the framework's monitors: initialise, pause, resume, close and
// run. The five operations are abstract; each has a base behaviour here (its log line and its
// flags) that every monitor calls from its own override. Run does not look at `running`: a paused
// monitor still runs when the detections thread runs the list; a monitor's own Run does its work
// only while it is not closed.
//
// Threads: the game thread pauses, resumes and closes; the detections thread runs and reads the
// flags, which are atomic for that reason.
#include <atomic>
#include <string>

class IDetection {
 public:
  virtual ~IDetection() = 0;
  IDetection(const IDetection&) = delete;
  IDetection& operator=(const IDetection&) = delete;

  virtual void Initialize() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Close() = 0;
  virtual void Run() = 0;

  const std::string& Name() const { return name_; }
  bool IsRunning() const { return running_.load(); }
  bool IsClosed() const { return closed_.load(); }
  bool IsInitialized() const { return initialized_.load(); }

 protected:
  explicit IDetection(std::string name);

 private:
  std::string name_;
  std::atomic<bool> running_{false};
  std::atomic<bool> closed_{false};
  std::atomic<bool> initialized_{false};
};
