#pragma once
// Front-end of the messaging service: push endpoints, messages to players and credentials, the
// player's own messages, and mailing lists.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

// The caller's record of optional message fields, defined with the messaging service.
struct PilvoMessage;

class Nyra_Pilvo : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Pilvo(std::weak_ptr<NyraContext> client);
  ~Nyra_Pilvo() override;

  // Request handlers.
  virtual std::int32_t HandleRegisterEndpoint(NyraRequest& request);
  virtual std::int32_t HandleUnregisterEndpoint(NyraRequest& request);
  virtual std::int32_t HandleSendMessage(NyraRequest& request);
  virtual std::int32_t HandleSendMessageToCredentials(NyraRequest& request);
  virtual std::int32_t HandleRetrieveMessages(NyraRequest& request);
  virtual std::int32_t HandleGetMessage(NyraRequest& request);
  virtual std::int32_t HandleDeleteMessage(NyraRequest& request);
  virtual std::int32_t HandleDeleteMessages(NyraRequest& request);
  virtual std::int32_t HandleUnsubscribe(NyraRequest& request);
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
  virtual std::int32_t UnsubscribeFromList(std::int32_t accountType, const std::string& listName, bool async,
                                           const NyraCallback& callback, void* userData);
  virtual std::int32_t SubscribeToList(std::int32_t accountType, const std::string& listName, bool async,
                                       const NyraCallback& callback, void* userData);
  virtual std::int32_t GetLists(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                const NyraCallback& callback, void* userData);
  virtual std::int32_t GetEndpoints(std::int32_t accountType, std::int32_t forTransport,
                                    std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                    void* userData);
};
