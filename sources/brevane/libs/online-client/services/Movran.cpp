#include "online-client/services/Movran.h"

#include <charconv>
#include <memory>
#include <utility>

#include "online-client/core/NyraOpCodes.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

constexpr char kScheme[] = "https://";

void AppendDecimal(std::string& out, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

// ---- Query ----

Movran::Query::Query(std::string& out, std::string_view token) : out_(out) {
  if (token.empty()) return;
  out_ += "access_token=";
  vtwebtools::Codec::EncodeUrlRFC3986(token, out_);
}

Movran::Query& Movran::Query::Text(std::string_view prefix, std::string_view value) {
  if (value.empty()) return *this;
  out_ += prefix;
  vtwebtools::Codec::EncodeUrlRFC3986(value, out_);
  return *this;
}

Movran::Query& Movran::Query::Unsigned(std::string_view prefix, std::uint32_t value) {
  if (value == 0) return *this;
  out_ += prefix;
  AppendDecimal(out_, value);
  return *this;
}

Movran::Query& Movran::Query::Signed(std::string_view prefix, std::int32_t value) {
  if (value < 1) return *this;
  out_ += prefix;
  AppendDecimal(out_, static_cast<std::uint64_t>(value));
  return *this;
}

Movran::Query& Movran::Query::Boolean(std::string_view prefix, bool value) {
  out_ += prefix;
  out_ += value ? "True" : "False";
  return *this;
}

Movran::Query& Movran::Query::Flag(std::string_view prefix, bool value) {
  if (value) Boolean(prefix, true);
  return *this;
}

Movran::Query& Movran::Query::Extra(const std::map<std::string, std::string>* fields) {
  if (!fields) return *this;
  for (const auto& [key, value] : *fields) {
    out_ += '&';
    if (value.empty()) continue;
    vtwebtools::Codec::EncodeUrlRFC3986(key, out_);
    out_ += '=';
    vtwebtools::Codec::EncodeUrlRFC3986(value, out_);
  }
  return *this;
}

void Movran::AppendSegment(std::string& path, std::string_view value) { AppendPrefixed(path, "/", value); }

void Movran::AppendPrefixed(std::string& path, std::string_view prefix, std::string_view value) {
  if (value.empty()) return;
  path += prefix;
  vtwebtools::Codec::EncodeUrlRFC3986(value, path);
}

void Movran::CreateEventParams(std::string& out, const std::string& token, const std::string& name,
                               const std::string& description, const std::string& category,
                               const std::string& startDate, const std::string& endDate, const std::string& groupId,
                               const std::string& tournament, const std::map<std::string, std::string>* extraFields) {
  Query(out, token)
      .Text("&name=", name)
      .Text("&category=", category)
      .Text("&description=", description)
      .Text("&start_date=", startDate)
      .Text("&end_date=", endDate)
      .Text("&group_id=", groupId)
      .Text("&tournament=", tournament)
      .Extra(extraFields);
}

// ---- The client ----

Movran::Movran(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "movran", clientIdText, 3) {
  SetBaseUrl(host);
}

Movran::~Movran() = default;

ServiceRequestPtr Movran::NewRequest(std::int32_t opCode, std::int32_t method, std::string path,
                                     const NyraRequest* request) const {
  auto made = std::make_shared<ServiceRequest>(request);
  made->opCode = opCode;
  made->method = method;
  made->urlPrefix = kScheme;
  made->path = std::move(path);
  return made;
}

std::int32_t Movran::SendForBytes(const ServiceRequestPtr& request, std::string& answer) {
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  const std::int32_t result = SendCompleteRequestData(request, bytes, size);
  const std::unique_ptr<std::uint8_t[]> owned(bytes);
  answer.assign(reinterpret_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(size) : 0);
  return result;
}

// ---- Accounts, walls, feeds and trophies ----

std::int32_t Movran::UpdateAccount(const std::string& token, const std::string& username, const std::string& language,
                                   const std::string& country, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kUpdateAccount, ServiceRequest::kPost, "/accounts/me", request);
  Query(sent->data, token).Text("&name=", username).Text("&language=", language).Text("&country=", country);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetAccount(std::string& answer, const std::string& token, const std::string& credential,
                                const NyraRequest* request) {
  std::string path;
  AppendPrefixed(path, "/accounts/", credential);
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetAccount, ServiceRequest::kGet, std::move(path), request);
  Query(sent->data, token);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::SetStatusLine(const std::string& token, const std::string& statusLine,
                                   const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kSetStatusLine, ServiceRequest::kPost, "/accounts/me/status_line", request);
  Query(sent->data, token).Text("&status_line=", statusLine);
  return SendCompleteRequest(sent);
}

