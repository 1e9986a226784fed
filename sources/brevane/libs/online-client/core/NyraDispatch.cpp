// The request runner and the task dispatcher: each turns a queued job back into a synchronous call
// on its job thread, through the operation's row of the operation table, and completes it.
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraOperations.h"
#include "online-client/core/NyraResult.h"

void Nyra::RunRequest(ThreadManager::Worker* /*worker*/, NyraRequest& request) {
  // The handler must do the work now instead of queuing the request again.
  request.State().async = false;
  std::int32_t result = NyraResult::kNoOperation;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    const NyraOperation* row = NyraOperations::Find(request.State().opCode);
    if (nyra && row && row->handle) result = row->handle(*nyra, request);
  }
  request.State().error = result;
  CompleteRequest(request);
}

void Nyra::DispatchTask(ThreadManager::Worker* /*worker*/, NyraTask& task) {
  std::int32_t result = NyraResult::kNoOperation;
  std::string text;
  bool runJob = false;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra) {
      if (task.opCode == NyraOpCodes::kJob) {
        runJob = static_cast<bool>(task.job);
      } else if (const NyraOperation* row = NyraOperations::Find(task.opCode); row && row->call) {
        result = row->call(*nyra, task, text);
      }
    }
  }
  // The job calls nothing of the client, so the client is not held while it runs: a long job must
  // not keep the client alive, nor make its own thread the one that destroys it.
  if (runJob) task.job();
  CompleteTask(task, text, result);
}
