#pragma once
// TaskGetMessages: the online task "GetMessagesFromPilvo" that asks the messaging service for the
// anonymous account's messages of one transport (2 "inbox", 3 "secured"), deleted on the server as
// they are delivered. Each response record that makes a server message is handed to the sink (the
// inbox's received list) when the task ends in success.
#include <cstdint>
#include <functional>
#include <memory>

#include "Online/InboxServerMessages.h"
#include "Online/Tasks/OnlineTask.h"

class TaskGetMessages : public NyraRequestTask {
 public:
  using Sink = std::function<void(std::shared_ptr<MessageBase>)>;

  TaskGetMessages(std::int32_t transport, Sink sink);
  void Execute() override;
  void OnFinished() override;

 private:
  std::int32_t transport_;
  Sink sink_;
};
