#pragma once
// TaskGetServertime: asks the online client for the server's time (operation 3001, the Date of the
// service locator's answer), written into the owner's field before the completion.
#include <cstdint>

#include "Online/Tasks/OnlineTask.h"

class TaskGetServertime : public NyraRequestTask {
 public:
  explicit TaskGetServertime(std::int64_t* output);
  void Execute() override;
  void OnFinished() override {}

 private:
  std::int64_t* output_;
};
