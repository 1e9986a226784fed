#include "online-client/services/Pilvo.h"

#include <json/writer.h>

#include <array>
#include <cstring>
#include <sstream>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Codec.h"

namespace {

// Fixed at compile time, so every thread reads it without a lock.
constexpr std::array<std::string_view, 8> kTransportNames = {"c2dm", "apns", "inbox", "secured",
                                                             "wns",  "mpns", "gcm",   "adm"};

std::string TransportSegment(std::int32_t transport) { return std::string(Pilvo::TransportName(transport)); }

// A parameter whose key the caller chose: "&", the key and the value, both percent-encoded; nothing
// for an empty value.
void AppendFreeParam(std::string& params, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  params += '&';
  vtwebtools::Codec::EncodeUrlRFC3986(key, params);
  params += '=';
  vtwebtools::Codec::EncodeUrlRFC3986(value, params);
}

}  // namespace

Pilvo::Pilvo(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "pilvo", clientIdText, 3) {
  SetBaseUrl(host);
}

Pilvo::~Pilvo() = default;

std::string_view Pilvo::TransportName(std::int32_t transport) {
  if (transport < 0 || static_cast<std::size_t>(transport) >= kTransportNames.size()) return {};
  return kTransportNames[static_cast<std::size_t>(transport)];
}

ServiceRequestPtr Pilvo::NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin) const {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = method;
  request->urlPrefix = "https://";
  return request;
}

std::string Pilvo::CredentialsText(const Json::Value& credentials) {
  std::ostringstream out;
  Json::StyledStreamWriter writer("\t");
  writer.write(out, credentials);
  return out.str();
}

void Pilvo::AppendMessageContent(std::string& params, const PilvoMessage* message, const std::uint8_t* payload,
                                 std::int32_t payloadLength) {
  if (payload && payloadLength >= 1) {
    // The text ends at its first zero byte, and never past the length the caller gave.
    const char* text = reinterpret_cast<const char*>(payload);
    const std::size_t length = strnlen(text, static_cast<std::size_t>(payloadLength));
    AppendEncodedParam(params, "&payload=", std::string(text, length));
    return;
  }
  if (!message) return;
  AppendEncodedParam(params, "&from=", message->fromValue);
  AppendEncodedParam(params, "&body=", message->bodyValue);
  AppendEncodedParam(params, "&reply_to=", message->replyToValue);
  AppendEncodedParam(params, "&attachment=", message->attachmentValue);
  AppendEncodedParam(params, "&sound=", message->soundValue);
  AppendEncodedParam(params, "&launch_button=", message->launchButtonValue);
  AppendEncodedParam(params, "&template=", message->templateValue);
  AppendEncodedParam(params, "&template_args=", message->templateArgsValue);
  for (const auto& [key, value] : message->extraFields) AppendFreeParam(params, key, value);
}

