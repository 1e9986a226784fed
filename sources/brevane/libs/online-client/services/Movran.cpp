#include "online-client/services/Movran.h"

#include <charconv>
#include <memory>
#include <utility>

#include "online-client/core/NyraOpCodes.h"
#include "vtwebtools/Codec.h"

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

Movran::Movran(vtwebtools::VtWebTools& http_layer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(http_layer, "movran", clientIdText, 3) {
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

// ---- A caller-given address ----

std::int32_t Movran::SendUrlRequest(std::string& answer, const std::string& url, const NyraRequest* request) {
  auto sent = std::make_shared<ServiceRequest>(request);
  sent->method = ServiceRequest::kGet;
  sent->url = url;
  return SendForBytes(sent, answer);
}
