#pragma once
// The online client's operation table: one row per operation, by ascending code. A row names the
// operation's code, its service index (the thread-manager worker that runs it, which is also the
// index of the front-end that serves it), its request handler (what the request runner calls with
// a queued request) and its queued call (what the task dispatcher makes of a queued task, its
// arguments read back by name). Nyra::RunRequest and Nyra::DispatchTask find the row of a code; a
// code without a row, or a row without the entry, completes with NyraResult::kNoOperation, as
// does a row whose front-end the client does not have.
//
// An operation added to the client is added here: the runner, the dispatcher and the table's own
// tests all read these rows.
#include <cstdint>
#include <span>
#include <string>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTask.h"

class NyraContext;

struct NyraOperation {
  std::int32_t code;
  std::int32_t serviceIndex;
  // The request handler, with the client's object of the row; null when the runner has none.
  std::int32_t (*handle)(NyraContext& client, NyraRequest& request);
  // The queued call, not asynchronous, with an empty callback and no user data; text receives the
  // answer text of the calls that write one. Null when the dispatcher has none.
  std::int32_t (*call)(NyraContext& client, NyraTask& task, std::string& text);
};

namespace NyraOperations {

// Every row, by ascending code.
std::span<const NyraOperation> All();
// The row of the code, or null.
const NyraOperation* Find(std::int32_t code);

}  // namespace NyraOperations
