#include "online-client/services/Nyra_Pilvo.h"

#include "online-client/core/NyraServiceDirectory.h"

Nyra_Pilvo::Nyra_Pilvo(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kMessageIndex) {}

Nyra_Pilvo::~Nyra_Pilvo() = default;

std::int32_t Nyra_Pilvo::HandleRegisterEndpoint(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleUnregisterEndpoint(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleSendMessage(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleSendMessageToCredentials(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleRetrieveMessages(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleGetMessage(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleDeleteMessage(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleDeleteMessages(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleUnsubscribe(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleGetLists(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Pilvo::HandleGetEndpoints(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Pilvo::RegisterEndpoint(std::int32_t, const std::string&, std::int32_t, bool, const NyraCallback&,
                                          void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::UnregisterEndpoint(std::int32_t, std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::SendMessage(std::int32_t, std::int32_t, const std::string&, std::int32_t, const std::string&,
                                     std::int32_t, const PilvoMessage*, const std::uint8_t*, std::int32_t, bool, bool,
                                     const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::SendMessageToCredentials(std::int32_t, const Json::Value&, const PilvoMessage*,
                                                  const std::uint8_t*, std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::RetrieveMessages(std::int32_t, std::int32_t, std::vector<NyraResponse>*, bool, bool,
                                          const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::GetMessage(std::int32_t, std::int32_t, const std::string&, std::vector<NyraResponse>*, bool,
                                    bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::DeleteMessage(std::int32_t, std::int32_t, const std::string&, bool, const NyraCallback&,
                                       void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::DeleteMessages(std::int32_t, std::int32_t, const std::string&, bool, const NyraCallback&,
                                        void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::UnsubscribeFromList(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::SubscribeToList(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::GetLists(std::int32_t, std::vector<NyraResponse>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Pilvo::GetEndpoints(std::int32_t, std::int32_t, std::vector<NyraResponse>*, bool, const NyraCallback&,
                                      void*) {
  return NyraResult::kNoOperation;
}
