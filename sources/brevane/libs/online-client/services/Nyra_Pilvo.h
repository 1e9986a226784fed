#pragma once
// Front-end of the messaging service: push endpoints, messages to players and credentials, the
// player's own messages, and mailing lists. Its client is Pilvo; every operation is authorised for
// the scope "message".
// Its operations take the two forms NyraFrontEnd describes. A send's request carries its message
// record in its state (NyraRequestState::message).
//
// Retrieval in the request form (the inbox's) also hands data-centre instructions ("alter_DC"
// gifts) to the client's data-centre selector, but only those whose "from" the server stamped with
// a trusted system sender (kiv::PlatformConfig::onlineTrustedMessageSenders): a player can send
// the same record to anyone, and it must not move their data centre. An instruction the selector
// took is not handed back, and is deleted on the server unless the retrieval deleted it already.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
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

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. A struct that
  // adds to another's arguments derives from it. The names in the task's parameters that more than
  // one struct, or a request handler too, uses:
  static constexpr char kTransportKey[] = "transport";
  static constexpr char kForTransportKey[] = "forTransport";
  static constexpr char kMsgIdKey[] = "msgid";
  static constexpr char kDeleteAfterRetrievalKey[] = "deleteAfterRetrieval";

  // Op 3510 (GetLists): NyraTaskArgs::AccountArgs.
  // Op 3502 (UnregisterEndpoint).
  struct TransportArgs : NyraTaskArgs::AccountArgs {
    std::int32_t transport = 0;
    static constexpr auto Members() {
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kTransportKey, &TransportArgs::transport)));
    }
  };
  // Op 3501 (RegisterEndpoint).
  struct EndpointArgs : TransportArgs {
    std::string endpoint;
    static constexpr auto Members() {
      return std::tuple_cat(TransportArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("endpoint", &EndpointArgs::endpoint)));
    }
  };
  // Op 3503 (SendMessage); the payload travels as text, the options in the task's slot 1.
  struct SendMessageArgs : TransportArgs {
    std::int32_t receiverCredentialType = 0;
    std::string receiverUsername;
    std::string replaceLabel;
    std::int32_t delay = 0;
    std::string payload;
    bool alert = false;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(TransportArgs::Members(),
                            std::make_tuple(Field("receiver_credential_type", &SendMessageArgs::receiverCredentialType),
                                            Field("receiver_username", &SendMessageArgs::receiverUsername),
                                            Field("replace_label", &SendMessageArgs::replaceLabel),
                                            Field("delay", &SendMessageArgs::delay),
                                            Field(NyraParameterNames::kPayload, &SendMessageArgs::payload),
                                            NyraTaskArgs::TrueTextField("alert_lumet", &SendMessageArgs::alert)));
    }
  };
  // Op 3504 (SendMessageToCredentials).
  struct CredentialsMessageArgs : NyraTaskArgs::AccountArgs {
    Json::Value credentials;
    std::string payload;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(Field("credentials", &CredentialsMessageArgs::credentials),
                                            Field(NyraParameterNames::kPayload, &CredentialsMessageArgs::payload)));
    }
  };
  // Op 3511 (GetEndpoints).
  struct ForTransportArgs : NyraTaskArgs::AccountArgs {
    std::int32_t forTransport = 0;
    static constexpr auto Members() {
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kForTransportKey, &ForTransportArgs::forTransport)));
    }
  };
  // Op 3505 (RetrieveMessages).
  struct RetrieveArgs : ForTransportArgs {
    bool deleteAfterRetrieval = false;
    static constexpr auto Members() {
      return std::tuple_cat(
          ForTransportArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(kDeleteAfterRetrievalKey, &RetrieveArgs::deleteAfterRetrieval)));
    }
  };
  // Op 3507 (DeleteMessage).
  struct MessageArgs : ForTransportArgs {
    std::string msgid;
    static constexpr auto Members() {
      return std::tuple_cat(ForTransportArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kMsgIdKey, &MessageArgs::msgid)));
    }
  };
  // Op 3506 (GetMessage): the flag is carried, but a fetched message is never deleted here.
  struct GetMessageArgs : MessageArgs {
    bool deleteAfterRetrieval = false;
    static constexpr auto Members() {
      return std::tuple_cat(
          MessageArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(kDeleteAfterRetrievalKey, &GetMessageArgs::deleteAfterRetrieval)));
    }
  };
  // Op 3508 (DeleteMessages).
  struct MessagesArgs : ForTransportArgs {
    std::string msgids;
    static constexpr auto Members() {
      return std::tuple_cat(ForTransportArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("msgids", &MessagesArgs::msgids)));
    }
  };
  // Op 3509 (SubscribeToList, UnsubscribeFromList).
  struct ListSubscriptionArgs : NyraTaskArgs::AccountArgs {
    std::string listName;
    bool unsubscribe = false;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(NyraTaskArgs::AccountArgs::Members(),
                            std::make_tuple(Field("listName", &ListSubscriptionArgs::listName),
                                            Field("unsubscribe", &ListSubscriptionArgs::unsubscribe)));
    }
  };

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
