#include "online-client/services/Nyra_Pilvo.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/PlatformConfig.h"
#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/DataCenterSelector.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Pilvo.h"

namespace {

constexpr char kScope[] = "message";

bool IsKnownAccountType(std::int32_t accountType) { return !NyraUtils::MakeAnonymousName(accountType).empty(); }

// Parameter tests of the handlers: exact JSON kinds, an optional one only when present.
bool IsPresent(const Json::Value& params, const char* name) { return params.isMember(name) && !params[name].isNull(); }
bool HasTransport(const Json::Value& params) {
  return NyraServiceFrontEnd::IsSignedInteger(params[Nyra_Pilvo::kTransportKey]) &&
         Pilvo::IsTransport(params[Nyra_Pilvo::kTransportKey].asInt());
}
bool OptionalString(const Json::Value& params, const char* name) {
  return !IsPresent(params, name) || params[name].isString();
}

bool RegisterWellFormed(const Json::Value& p) { return p.isObject() && p["endpoint"].isString() && HasTransport(p); }
bool TransportWellFormed(const Json::Value& p) { return p.isObject() && HasTransport(p); }
bool SendWellFormed(const Json::Value& p) {
  return p.isObject() && HasTransport(p) && p[NyraParameterNames::kUsername].isString() &&
         NyraServiceFrontEnd::IsSignedInteger(p[NyraParameterNames::kCredentialType]) &&
         IsKnownAccountType(p[NyraParameterNames::kCredentialType].asInt()) && OptionalString(p, "replace_label") &&
         (!IsPresent(p, "delay") || NyraServiceFrontEnd::IsSignedInteger(p["delay"])) &&
         OptionalString(p, NyraParameterNames::kPayload) && (!IsPresent(p, "alert_lumet") || p["alert_lumet"].isBool());
}
bool MulticastWellFormed(const Json::Value& p) {
  return p.isObject() && p["credentials"].isArray() && OptionalString(p, NyraParameterNames::kPayload);
}
bool RetrieveWellFormed(const Json::Value& p) {
  return p.isObject() && HasTransport(p) && (!IsPresent(p, "delete") || p["delete"].isBool());
}
bool GetMessageWellFormed(const Json::Value& p) {
  return p.isObject() && HasTransport(p) && p[Nyra_Pilvo::kMsgIdKey].isString();
}
// An empty id would name the whole box.
bool DeleteMessageWellFormed(const Json::Value& p) {
  return GetMessageWellFormed(p) && !p[Nyra_Pilvo::kMsgIdKey].asString().empty();
}
bool DeleteMessagesWellFormed(const Json::Value& p) {
  return p.isObject() && HasTransport(p) && OptionalString(p, "msgids");
}
bool SubscriptionWellFormed(const Json::Value& p) {
  return p.isObject() && p[NyraParameterNames::kName].isString() && p["unsubscribe"].isBool();
}

std::string TextOf(const Json::Value& params, const char* name) {
  return IsPresent(params, name) ? params[name].asString() : std::string();
}

// A payload argument as the queued form keeps it: its text up to the first zero byte within the
// length; empty without bytes.
std::string PayloadText(const std::uint8_t* payload, std::int32_t length) {
  if (!payload || length < 1) return {};
  const char* text = reinterpret_cast<const char*>(payload);
  return std::string(text, strnlen(text, static_cast<std::size_t>(length)));
}

// The caller's list receives the records of an answer the send delivered; a body that is not JSON
// adds none, and the result stays the send's.
void AppendRecords(std::vector<NyraResponse>* list, const std::uint8_t* body, std::int32_t length, std::int32_t kind) {
  if (!list || !body) return;
  BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length), *list, kind);
}

std::int32_t Finish(NyraRequest& request, std::int32_t result) {
  request.State().error = result;
  return result;
}

}  // namespace

Nyra_Pilvo::Nyra_Pilvo(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kMessageIndex) {}

Nyra_Pilvo::~Nyra_Pilvo() = default;

std::shared_ptr<BaseServiceManager> Nyra_Pilvo::MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                  const std::string& clientId) {
  return std::make_shared<Pilvo>(http, host, clientId);
}

