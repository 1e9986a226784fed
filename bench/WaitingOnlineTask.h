#pragma once
// A queued online task whose request is on its way: started, and never finished within a benchmark,
// so its queue stays busy and the job manager walks it every frame.
#include "Online/Tasks/OnlineTask.h"

class WaitingTask : public OnlineTask {
 public:
  WaitingTask() : OnlineTask("waiting") {}
  void OnFinished() override {}
  bool IsSucceeded() const override { return false; }
};
