/*
 * Fetches the messages of one transport, turns the response records into message objects and
 * passes them to the sink in the order they arrived.
 */
#include "Online/Tasks/Impl/TaskGetMessages.h"

#include <utility>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Pilvo.h"

TaskGetMessages::TaskGetMessages(std::int32_t transport, Sink sink)
    : NyraRequestTask("GetMessagesFromPilvo", 20), transport_(transport), sink_(std::move(sink)) {}

void TaskGetMessages::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = MakeRequest();
    Json::Value& params = request.State().params;
    params["accountType"] = accountType_;
    params["transport"] = transport_;
    params["delete"] = true;
    return client.GetServices().Get<Nyra_Pilvo>()->HandleRetrieveMessages(request);
  });
}

void TaskGetMessages::OnFinished() {
  // OnFinished also runs after a final failure, when responses_ may still hold records of an
  // earlier answer.
  if (!IsSucceeded() || !sink_) return;
  for (const Json::Value& record : responses_) {
    // A record that yields no message is skipped, and the ones after it are still delivered.
    if (std::shared_ptr<MessageBase> message = ReadServerMessage(transport_, record)) sink_(std::move(message));
  }
}