std::shared_ptr<Pilvo> Nyra_Pilvo::PilvoClient() {
  // The messaging index only ever holds the messaging client.
  return std::static_pointer_cast<Pilvo>(ServiceClient());
}

void Nyra_Pilvo::SortRetrievedMessages(const std::uint8_t* body, std::int32_t length,
                                       const std::vector<std::string>& trustedSenders,
                                       const std::function<bool(const Json::Value&)>& selectDataCenter,
                                       RetrievedMessages& out) {
  std::vector<NyraResponse> records;
  if (body && length > 0 &&
      BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length), records,
                                        Pilvo::kMessageRecord) != 0)
    records.clear();
  for (NyraResponse& record : records) {
    const Json::Value& message = record.value;
    const bool trusted =
        message.isObject() && message["from"].isString() &&
        std::find(trustedSenders.begin(), trustedSenders.end(), message["from"].asString()) != trustedSenders.end();
    if (!trusted || !selectDataCenter || !selectDataCenter(message)) {
      out.kept.push_back(std::move(record));
      continue;
    }
    const Json::Value& id = message[NyraParameterNames::kId];
    if (id.isString() && !id.asString().empty()) out.takenIds.push_back(id.asString());
  }
}

// ---- The frames of the two forms ----

std::int32_t Nyra_Pilvo::Call(std::int32_t accountType, bool async, const std::function<std::int32_t()>& queue,
                              const std::function<std::int32_t(Pilvo&, const std::string&)>& work) {
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) return queue();
  if (const std::int32_t authorised = Authorize(accountType, kScope); authorised != 0) return authorised;
  Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>();
  if (!auth) return NyraResult::kNoOperation;
  std::string token;
  if (const std::int32_t found = auth->GetAccessToken(accountType, token); found != 0) return found;
  const std::shared_ptr<Pilvo> pilvo = PilvoClient();
  if (!pilvo) return NyraResult::kClientGone;
  const std::int32_t result = work(*pilvo, token);
  ForgetRefusedToken(accountType, result);
  return result;
}

std::int32_t Nyra_Pilvo::Run(NyraRequest& request,
                             const std::function<std::int32_t(Pilvo&, const std::string&)>& work) {
  std::string token;
  bool fromStore = false;
  if (const std::int32_t authorised = AuthorizeRequest(request, kScope, token, fromStore); authorised != 0)
    return authorised;
  const std::shared_ptr<Pilvo> pilvo = PilvoClient();
  if (!pilvo || client.expired()) return Finish(request, NyraResult::kClientGone);
  const std::int32_t result = work(*pilvo, token);
  if (fromStore) ForgetRefusedToken(request.State().params[NyraParameterNames::kAccountType].asInt(), result);
  return Finish(request, result);
}

// ---- Request handlers ----

