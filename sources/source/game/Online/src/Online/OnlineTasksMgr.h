#pragma once
// OnlineTasksMgr: the queue of the game's online tasks (requests to the game's online services),
// taken in the order they were added.
#include <memory>
#include <vector>

#include "core/TypeIdentity.h"

// One request of the game to its online services.
class OnlineTask {
  DECLARE_ROOT_TYPE_IDENTITY(OnlineTask, "OnlineTask")
 public:
  virtual ~OnlineTask() = default;
};

class OnlineTasksMgr {
 public:
  OnlineTasksMgr();
  ~OnlineTasksMgr();
  OnlineTasksMgr(const OnlineTasksMgr&) = delete;
  OnlineTasksMgr& operator=(const OnlineTasksMgr&) = delete;
  // The manager while it lives; null otherwise.
  static OnlineTasksMgr* Instance();

  // Queues a task (null is ignored).
  void AddTask(std::unique_ptr<OnlineTask> task);
  const std::vector<std::unique_ptr<OnlineTask>>& Tasks() const { return tasks_; }

 private:
  std::vector<std::unique_ptr<OnlineTask>> tasks_;
};

// Sends the device information (model, system, language) to the game's online services.
class TaskUpdateDeviceInfo : public OnlineTask {
  DECLARE_TYPE_IDENTITY(TaskUpdateDeviceInfo, "TaskUpdateDeviceInfo", OnlineTask)
 public:
  // Queues one with the online task manager, when there is one.
  static void Queue();
};
