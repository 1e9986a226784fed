// Completion of queued operations and their delivery on the game thread.
#include <deque>
#include <mutex>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"

namespace {
// The pending list and its lock exist from start-up to exit, independent of any client.
struct PendingList {
  std::mutex lock;
  std::deque<std::unique_ptr<NyraContext::PendingCallback>> records;
};
PendingList& Pending() {
  static PendingList* list = new PendingList();
  return *list;
}
}  // namespace

void NyraContext::AppendPending(std::unique_ptr<PendingCallback> record) {
  PendingList& pending = Pending();
  std::lock_guard<std::mutex> lock(pending.lock);
  pending.records.push_back(std::move(record));
}

void NyraContext::CompleteRequest(const NyraRequest& request) {
  if (request.IsDeliverImmediately() || request.State().opCode == NyraOpCodes::kInitialize) {
    NyraRequest now(request);
    now.InvokeCallback();
    return;
  }
  auto record = std::make_unique<PendingCallback>();
  record->kind = PendingCallback::kRequest;
  record->request = std::make_unique<NyraRequest>(request);
  AppendPending(std::move(record));
}

void NyraContext::CompleteTask(const NyraTask& task, const std::string& text, std::int32_t error) {
  if (task.opCode == NyraOpCodes::kInitialize) {
    if (task.callback) task.callback(NyraOpCodes::kInitialize, text, error, task.userData);
    return;
  }
  auto record = std::make_unique<PendingCallback>();
  record->kind = PendingCallback::kTask;
  record->callback = task.callback;
  record->text = text;
  record->error = error;
  record->opCode = task.opCode;
  record->userData = task.userData;
  AppendPending(std::move(record));
}

void NyraContext::DispatchPendingCallbacks() {
  std::deque<std::unique_ptr<PendingCallback>> delivering;
  {
    PendingList& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.lock);
    delivering.swap(pending.records);
  }
  // Unlocked: completions made by these callbacks (or by a client destroyed in one) are appended
  // to the emptied list and wait for the next call.
  for (std::unique_ptr<PendingCallback>& record : delivering) {
    record->Invoke();
    record.reset();
  }
}

std::size_t NyraContext::PendingCallbackCount() {
  PendingList& pending = Pending();
  std::lock_guard<std::mutex> lock(pending.lock);
  return pending.records.size();
}

void NyraContext::PendingCallback::Invoke() {
  switch (kind) {
    case kRequest:
      if (request) request->InvokeCallback();
      break;
    case kTask:
      if (callback) {
        NyraCallback call = callback;
        call(opCode, text, error, userData);
      }
      break;
    case kTeardown:
      delete client;
      client = nullptr;
      break;
    default:
      break;
  }
}