std::int32_t Nyra_Pilvo::HandleRegisterEndpoint(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kRegisterEndpoint, kInitialized, &RegisterWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::string endpoint = params["endpoint"].asString();
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.RegisterEndpoint(endpoint, transport, token, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleUnregisterEndpoint(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kUnregisterEndpoint, kInitialized, &TransportWellFormed}, [&](NyraContext&) {
    const std::int32_t transport = request.State().params[Nyra_Pilvo::kTransportKey].asInt();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.UnregisterEndpoint(transport, token, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleSendMessage(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSendMessage, kInitialized, &SendWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    const std::string username = params[NyraParameterNames::kUsername].asString();
    const std::int32_t credentialType = params[NyraParameterNames::kCredentialType].asInt();
    const std::string replaceLabel = TextOf(params, "replace_label");
    const std::int32_t delay = IsPresent(params, "delay") ? params["delay"].asInt() : 0;
    const std::string payload = TextOf(params, NyraParameterNames::kPayload);
    const bool alert = IsPresent(params, "alert_lumet") && params["alert_lumet"].asBool();
    const PilvoMessage* message = request.State().message;
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.SendMessage(transport, username, credentialType, token, replaceLabel, message,
                               reinterpret_cast<const std::uint8_t*>(payload.c_str()),
                               static_cast<std::int32_t>(payload.size()), delay, alert, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleSendMessageToCredentials(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSendMessageToCredentials, kInitialized, &MulticastWellFormed},
                [&](NyraContext&) {
                  const Json::Value& params = request.State().params;
                  const std::string credentials = Pilvo::CredentialsText(params["credentials"]);
                  const std::string payload = TextOf(params, NyraParameterNames::kPayload);
                  const PilvoMessage* message = request.State().message;
                  return Run(request, [&](Pilvo& pilvo, const std::string& token) {
                    return pilvo.SendMessageToCredentials(token, credentials, message,
                                                          reinterpret_cast<const std::uint8_t*>(payload.c_str()),
                                                          static_cast<std::int32_t>(payload.size()), &request);
                  });
                });
}

std::int32_t Nyra_Pilvo::HandleRetrieveMessages(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kRetrieveMessages, kInitialized, &RetrieveWellFormed}, [&](NyraContext& held) {
    const Json::Value& params = request.State().params;
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    const bool deleteAfter = IsPresent(params, "delete") && params["delete"].asBool();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      std::uint8_t* raw = nullptr;
      std::int32_t length = 0;
      std::int32_t result = pilvo.RetrieveMessages(transport, token, raw, length, deleteAfter, &request);
      const std::unique_ptr<std::uint8_t[]> body(raw);
      RetrievedMessages sorted;
      if (result == 0) {
        DataCenterSelector* selector = held.GetDataCenterSelector();
        SortRetrievedMessages(
            body.get(), length, kiv::PlatformConfig::Instance().onlineTrustedMessageSenders,
            [selector](const Json::Value& message) { return selector && selector->SelectDataCenter(message); }, sorted);
        // One deletion after another, each answered before the next; the last one's code is the result.
        if (!deleteAfter) {
          for (const std::string& id : sorted.takenIds) result = pilvo.DeleteMessage(transport, id, token, &request);
        }
      }
      request.SetResponses(sorted.kept);
      return result;
    });
  });
}

std::int32_t Nyra_Pilvo::HandleGetMessage(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetMessage, kInitialized, &GetMessageWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    const std::string id = params[Nyra_Pilvo::kMsgIdKey].asString();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      std::uint8_t* raw = nullptr;
      std::int32_t length = 0;
      const std::int32_t result = pilvo.GetMessage(transport, id, token, raw, length, &request);
      const std::unique_ptr<std::uint8_t[]> body(raw);
      std::vector<NyraResponse> records;
      if (result == 0) AppendRecords(&records, body.get(), length, Pilvo::kMessageRecord);
      request.SetResponses(records);
      return result;
    });
  });
}

std::int32_t Nyra_Pilvo::HandleDeleteMessage(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kDeleteMessage, kInitialized, &DeleteMessageWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    const std::string id = params[Nyra_Pilvo::kMsgIdKey].asString();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.DeleteMessage(transport, id, token, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleDeleteMessages(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kDeleteMessages, kInitialized, &DeleteMessagesWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::int32_t transport = params[Nyra_Pilvo::kTransportKey].asInt();
    const std::string ids = TextOf(params, "msgids");
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.DeleteMessages(transport, ids, token, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleSetListSubscription(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kListSubscription, kInitialized, &SubscriptionWellFormed}, [&](NyraContext&) {
    const Json::Value& params = request.State().params;
    const std::string name = params[NyraParameterNames::kName].asString();
    const bool unsubscribe = params["unsubscribe"].asBool();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      return pilvo.SetListSubscription(name, token, unsubscribe, &request);
    });
  });
}

std::int32_t Nyra_Pilvo::HandleGetLists(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetLists, kInitialized, nullptr}, [&](NyraContext&) {
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      std::uint8_t* raw = nullptr;
      std::int32_t length = 0;
      const std::int32_t result = pilvo.GetLists(token, raw, length, &request);
      const std::unique_ptr<std::uint8_t[]> body(raw);
      std::vector<NyraResponse> records;
      if (result == 0) AppendRecords(&records, body.get(), length, Pilvo::kListRecord);
      request.SetResponses(records);
      return result;
    });
  });
}