namespace {

// "/{object type name}/{object id}/wall".
std::string WallPath(std::int32_t objectType, const std::string& objectId) {
  std::string path;
  Movran::AppendSegment(path, Movran::SocialObjectTypeNames[static_cast<std::size_t>(objectType)]);
  Movran::AppendSegment(path, objectId);
  path += "/wall";
  return path;
}

}  // namespace

std::int32_t Movran::PostToWall(std::int32_t objectType, const std::string& objectId, const std::string& token,
                                const std::string& text, const std::string& language, const NyraRequest* request) {
  if (!InTable(SocialObjectTypeNames, objectType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kPostToWall, ServiceRequest::kPost, WallPath(objectType, objectId), request);
  Query(sent->data, token).Text("&text=", text).Text("&language=", language);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetWall(std::string& answer, std::int32_t objectType, const std::string& objectId,
                             const std::string& token, const std::string& sortType, const std::string& language,
                             const NyraRequest* request) {
  if (!InTable(SocialObjectTypeNames, objectType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetWall, ServiceRequest::kGet, WallPath(objectType, objectId), request);
  Query(sent->data, token).Text("&sort_type=", sortType).Text("&language=", language);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetFeed(std::string& answer, const std::string& credential, const std::string& token,
                             const std::string& sortType, const std::string& language, std::int32_t connectionType,
                             const NyraRequest* request) {
  std::string path;
  AppendPrefixed(path, "/accounts/", credential);
  path += "/feed";
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetFeed, ServiceRequest::kGet, std::move(path), request);
  Query(sent->data, token)
      .Text("&sort_type=", sortType)
      .Text("&language=", language)
      .Signed("&connection_type=", connectionType);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::AddTrophy(const std::string& credential, const std::string& token, const std::string& trophyId,
                               const NyraRequest* request) {
  std::string path = "/accounts";
  AppendSegment(path, credential);
  path += "/trophies";
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kAddTrophy, ServiceRequest::kPost, std::move(path), request);
  Query(sent->data, token).Text("&trophy_id=", trophyId);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetTrophies(std::string& answer, const std::string& credential, const std::string& token,
                                 const std::string& game, const NyraRequest* request) {
  std::string path = "/accounts";
  AppendSegment(path, credential);
  path += "/trophies";
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetTrophies, ServiceRequest::kGet, std::move(path), request);
  Query(sent->data, token).Text("&game=", game);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::VoteWallActivity(std::int32_t objectType, const std::string& objectId, const std::string& token,
                                      const std::string& activityId, const std::string& activityType,
                                      const NyraRequest* request) {
  if (!InTable(SocialObjectTypeNames, objectType)) return NyraResult::kBadParameter;
  std::string path = WallPath(objectType, objectId);
  AppendSegment(path, activityId);
  path += "/vote";
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kVoteWallActivity, ServiceRequest::kPost, std::move(path), request);
  Query(sent->data, token).Text("&activity_type=", activityType);
  return SendCompleteRequest(sent);
}

// ---- Events and tournaments ----

namespace {

std::string EventPath(const std::string& eventId, std::string_view ending = {}) {
  std::string path = "/events";
  Movran::AppendSegment(path, eventId);
  path += ending;
  return path;
}

// The paths of ops 4045 to 4047, which start empty: "/events/{id}" and "/participants/{id}", each
// left out with an empty id, then the ending.
std::string ParticipantPath(const std::string& eventId, const std::string& participantId, std::string_view ending) {
  std::string path;
  Movran::AppendPrefixed(path, "/events/", eventId);
  Movran::AppendPrefixed(path, "/participants/", participantId);
  path += ending;
  return path;
}

}  // namespace

std::int32_t Movran::CreateEvent(std::string& answer, const std::string& token, const std::string& name,
                                 const std::string& description, const std::string& category,
                                 const std::string& startDate, const std::string& endDate, const std::string& groupId,
                                 const std::string& tournament, const std::map<std::string, std::string>* extraFields,
                                 const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kCreateEvent, ServiceRequest::kPost, "/events", request);
  CreateEventParams(sent->data, token, name, description, category, startDate, endDate, groupId, tournament,
                    extraFields);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::UpdateEvent(std::string& answer, const std::string& token, const std::string& eventId,
                                 const std::string& name, const std::string& description, const std::string& category,
                                 const std::string& startDate, const std::string& endDate, const std::string& groupId,
                                 const std::string& tournament, const std::map<std::string, std::string>* extraFields,
                                 const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kUpdateEvent, ServiceRequest::kPost, EventPath(eventId), request);
  CreateEventParams(sent->data, token, name, description, category, startDate, endDate, groupId, tournament,
                    extraFields);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::DeleteEvent(const std::string& token, const std::string& eventId, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kDeleteEvent, ServiceRequest::kPost, EventPath(eventId, "/delete"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetEvent(std::string& answer, const std::string& token, const std::string& eventId,
                              const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetEvent, ServiceRequest::kGet, EventPath(eventId), request);
  Query(sent->data, token);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetEvents(std::string& answer, const std::string& token, const std::string& eventIds,
                               const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetEvents, ServiceRequest::kGet, "/events", request);
  Query(sent->data, token).Text("&event_ids=", eventIds);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::SearchEvents(std::string& answer, const std::string& token, const std::string& category,
                                  const std::string& status, const std::string& keywords, std::uint32_t limit,
                                  std::uint32_t offset, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kSearchEvents, ServiceRequest::kGet, "/events", request);
  Query(sent->data, token)
      .Text("&category=", category)
      .Text("&status=", status)
      .Text("&keywords=", keywords)
      .Unsigned("&offset=", offset)
      .Unsigned("&limit=", limit);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::SetEventTournament(std::string& answer, const std::string& token, const std::string& eventId,
                                        const std::string& eventType, const std::string& leaderboard,
                                        std::int32_t deliveryType, const NyraRequest* request) {
  if (!InTable(DeliveryTypeNames, deliveryType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kSetEventTournament, ServiceRequest::kPost, EventPath(eventId, "/tournament"), request);
  Query(sent->data, token)
      .Text("&type=", eventType)
      .Text("&leaderboard=", leaderboard)
      .Text("&delivery=", DeliveryTypeNames[static_cast<std::size_t>(deliveryType)]);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::SetEventAwards(const std::string& token, const std::string& eventId, std::uint32_t startRank,
                                    std::uint32_t endRank, const std::string& gifts, const std::string& percentile,
                                    const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kSetEventAwards, ServiceRequest::kPost, EventPath(eventId, "/awards"), request);
  Query(sent->data, token)
      .Unsigned("&start_rank=", startRank)
      .Unsigned("&end_rank=", endRank)
      .Text("&gifts=", gifts)
      .Text("&percentile=", percentile);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::DeleteEventAwards(const std::string& token, const std::string& eventId, std::uint32_t startRank,
                                       const NyraRequest* request) {
  std::string path = EventPath(eventId, "/awards");
  Query(path, {}).Unsigned("&start_rank=", startRank);
  path += "/delete";
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kDeleteEventAwards, ServiceRequest::kPost, std::move(path), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::AddEventParticipant(const std::string& token, const std::string& eventId,
                                         const std::string& participantId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kAddEventParticipant, ServiceRequest::kPost,
                                            ParticipantPath(eventId, participantId, {}), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetMyEventAwards(std::string& answer, const std::string& token, const std::string& eventId,
                                      const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetMyEventAwards, ServiceRequest::kPost,
                                            ParticipantPath(eventId, {}, "/awards/me"), request);
  Query(sent->data, token);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::AwardEventParticipant(std::string& answer, const std::string& token, const std::string& eventId,
                                           const std::string& participantId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kAwardEventParticipant, ServiceRequest::kPost,
                                            ParticipantPath(eventId, participantId, "/award"), request);
  Query(sent->data, token);
  return SendCompleteRequestString(sent, answer);
}

// ---- Connections, imports and requests ----

namespace {

// "/accounts/me/connections/{type name}".
std::string ConnectionsPath(std::int32_t connectionType) {
  std::string path = "/accounts/me/connections";
  Movran::AppendSegment(path, Movran::ConnectionTypeNames[static_cast<std::size_t>(connectionType)]);
  return path;
}

std::string_view RequestTypeName(std::int32_t requestType) {
  return Movran::RequestTypeNames[static_cast<std::size_t>(requestType)];
}

}  // namespace

std::int32_t Movran::AddConnection(const std::string& token, std::int32_t connectionType,
                                   const std::string& targetCredential, const std::string& requesterCredential,
                                   const std::string& requiredApproval, bool alert, const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kAddConnection, ServiceRequest::kPost, ConnectionsPath(connectionType), request);
  Query(sent->data, token)
      .Text("&target_credential=", targetCredential)
      .Text("&requester_credential=", requesterCredential)
      .Text("&required_approval=", requiredApproval)
      .Flag("&alert_lumet=", alert);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::DeleteConnection(const std::string& token, std::int32_t connectionType,
                                      const std::string& targetCredential, const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  std::string path = ConnectionsPath(connectionType);
  AppendSegment(path, targetCredential);
  path += "/delete";
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kDeleteConnection, ServiceRequest::kPost, std::move(path), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetConnection(const std::string& token, std::int32_t connectionType,
                                   const std::string& targetCredential, const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  std::string path = ConnectionsPath(connectionType);
  AppendSegment(path, targetCredential);
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetConnection, ServiceRequest::kGet, std::move(path), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::ImportConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                                       const std::string& fromCredential, const std::string& secret,
                                       const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kImportConnections, ServiceRequest::kPost,
                                            ConnectionsPath(connectionType) + "/import", request);
  Query(sent->data, token).Text("&from_credential=", fromCredential).Text("&secret=", secret);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::ImportAccount(std::string& answer, const std::string& token, const std::string& fromCredential,
                                   const std::string& secret, const std::string& importType,
                                   const NyraRequest* request) {
  std::string path = "/accounts/me/import";
  AppendSegment(path, importType);
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kImportAccount, ServiceRequest::kPost, std::move(path), request);
  Query(sent->data, token).Text("&from_credential=", fromCredential).Text("&secret=", secret);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                                    std::uint32_t limit, std::uint32_t offset, const std::string& game, bool online,
                                    std::uint32_t secondsSinceLastLogin, const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetConnections, ServiceRequest::kGet, ConnectionsPath(connectionType), request);
  Query query(sent->data, token);
  query.Unsigned("&offset=", offset)
      .Unsigned("&limit=", limit)
      .Text("&game=", game)
      .Unsigned("&seconds_since_last_login=", secondsSinceLastLogin);
  if (online) sent->data += "&online=1";
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetRequests(std::string& answer, const std::string& token, std::int32_t requestType,
                                 std::uint32_t limit, std::uint32_t offset, const std::string& status,
                                 const NyraRequest* request) {
  if (!InTable(RequestTypeNames, requestType)) return NyraResult::kBadParameter;
  std::string path = "/accounts/me/requests";
  AppendSegment(path, RequestTypeName(requestType));
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetRequests, ServiceRequest::kGet, std::move(path), request);
  Query(sent->data, token).Unsigned("&offset=", offset).Unsigned("&limit=", limit).Text("&status=", status);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetSentRequests(std::string& answer, const std::string& token, std::int32_t requestType,
                                     std::uint32_t limit, std::uint32_t offset, const NyraRequest* request) {
  if (!InTable(RequestTypeNames, requestType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetSentRequests, ServiceRequest::kGet, "/accounts/me/requests/sent", request);
  Query(sent->data, token)
      .Unsigned("&offset=", offset)
      .Unsigned("&limit=", limit)
      .Text("&request_type=", RequestTypeName(requestType));
  return SendForBytes(sent, answer);
}

namespace {

// "{root}/{id}{ending}".
std::string RequestPath(std::string_view root, const std::string& requestId, std::string_view ending) {
  std::string path(root);
  Movran::AppendSegment(path, requestId);
  path += ending;
  return path;
}

}  // namespace

std::int32_t Movran::CancelRequest(const std::string& token, const std::string& requestId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kCancelRequest, ServiceRequest::kPost,
                                            RequestPath("/accounts/me/requests/sent", requestId, "/cancel"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::AcceptRequest(const std::string& token, const std::string& requestId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kAcceptRequest, ServiceRequest::kPost,
                                            RequestPath("/accounts/me/requests", requestId, "/accept"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::RejectRequest(const std::string& token, const std::string& requestId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kRejectRequest, ServiceRequest::kPost,
                                            RequestPath("/accounts/me/requests", requestId, "/reject"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::IgnoreRequest(const std::string& token, const std::string& requestId, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kIgnoreRequest, ServiceRequest::kPost,
                                            RequestPath("/accounts/me/requests", requestId, "/ignore"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::CountConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                                      const std::string& game, std::uint32_t secondsSinceLastLogin,
                                      const std::string& online, const NyraRequest* request) {
  if (!InTable(ConnectionTypeNames, connectionType)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kCountConnections, ServiceRequest::kGet,
                                            ConnectionsPath(connectionType) + "/count", request);
  Query(sent->data, token)
      .Text("&game=", game)
      .Unsigned("&seconds_since_last_login=", secondsSinceLastLogin)
      .Text("&online=", online);
  return SendCompleteRequestString(sent, answer);
}

// ---- Groups and clans ----

namespace {

// "/groups/{id}{ending}".
std::string GroupPath(const std::string& groupId, std::string_view ending = {}) {
  std::string path = "/groups";
  Movran::AppendSegment(path, groupId);
  path += ending;
  return path;
}

// "/groups/{id}/members/{credential}{ending}".
std::string MemberPath(const std::string& groupId, const std::string& credential, std::string_view ending = {}) {
  std::string path = GroupPath(groupId);
  Movran::AppendPrefixed(path, "/members/", credential);
  path += ending;
  return path;
}

// "/groups/{id}/fields/{field}".
std::string FieldPath(const std::string& groupId, const std::string& field) {
  std::string path = GroupPath(groupId);
  Movran::AppendPrefixed(path, "/fields/", field);
  return path;
}

// "/groups/categories/{category}/find/{ending}".
std::string FindPath(const std::string& category, std::string_view ending) {
  std::string path = "/groups/categories";
  Movran::AppendSegment(path, category);
  path += "/find/";
  path += ending;
  return path;
}

constexpr char kEtagHeader[] = "Etag";

}  // namespace

std::int32_t Movran::CreateGroup(std::string& answer, const std::string& token, const std::string& name,
                                 const std::string& category, const std::string& description, std::uint32_t memberLimit,
                                 const std::string& groupId, std::int32_t membership, std::int32_t groupType,
                                 const std::map<std::string, std::string>* extraFields, const NyraRequest* request) {
  if (!InTable(MembershipTypeNames, membership) || !InTable(GroupTypeNames, groupType))
    return NyraResult::kBadParameter;
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kCreateGroup, ServiceRequest::kPost, "/groups", request);
  Query(sent->data, token)
      .Text("&name=", name)
      .Text("&category=", category)
      .Text("&description=", description)
      .Unsigned("&member_limit=", memberLimit)
      .Text("&group_id=", groupId)
      .Text("&membership=", MembershipTypeNames[static_cast<std::size_t>(membership)])
      .Text("&type=", GroupTypeNames[static_cast<std::size_t>(groupType)])
      .Extra(extraFields);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::GetGroup(std::string& answer, const std::string& token, const std::string& groupId,
                              const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kGetGroup, ServiceRequest::kGet, GroupPath(groupId), request);
  Query(sent->data, token);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::ListGroups(std::string& answer, const std::string& token, const std::string& category,
                                std::uint32_t offset, std::uint32_t limit, const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kListGroups, ServiceRequest::kGet, "/groups", request);
  Query(sent->data, token).Text("&category=", category).Unsigned("&offset=", offset).Unsigned("&limit=", limit);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::UpdateGroup(std::string& answer, const std::string& token, const std::string& groupId,
                                 const std::string& name, const std::string& category, const std::string& description,
                                 std::uint32_t memberLimit, std::int32_t membership, const Json::Value& promoteOwners,
                                 const Json::Value& demoteOwners, const std::map<std::string, std::string>* extraFields,
                                 const NyraRequest* request) {
  if (membership != kMembershipUnchanged && !InTable(MembershipTypeNames, membership)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kUpdateGroup, ServiceRequest::kPost, GroupPath(groupId), request);
  Query query(sent->data, token);
  query.Text("&name=", name).Text("&category=", category).Text("&description=", description);
  query.Unsigned("&member_limit=", memberLimit);
  if (membership != kMembershipUnchanged)
    query.Text("&membership=", MembershipTypeNames[static_cast<std::size_t>(membership)]);
  if (promoteOwners.isArray()) query.Text("&promote_owners=", vtwebtools::JsonWriter::StyledText(promoteOwners));
  if (demoteOwners.isArray()) query.Text("&demote_owners=", vtwebtools::JsonWriter::StyledText(demoteOwners));
  query.Extra(extraFields);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::DeleteGroup(const std::string& token, const std::string& groupId, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kDeleteGroup, ServiceRequest::kPost, GroupPath(groupId, "/delete"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetGroupMember(std::string& answer, const std::string& token, const std::string& groupId,
                                    const std::string& credential, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetGroupMember, ServiceRequest::kGet, MemberPath(groupId, credential), request);
  Query(sent->data, token);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::AddGroupMember(const std::string& token, const std::string& groupId, const std::string& credential,
                                    const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kJoinGroup, ServiceRequest::kPost, GroupPath(groupId, "/members"), request);
  Query(sent->data, token).Text("&credential=", credential);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::RemoveGroupMember(const std::string& token, const std::string& groupId,
                                       const std::string& credential, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kLeaveGroup, ServiceRequest::kPost, MemberPath(groupId, credential, "/delete"), request);
  Query(sent->data, token);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::UpdateGroupMember(const std::string& token, const std::string& groupId,
                                       const std::string& credential,
                                       const std::map<std::string, std::string>* extraFields,
                                       const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kUpdateGroupMember, ServiceRequest::kPost, MemberPath(groupId, credential), request);
  Query(sent->data, token).Extra(extraFields);
  return SendCompleteRequest(sent);
}

std::int32_t Movran::GetGroupMembers(std::string& answer, const std::string& token, const std::string& groupId,
                                     std::uint32_t offset, std::uint32_t limit, bool owners,
                                     const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetGroupMembers, ServiceRequest::kGet, GroupPath(groupId, "/members"), request);
  Query(sent->data, token).Unsigned("&offset=", offset).Unsigned("&limit=", limit).Boolean("&owners=", owners);
  return SendForBytes(sent, answer);
}

void Movran::KeepFieldEtag(std::int32_t result, const std::string& answerEtag, const NyraRequest* request) {
  if (result != 0 || !request) return;
  request->State().params["etag"] = answerEtag;
}

std::int32_t Movran::SetGroupField(std::string& answer, const std::string& token, const std::string& groupId,
                                   const std::string& field, const std::string& object, const std::string& etag,
                                   const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kSetGroupField, ServiceRequest::kPost, FieldPath(groupId, field), request);
  Query(sent->data, token).Text("&object=", object);
  if (!etag.empty()) sent->requestHeaders["If-Match"] = etag;
  sent->responseHeaders[kEtagHeader] = std::string();
  const std::int32_t result = SendCompleteRequestString(sent, answer);
  KeepFieldEtag(result, sent->responseHeaders[kEtagHeader], request);
  return result;
}

std::int32_t Movran::GetGroupField(std::string& answer, const std::string& token, const std::string& groupId,
                                   const std::string& field, const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGetGroupField, ServiceRequest::kGet, FieldPath(groupId, field), request);
  Query(sent->data, token);
  sent->responseHeaders[kEtagHeader] = std::string();
  const std::int32_t result = SendCompleteRequestString(sent, answer);
  KeepFieldEtag(result, sent->responseHeaders[kEtagHeader], request);
  return result;
}

std::int32_t Movran::GroupObjectOperation(std::string& answer, const std::string& token, const std::string& groupId,
                                          const std::string& field, const std::string& object, std::int32_t operation,
                                          const NyraRequest* request) {
  if (!InTable(ObjectOperationNames, operation)) return NyraResult::kBadParameter;
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kGroupObjectOperation, ServiceRequest::kPost, FieldPath(groupId, field), request);
  Query(sent->data, token)
      .Text("&object=", object)
      .Text("&operation=", ObjectOperationNames[static_cast<std::size_t>(operation)]);
  return SendCompleteRequestString(sent, answer);
}

std::int32_t Movran::FindGroupsByMatchmakingScore(std::string& answer, const std::string& token,
                                                  const std::string& category, std::uint32_t score, std::uint32_t limit,
                                                  const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kFindGroupsByMatchmakingScore, ServiceRequest::kGet,
                                            FindPath(category, "matchmaking_score"), request);
  Query(sent->data, token).Unsigned("&score=", score).Unsigned("&limit=", limit);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::FindGroupsByRecommendationScore(std::string& answer, const std::string& token,
                                                     const std::string& category, std::uint32_t score,
                                                     std::uint32_t limit, const std::string& filter,
                                                     const NyraRequest* request) {
  const ServiceRequestPtr sent = NewRequest(NyraOpCodes::kFindGroupsByRecommendationScore, ServiceRequest::kGet,
                                            FindPath(category, "recommendation_score"), request);
  Query(sent->data, token).Unsigned("&score=", score).Unsigned("&limit=", limit).Text("&filter=", filter);
  return SendForBytes(sent, answer);
}

std::int32_t Movran::FindGroupsByKeyword(std::string& answer, const std::string& token, const std::string& category,
                                         const std::string& keywords, std::uint32_t offset, std::uint32_t limit,
                                         const NyraRequest* request) {
  const ServiceRequestPtr sent =
      NewRequest(NyraOpCodes::kFindGroupsByKeyword, ServiceRequest::kGet, FindPath(category, "keyword"), request);
  Query(sent->data, token).Text("&keywords=", keywords).Unsigned("&offset=", offset).Unsigned("&limit=", limit);
  return SendForBytes(sent, answer);
}

// ---- A caller-given address ----

std::int32_t Movran::SendUrlRequest(std::string& answer, const std::string& url, const NyraRequest* request) {
  auto sent = std::make_shared<ServiceRequest>(request);
  sent->method = ServiceRequest::kGet;
  sent->url = url;
  return SendForBytes(sent, answer);
}
