#include "Online/Tasks/Impl/TaskGetMessages.h"

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Pilvo.h"

TaskGetMessages::TaskGetMessages(std::int32_t transport)
    : NyraRequestTask("GetMessagesFromPilvo", 20), transport_(transport) {}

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
