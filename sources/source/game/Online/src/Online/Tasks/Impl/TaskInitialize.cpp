/*
 * Starts the online client and follows its start through several completions. Execute passes a
 * callback that moves each completion to the game thread, where OnResponse decides by operation
 * code whether to wait for the next one or to finish the attempt.
 */
#include "Online/Tasks/Impl/TaskInitialize.h"

#include <memory>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/services/DataCenterSelector.h"
#include "vtwebtools/Result.h"

TaskInitialize::TaskInitialize(std::string* errorText) : NyraRequestTask("Initialize", 20), errorText_(errorText) {}

bool TaskInitialize::IsRetryable() const {
  return resultCode_ != vtwebtools::kErrorHostNotResolved && resultCode_ != 403 && resultCode_ != 409;
}

void TaskInitialize::Execute() {
  // A client that is already running sends no further completions to wait for, so the task ends at
  // once.
  if (Nyra::IsInitialized()) {
    FinishNow(0);
    return;
  }
  // The start's completions arrive on whichever thread ends each step: each is handed to the game
  // thread's delivery as a request of its own, where it reaches this attempt, if it still runs.
  const std::shared_ptr<Link> link = CurrentLink();
  // May run on another thread, so it leaves link->task alone; only the inner callback reads it.
  const NyraRequest::Callback toGameThread = [link](NyraRequest& done) {
    NyraRequest delivered;
    delivered.CopyFrom(done);
    delivered.SetCallback(
        [link](NyraRequest& request) {
          if (link->task) link->task->OnResponse(request);
        },
        nullptr, false);
    NyraContext::CompleteRequest(delivered);
  };
  Send([&](Nyra& client) { return client.StartThread(true, toGameThread, this, ""); });
}

// Replaces the base version, which finishes on every answer. Here a return without Finish leaves
// the task in kStarted, waiting for the next completion of the same start.
void TaskInitialize::OnResponse(NyraRequest& request) {
  const std::int32_t kind = request.GetResultKind();
  if (kind == NyraRequest::kResultBytes || kind == NyraRequest::kResultText) {
    responseText_.clear();
    request.GetResponseAsString(responseText_);
  } else if (kind == NyraRequest::kResultResponses) {
    responses_.clear();
    for (const NyraResponse& record : request.State().responses) responses_.push_back(record.value);
  }
  // Overwritten by each completion, including those that are then ignored.
  resultCode_ = request.State().error;
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  const auto clearChoice = [&client] {
    if (DataCenterSelector* selector = client ? client->GetDataCenterSelector() : nullptr)
      selector->ClearSelectedDataCenter();
  };
  switch (request.State().opCode) {
    case NyraOpCodes::kChooseDataCenter:
    case NyraOpCodes::kDataCenterChanged:
      return;
    case NyraOpCodes::kInitializeAndLoadServiceUrls:
      // A 404 is still retryable, so the next attempt runs with the stored choice gone.
      if (resultCode_ == NyraResult::kNotFound) clearChoice();
      if (resultCode_ == 403 && errorText_) {
        vtwebtools::MutexLock lock(request.Lock());
        *errorText_ = request.RawResponse().errorText;
      }
      break;
    // Success waits for the initialisation. On failure the stored choice decides: a 500 with a
    // data centre selected keeps waiting, a 404 with one selected clears it and ends the attempt,
    // and a failure with none selected ends the attempt directly.
    case NyraOpCodes::kGetDataCenters:
      if (resultCode_ == 0) return;  // the initialisation follows
      if (client && !client->GetSelectedDataCenter().empty()) {
        if (resultCode_ != NyraResult::kNotFound) return;  // the initialisation with the selected data centre follows
        clearChoice();
      }
      break;
    default:
      break;
  }
  Finish(responseText_);
}