std::int32_t Nyra_Pilvo::HandleGetEndpoints(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetEndpoints, kInitialized, &TransportWellFormed}, [&](NyraContext&) {
    const std::int32_t transport = request.State().params[Nyra_Pilvo::kTransportKey].asInt();
    return Run(request, [&](Pilvo& pilvo, const std::string& token) {
      std::uint8_t* raw = nullptr;
      std::int32_t length = 0;
      const std::int32_t result = pilvo.GetEndpoints(transport, token, raw, length, &request);
      const std::unique_ptr<std::uint8_t[]> body(raw);
      std::vector<NyraResponse> records;
      if (result == 0) AppendRecords(&records, body.get(), length, Pilvo::kEndpointRecord);
      request.SetResponses(records);
      return result;
    });
  });
}

// ---- Public calls ----

std::int32_t Nyra_Pilvo::RegisterEndpoint(std::int32_t accountType, const std::string& endpoint, std::int32_t transport,
                                          bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (endpoint.empty() || !Pilvo::IsTransport(transport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kRegisterEndpoint,
                         NyraTaskArgs::ToTask(EndpointArgs{{{accountType}, transport}, endpoint}), nullptr, nullptr,
                         callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        return pilvo.RegisterEndpoint(endpoint, transport, token, nullptr);
      });
}

std::int32_t Nyra_Pilvo::UnregisterEndpoint(std::int32_t accountType, std::int32_t transport, bool async,
                                            const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!Pilvo::IsTransport(transport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kUnregisterEndpoint,
                         NyraTaskArgs::ToTask(TransportArgs{{accountType}, transport}), nullptr, nullptr, callback,
                         userData);
      },
      [&](Pilvo& pilvo, const std::string& token) { return pilvo.UnregisterEndpoint(transport, token, nullptr); });
}

std::int32_t Nyra_Pilvo::SendMessage(std::int32_t accountType, std::int32_t transport,
                                     const std::string& receiverUsername, std::int32_t receiverCredentialType,
                                     const std::string& replaceLabel, std::int32_t delay, const PilvoMessage* options,
                                     const std::uint8_t* payload, std::int32_t payloadLength, bool alert, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (receiverUsername.empty() || !Pilvo::IsTransport(transport) || !IsKnownAccountType(receiverCredentialType))
    return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kSendMessage,
                         NyraTaskArgs::ToTask(SendMessageArgs{{{accountType}, transport},
                                                              receiverCredentialType,
                                                              receiverUsername,
                                                              replaceLabel,
                                                              delay,
                                                              PayloadText(payload, payloadLength),
                                                              alert}),
                         const_cast<PilvoMessage*>(options), nullptr, callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        // A length without bytes is no payload: there is nothing to read.
        const std::int32_t length = payload ? payloadLength : 0;
        return pilvo.SendMessage(transport, receiverUsername, receiverCredentialType, token, replaceLabel, options,
                                 payload, length, delay, alert, nullptr);
      });
}

std::int32_t Nyra_Pilvo::SendMessageToCredentials(std::int32_t accountType, const Json::Value& credentials,
                                                  const PilvoMessage* options, const std::uint8_t* payload,
                                                  std::int32_t payloadLength, bool async, const NyraCallback& callback,
                                                  void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!credentials.isArray()) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kSendMessageToCredentials,
                         NyraTaskArgs::ToTask(
                             CredentialsMessageArgs{{accountType}, credentials, PayloadText(payload, payloadLength)}),
                         const_cast<PilvoMessage*>(options), nullptr, callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        const std::int32_t length = payload ? payloadLength : 0;
        return pilvo.SendMessageToCredentials(token, Pilvo::CredentialsText(credentials), options, payload, length,
                                              nullptr);
      });
}

std::int32_t Nyra_Pilvo::RetrieveMessages(std::int32_t accountType, std::int32_t forTransport,
                                          std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                                          const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!Pilvo::IsTransport(forTransport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kRetrieveMessages,
                         NyraTaskArgs::ToTask(RetrieveArgs{{{accountType}, forTransport}, deleteAfterRetrieval}),
                         nullptr, nullptr, callback, userData, resultList);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        std::uint8_t* raw = nullptr;
        std::int32_t length = 0;
        const std::int32_t result =
            pilvo.RetrieveMessages(forTransport, token, raw, length, deleteAfterRetrieval, nullptr);
        const std::unique_ptr<std::uint8_t[]> body(raw);
        if (result == 0) AppendRecords(resultList, body.get(), length, Pilvo::kMessageRecord);
        return result;
      });
}

