#pragma once
// TaskGetServertime: asks the online client for the server's time (operation 3001, the Date of the
// service locator's answer). The client writes it on its worker thread into storage the completion
// keeps alive (so a task or owner gone meanwhile is never written to); a task that ends done copies
// it into the owner's field on the game thread.
#include <cstdint>
#include <memory>

#include "Online/Tasks/OnlineTask.h"

class TaskGetServertime : public NyraRequestTask {
 public:
  // The output may be null: the owner then reads Received after the queue's end.
  explicit TaskGetServertime(std::int64_t* output);
  void Execute() override;
  void OnFinished() override;
  // The server's time of the last completed attempt (0 before one).
  std::int64_t Received() const { return *received_; }

 private:
  std::int64_t* output_;
  std::shared_ptr<std::int64_t> received_ = std::make_shared<std::int64_t>(0);
};
