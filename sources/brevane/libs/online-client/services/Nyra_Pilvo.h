#pragma once
// Front-end of the messaging service: push endpoints, messages to players and credentials, the
// player's own messages, and mailing lists. Its client is Pilvo; every operation is authorised for
// the scope "message".
// Its operations take the two forms NyraFrontEnd describes. A send's request carries its message
// record in its state (NyraRequestState::message).
//
// Retrieval in the request form (the inbox's) also hands data-centre instructions ("alter_DC"
// gifts) to the client's data-centre selector, but only those whose "from" the server stamped with
// a trusted system sender (kiv::PlatformConfig::online_trusted_message_senders): a player can send
// the same record to anyone, and it must not move their data centre. An instruction the selector
// took is not handed back, and is deleted on the server unless the retrieval deleted it already.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Pilvo;

class Nyra_Pilvo : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Pilvo(std::weak_ptr<NyraContext> client);
  ~Nyra_Pilvo() override;

  // The retrieval's walk over an answer: the records of the body (none when it is not JSON), each
  // one from a trusted sender offered to selectDataCenter; the ones it takes are left out of kept,
  // and the non-empty text "id" of each of those is added to takenIds.
  struct RetrievedMessages {
    std::vector<NyraResponse> kept;
    std::vector<std::string> takenIds;
  };
  static void SortRetrievedMessages(const std::uint8_t* body, std::int32_t length,
                                    const std::vector<std::string>& trustedSenders,
                                    const std::function<bool(const Json::Value&)>& selectDataCenter,
                                    RetrievedMessages& out);

  // The messaging client, null before the lazy start made it.
  std::shared_ptr<Pilvo> PilvoClient();

  // Request handlers.
  virtual std::int32_t HandleRegisterEndpoint(NyraRequest& request);
  virtual std::int32_t HandleUnregisterEndpoint(NyraRequest& request);
  virtual std::int32_t HandleSendMessage(NyraRequest& request);
  virtual std::int32_t HandleSendMessageToCredentials(NyraRequest& request);
  virtual std::int32_t HandleRetrieveMessages(NyraRequest& request);
  virtual std::int32_t HandleGetMessage(NyraRequest& request);
  virtual std::int32_t HandleDeleteMessage(NyraRequest& request);
  virtual std::int32_t HandleDeleteMessages(NyraRequest& request);
  virtual std::int32_t HandleSetListSubscription(NyraRequest& request);
  virtual std::int32_t HandleGetLists(NyraRequest& request);
  virtual std::int32_t HandleGetEndpoints(NyraRequest& request);

  // Public calls.
  virtual std::int32_t RegisterEndpoint(std::int32_t accountType, const std::string& endpoint, std::int32_t transport,
                                        bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t UnregisterEndpoint(std::int32_t accountType, std::int32_t transport, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t SendMessage(std::int32_t accountType, std::int32_t transport,
                                   const std::string& receiverUsername, std::int32_t receiverCredentialType,
                                   const std::string& replaceLabel, std::int32_t delay, const PilvoMessage* options,
                                   const std::uint8_t* payload, std::int32_t payloadLength, bool alert, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t SendMessageToCredentials(std::int32_t accountType, const Json::Value& credentials,
                                                const PilvoMessage* options, const std::uint8_t* payload,
                                                std::int32_t payloadLength, bool async, const NyraCallback& callback,
                                                void* userData);
  virtual std::int32_t RetrieveMessages(std::int32_t accountType, std::int32_t forTransport,
                                        std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                                        const NyraCallback& callback, void* userData);
  virtual std::int32_t GetMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid,
                                  std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid,
                                     bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteMessages(std::int32_t accountType, std::int32_t forTransport, const std::string& msgids,
                                      bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t SetListSubscription(std::int32_t accountType, const std::string& listName, bool unsubscribe,
                                           bool async, const NyraCallback& callback, void* userData);
  // SetListSubscription with unsubscribe true and false.
  virtual std::int32_t UnsubscribeFromList(std::int32_t accountType, const std::string& listName, bool async,
                                           const NyraCallback& callback, void* userData);
  virtual std::int32_t SubscribeToList(std::int32_t accountType, const std::string& listName, bool async,
                                       const NyraCallback& callback, void* userData);
  virtual std::int32_t GetLists(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                const NyraCallback& callback, void* userData);
  virtual std::int32_t GetEndpoints(std::int32_t accountType, std::int32_t forTransport,
                                    std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                    void* userData);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  // A public call whose arguments passed their tests: 811, the login (-19), the queued form, else
  // the account type's token for the work, which gets the client; a 401 drops the stored token.
  std::int32_t Call(std::int32_t accountType, bool async, const std::function<std::int32_t()>& queue,
                    const std::function<std::int32_t(Pilvo&, const std::string&)>& work);
  // A handler's work past its opening: the request's authorisation, then the work with the client
  // and the token; the result is stored in the request.
  std::int32_t Run(NyraRequest& request, const std::function<std::int32_t(Pilvo&, const std::string&)>& work);
};
