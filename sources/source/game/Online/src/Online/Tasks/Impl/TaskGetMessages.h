#pragma once
// TaskGetMessages: the online task "GetMessagesFromPilvo" that asks the messaging service for the
// anonymous account's messages of one transport (2 "inbox", 3 "secured"), deleted on the server as
// they are delivered. Reading the answer into inbox messages comes with the inbox messages.
#include <cstdint>

#include "Online/Tasks/OnlineTask.h"

class TaskGetMessages : public NyraRequestTask {
 public:
  explicit TaskGetMessages(std::int32_t transport);
  void Execute() override;
  void OnFinished() override {}

  std::int32_t Transport() const { return transport_; }

 private:
  std::int32_t transport_;
};