std::int32_t Pilvo::RegisterEndpoint(const std::string& endpoint, std::int32_t transport, const std::string& token,
                                     const NyraRequest* origin) {
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kRegisterEndpoint, ServiceRequest::kPost, origin);
  request->path = "/transports";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  request->path += "/endpoints";
  AppendEncodedParam(request->path, "/", endpoint);
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::UnregisterEndpoint(std::int32_t transport, const std::string& token, const NyraRequest* origin) {
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kUnregisterEndpoint, ServiceRequest::kPost, origin);
  request->path = "/transports";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  request->path += "/endpoints/delete";
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::SendMessage(std::int32_t transport, const std::string& receiverUsername,
                                std::int32_t receiverCredentialType, const std::string& token,
                                const std::string& replaceLabel, const PilvoMessage* message,
                                const std::uint8_t* payload, std::int32_t payloadLength, std::int32_t delay, bool alert,
                                const NyraRequest* origin) {
  const std::string typeName = NyraUtils::MakeAnonymousName(receiverCredentialType);
  if (!IsTransport(transport) || typeName.empty()) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSendMessage, ServiceRequest::kPost, origin);
  request->path = "/messages";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  AppendEncodedParam(request->path, "/", typeName);
  AppendEncodedParam(request->path, ":", receiverUsername);
  std::string& params = request->data;
  AppendEncodedParam(params, "access_token=", token);
  AppendEncodedParam(params, "&replace_label=", replaceLabel);
  AppendEncodedIntParam(params, "&delay=", delay, false);
  if (alert) params += "&alert_lumet=True";
  AppendMessageContent(params, message, payload, payloadLength);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::SendMessageToCredentials(const std::string& token, const std::string& credentials,
                                             const PilvoMessage* message, const std::uint8_t* payload,
                                             std::int32_t payloadLength, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSendMessageToCredentials, ServiceRequest::kPost, origin);
  request->path = "/messages/inbox/multicast";
  std::string& params = request->data;
  AppendEncodedParam(params, "access_token=", token);
  AppendEncodedParam(params, "&credentials=", credentials);
  AppendMessageContent(params, message, payload, payloadLength);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::RetrieveMessages(std::int32_t transport, const std::string& token, std::uint8_t*& body,
                                     std::int32_t& bodyLength, bool deleteAfterRetrieval, const NyraRequest* origin) {
  body = nullptr;
  bodyLength = 0;
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kRetrieveMessages, ServiceRequest::kGet, origin);
  request->path = "/messages";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  request->path += "/me";
  AppendEncodedParam(request->data, "access_token=", token);
  if (deleteAfterRetrieval) request->data += "&delete=1";
  return SendCompleteRequestData(request, body, bodyLength);
}

std::int32_t Pilvo::GetMessage(std::int32_t transport, const std::string& messageId, const std::string& token,
                               std::uint8_t*& body, std::int32_t& bodyLength, const NyraRequest* origin) {
  body = nullptr;
  bodyLength = 0;
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetMessage, ServiceRequest::kGet, origin);
  request->path = "/messages";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  AppendEncodedParam(request->path, "/me/", messageId);
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequestData(request, body, bodyLength);
}

std::int32_t Pilvo::DeleteMessage(std::int32_t transport, const std::string& messageId, const std::string& token,
                                  const NyraRequest* origin) {
  // Without an id the path would name the whole box ("/messages/T/me"): every message would go.
  if (!IsTransport(transport) || messageId.empty()) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteMessage, ServiceRequest::kDelete, origin);
  request->path = "/messages";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  AppendEncodedParam(request->path, "/me/", messageId);
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::DeleteMessages(std::int32_t transport, const std::string& messageIds, const std::string& token,
                                   const NyraRequest* origin) {
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteMessages, ServiceRequest::kDelete, origin);
  request->path = "/messages";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  request->path += "/me";
  AppendEncodedParam(request->data, "access_token=", token);
  AppendEncodedParam(request->data, "&msgids=", messageIds);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::SetListSubscription(const std::string& listName, const std::string& token, bool unsubscribe,
                                        const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kListSubscription, ServiceRequest::kPost, origin);
  request->path = "/lists";
  AppendEncodedParam(request->path, "/", listName);
  request->path += "/me";
  if (unsubscribe) request->path += "/unsubscribe";
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequest(request);
}

std::int32_t Pilvo::GetLists(const std::string& token, std::uint8_t*& body, std::int32_t& bodyLength,
                             const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetLists, ServiceRequest::kGet, origin);
  request->path = "/lists/me";
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequestData(request, body, bodyLength);
}

std::int32_t Pilvo::GetEndpoints(std::int32_t transport, const std::string& token, std::uint8_t*& body,
                                 std::int32_t& bodyLength, const NyraRequest* origin) {
  body = nullptr;
  bodyLength = 0;
  if (!IsTransport(transport)) return NyraResult::kBadParameter;
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetEndpoints, ServiceRequest::kGet, origin);
  request->path = "/transports";
  AppendEncodedParam(request->path, "/", TransportSegment(transport));
  request->path += "/endpoints";
  AppendEncodedParam(request->data, "access_token=", token);
  return SendCompleteRequestData(request, body, bodyLength);
}
