/*
 * Appends tasks to the manager's queue, taking ownership; queuing device information without a
 * manager does nothing.
 */
#include "Online/OnlineTasksMgr.h"

#include <utility>

void OnlineTasksMgr::AddTask(std::unique_ptr<OnlineTask> task) {
  if (task) tasks_.push_back(std::move(task));
}

void TaskUpdateDeviceInfo::Queue() {
  if (OnlineTasksMgr* tasks = OnlineTasksMgr::Instance()) tasks->AddTask(std::make_unique<TaskUpdateDeviceInfo>());
}
