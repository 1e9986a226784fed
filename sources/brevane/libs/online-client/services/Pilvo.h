#pragma once
// The messaging service's client: one HTTPS request per operation (push endpoints per transport,
// messages to a player or to a list of credentials, the player's own messages, mailing lists).
//
// Every variable piece of a path and every parameter value is percent-encoded, and so are the keys
// of a message record's extra fields: a key holding "&" or "=" would otherwise forge parameters.
// Transports outside the table and credential types outside 0 to 22 are refused with -22 instead
// of naming a path. Nothing here logs a token or a message's content.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "online-client/services/BaseServiceManager.h"

// The caller's record of optional message fields of a send. Empty texts are not sent; the extra
// fields follow in key order. The record is read, never changed, and stays the caller's until the
// send has finished.
struct PilvoMessage {
  std::string fromValue;
  std::string bodyValue;
  std::string replyToValue;
  std::string attachmentValue;
  std::string soundValue;
  std::string launchButtonValue;
  std::string templateValue;
  std::string templateArgsValue;
  std::map<std::string, std::string> extraFields;
};

// The transports of the messaging service, by their index into the transport names. Operations
// take a transport as a 32-bit number, so that one outside the names can be refused.
enum PilvoTransport : std::int32_t {
  kPilvoC2dm = 0,
  kPilvoApns = 1,
  kPilvoInbox = 2,
  kPilvoSecured = 3,
  kPilvoWns = 4,
  kPilvoMpns = 5,
  kPilvoGcm = 6,
  kPilvoAdm = 7,
};

class Pilvo : public BaseServiceManager {
 public:
  // Record kinds of the answers.
  static constexpr std::int32_t kMessageRecord = 1;
  static constexpr std::int32_t kListRecord = 2;
  static constexpr std::int32_t kEndpointRecord = 3;

  // The client of the service at the host address the locator gave ("host:port").
  Pilvo(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Pilvo() override;

  // The path segment of a transport ("c2dm", "apns", "inbox", "secured", "wns", "mpns", "gcm",
  // "adm" for 0 to 7); empty outside them.
  static std::string_view TransportName(std::int32_t transport);
  static bool IsTransport(std::int32_t transport) { return !TransportName(transport).empty(); }

  // The operations. Each answers the send's code (0 for 200 and 202, another status, a transfer
  // failure), or -22 for a transport or credential type out of range, or an empty message id of a
  // single deletion. The reads hand back a copy of the answer's bytes (none for an empty answer;
  // the caller frees it with delete[]). origin is the request the operation serves, or null.
  std::int32_t RegisterEndpoint(const std::string& endpoint, std::int32_t transport, const std::string& token,
                                const NyraRequest* origin);
  std::int32_t UnregisterEndpoint(std::int32_t transport, const std::string& token, const NyraRequest* origin);
  // The payload, when given with a positive length, is sent instead of the record: its bytes up to
  // the first zero byte within the length.
  std::int32_t SendMessage(std::int32_t transport, const std::string& receiverUsername,
                           std::int32_t receiverCredentialType, const std::string& token,
                           const std::string& replaceLabel, const PilvoMessage* message, const std::uint8_t* payload,
                           std::int32_t payloadLength, std::int32_t delay, bool alert, const NyraRequest* origin);
  std::int32_t SendMessageToCredentials(const std::string& token, const std::string& credentials,
                                        const PilvoMessage* message, const std::uint8_t* payload,
                                        std::int32_t payloadLength, const NyraRequest* origin);
  std::int32_t RetrieveMessages(std::int32_t transport, const std::string& token, std::uint8_t*& body,
                                std::int32_t& bodyLength, bool deleteAfterRetrieval, const NyraRequest* origin);
  std::int32_t GetMessage(std::int32_t transport, const std::string& messageId, const std::string& token,
                          std::uint8_t*& body, std::int32_t& bodyLength, const NyraRequest* origin);
  std::int32_t DeleteMessage(std::int32_t transport, const std::string& messageId, const std::string& token,
                             const NyraRequest* origin);
  std::int32_t DeleteMessages(std::int32_t transport, const std::string& messageIds, const std::string& token,
                              const NyraRequest* origin);
  std::int32_t SetListSubscription(const std::string& listName, const std::string& token, bool unsubscribe,
                                   const NyraRequest* origin);
  std::int32_t GetLists(const std::string& token, std::uint8_t*& body, std::int32_t& bodyLength,
                        const NyraRequest* origin);
  std::int32_t GetEndpoints(std::int32_t transport, const std::string& token, std::uint8_t*& body,
                            std::int32_t& bodyLength, const NyraRequest* origin);

  // The text a credentials array is sent as: the JSON library's styled stream form (tab
  // indentation, one line for a short array, a final line feed).
  static std::string CredentialsText(const Json::Value& credentials);
  // The message content of a send, appended to a parameter text: the payload, else the record's
  // fields and extra fields, else nothing.
  static void AppendMessageContent(std::string& params, const PilvoMessage* message, const std::uint8_t* payload,
                                   std::int32_t payloadLength);

 private:
  ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin) const;
};
