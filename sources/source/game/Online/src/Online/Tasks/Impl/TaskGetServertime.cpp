/*
 * Asks the client for the server's time, which lands in shared storage first and is copied to the
 * owner only when the task ends done.
 */
#include "Online/Tasks/Impl/TaskGetServertime.h"

#include "core/Log.h"
#include "online-client/core/Nyra.h"

TaskGetServertime::TaskGetServertime(std::int64_t* output) : NyraRequestTask("GetServerTime", 20), output_(output) {}

void TaskGetServertime::Execute() {
  KIV_LOG(kiv::kLogInfo72, "[TaskGetServertime] Run");
  const std::shared_ptr<Link> link = CurrentLink();
  const std::shared_ptr<std::int64_t> received = received_;
  // The client gets a bare pointer to the storage, so the callback's own copy of received is what
  // keeps it alive.
  const NyraCallback callback = [link, received](std::int32_t opCode, const std::string& text, std::int32_t code,
                                                 void*) {
    if (link->task) link->task->OnResult(opCode, text, code);
  };
  Send([&](Nyra& client) { return client.GetServerTime(received.get(), true, callback, this); });
}

void TaskGetServertime::OnFinished() {
  if (state_ == kDone && output_) *output_ = *received_;
}