std::int32_t Nyra_Pilvo::GetMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid,
                                    std::vector<NyraResponse>* resultList, bool deleteAfterRetrieval, bool async,
                                    const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (msgid.empty() || !Pilvo::IsTransport(forTransport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(
            NyraOpCodes::kGetMessage,
            NyraTaskArgs::ToTask(GetMessageArgs{{{{accountType}, forTransport}, msgid}, deleteAfterRetrieval}), nullptr,
            nullptr, callback, userData, resultList);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        std::uint8_t* raw = nullptr;
        std::int32_t length = 0;
        const std::int32_t result = pilvo.GetMessage(forTransport, msgid, token, raw, length, nullptr);
        const std::unique_ptr<std::uint8_t[]> body(raw);
        if (result == 0) AppendRecords(resultList, body.get(), length, Pilvo::kMessageRecord);
        return result;
      });
}

std::int32_t Nyra_Pilvo::DeleteMessage(std::int32_t accountType, std::int32_t forTransport, const std::string& msgid,
                                       bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (msgid.empty() || !Pilvo::IsTransport(forTransport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kDeleteMessage,
                         NyraTaskArgs::ToTask(MessageArgs{{{accountType}, forTransport}, msgid}), nullptr, nullptr,
                         callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) { return pilvo.DeleteMessage(forTransport, msgid, token, nullptr); });
}

std::int32_t Nyra_Pilvo::DeleteMessages(std::int32_t accountType, std::int32_t forTransport, const std::string& msgids,
                                        bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!Pilvo::IsTransport(forTransport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kDeleteMessages,
                         NyraTaskArgs::ToTask(MessagesArgs{{{accountType}, forTransport}, msgids}), nullptr, nullptr,
                         callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        return pilvo.DeleteMessages(forTransport, msgids, token, nullptr);
      });
}

std::int32_t Nyra_Pilvo::SetListSubscription(std::int32_t accountType, const std::string& listName, bool unsubscribe,
                                             bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (listName.empty()) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kListSubscription,
                         NyraTaskArgs::ToTask(ListSubscriptionArgs{{accountType}, listName, unsubscribe}), nullptr,
                         nullptr, callback, userData);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        return pilvo.SetListSubscription(listName, token, unsubscribe, nullptr);
      });
}

std::int32_t Nyra_Pilvo::UnsubscribeFromList(std::int32_t accountType, const std::string& listName, bool async,
                                             const NyraCallback& callback, void* userData) {
  return SetListSubscription(accountType, listName, true, async, callback, userData);
}

std::int32_t Nyra_Pilvo::SubscribeToList(std::int32_t accountType, const std::string& listName, bool async,
                                         const NyraCallback& callback, void* userData) {
  return SetListSubscription(accountType, listName, false, async, callback, userData);
}

std::int32_t Nyra_Pilvo::GetLists(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                  const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kGetLists, NyraTaskArgs::ToTask(NyraTaskArgs::AccountArgs{accountType}), nullptr,
                         nullptr, callback, userData, resultList);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        std::uint8_t* raw = nullptr;
        std::int32_t length = 0;
        const std::int32_t result = pilvo.GetLists(token, raw, length, nullptr);
        const std::unique_ptr<std::uint8_t[]> body(raw);
        if (result == 0) AppendRecords(resultList, body.get(), length, Pilvo::kListRecord);
        return result;
      });
}

std::int32_t Nyra_Pilvo::GetEndpoints(std::int32_t accountType, std::int32_t forTransport,
                                      std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                      void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!Pilvo::IsTransport(forTransport)) return NyraResult::kBadParameter;
  return Call(
      accountType, async,
      [&] {
        return QueueTask(NyraOpCodes::kGetEndpoints,
                         NyraTaskArgs::ToTask(ForTransportArgs{{accountType}, forTransport}), nullptr, nullptr,
                         callback, userData, resultList);
      },
      [&](Pilvo& pilvo, const std::string& token) {
        std::uint8_t* raw = nullptr;
        std::int32_t length = 0;
        const std::int32_t result = pilvo.GetEndpoints(forTransport, token, raw, length, nullptr);
        const std::unique_ptr<std::uint8_t[]> body(raw);
        if (result == 0) AppendRecords(resultList, body.get(), length, Pilvo::kEndpointRecord);
        return result;
      });
}
