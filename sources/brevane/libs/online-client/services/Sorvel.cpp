/*
 * Builds and sends the leaderboard requests: reading pages, posting scores, and deleting entries
 * or clearing a board. An operation forms its path from BoardAddress plus an ending such as "/me"
 * or "/buckets", lets NewRequest start the parameters with the token, appends its own items with a
 * leading "&", and hands the request to a send method of the base class. The two posting
 * operations share AppendPost, so their score parameters stay alike. Reads are GETs that return
 * the answer's bytes, while changes are POSTs that return only a code.
 */
#include "online-client/services/Sorvel.h"

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Codec.h"

Sorvel::Sorvel(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "sorvel", clientIdText, 3) {
  SetBaseUrl(host);
}

Sorvel::~Sorvel() = default;

// For example, (true, "daily") gives "/leaderboards/asc/daily". Callers add endings straight after
// it, so the result carries no closing slash.
std::string Sorvel::BoardAddress(bool ascending, const std::string& name) {
  std::string path = ascending ? "/leaderboards/asc" : "/leaderboards/desc";
  AppendEncodedParam(path, "/", name);
  return path;
}

// Every item starts with "&", so params must already hold the token. Score 0, display name "Al",
// duration "60" and the extra fields a="1" and b="" append
// "&score=0&display_name=Al&expiration_duration=60&a=1".
void Sorvel::AppendPost(std::string& params, const Post& post) {
  // The last argument lets 0 through, as 0 is a real score. Negative scores are left out, among
  // them the -1 that a Post starts with.
  AppendEncodedIntParam(params, "&score=", post.score, true);
  AppendEncodedParam(params, "&display_name=", post.displayName);
  AppendEncodedParam(params, "&replace_score_if=", post.replaceScoreIf);
  // The date wins: if both are set, the duration is dropped without notice. If both are empty, no
  // expiration is sent.
  if (!post.expirationDate.empty()) {
    AppendEncodedParam(params, "&expiration_date=", post.expirationDate);
  } else {
    AppendEncodedParam(params, "&expiration_duration=", post.expirationDuration);
  }
  // The map belongs to the caller and is only read here, so it has to live until this call
  // returns; null means no extra fields.
  if (!post.extraFields) return;
  for (const auto& [field, value] : *post.extraFields) {
    // An empty value drops the whole field, name included, which matches how the other empty text
    // parameters are left out.
    if (value.empty()) continue;
    params += '&';
    vtwebtools::Codec::EncodeUrlRFC3986(field, params);
    params += '=';
    vtwebtools::Codec::EncodeUrlRFC3986(value, params);
  }
}

// Puts the token first and without "&", which is why later parameters bring their own. The
// parameters go into data for GETs as well as POSTs. The path is taken as it is, so the caller
// must have encoded its parts already.
ServiceRequestPtr Sorvel::NewRequest(std::int32_t opCode, std::int32_t method, const std::string& path,
                                     const std::string& token, const NyraRequest* origin) const {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = method;
  request->urlPrefix = "https://";
  request->path = path;
  AppendEncodedParam(request->data, "access_token=", token);
  return request;
}

std::int32_t Sorvel::GetLeaderboardPage(const std::string& token, bool ascending, const std::string& name,
                                        std::int32_t offset, std::int32_t limit, const std::string& forEntryId,
                                        std::uint8_t*& body, std::int32_t& bodyLength, const NyraRequest* origin) {
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kGetLeaderboardPage, ServiceRequest::kGet, BoardAddress(ascending, name), token, origin);
  // Here an offset of 0 is left out, unlike in the friends, location and bucket reads: offset 0
  // with limit 25 sends just "&limit=25" after the token.
  AppendEncodedIntParam(request->data, "&offset=", offset, false);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  AppendEncodedParam(request->data, "&for_entry_id=", forEntryId);
  return SendCompleteRequestData(request, body, bodyLength);
}

// The entry is part of the path, so for board "daily" and entry "bob" the descending address is
// "/leaderboards/desc/daily/bob". There is no offset to give, only a limit, and a limit of 0 is
// not sent.
std::int32_t Sorvel::GetLeaderboardAroundEntry(const std::string& token, bool ascending, const std::string& name,
                                               const std::string& entryName, std::int32_t limit, std::uint8_t*& body,
                                               std::int32_t& bodyLength, const NyraRequest* origin) {
  std::string path = BoardAddress(ascending, name);
  AppendEncodedParam(path, "/", entryName);
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kGetLeaderboardAroundEntry, ServiceRequest::kGet, path, token, origin);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  return SendCompleteRequestData(request, body, bodyLength);
}

std::int32_t Sorvel::GetLeaderboardAroundMe(const std::string& token, bool ascending, const std::string& name,
                                            std::int32_t limit, std::uint8_t*& body, std::int32_t& bodyLength,
                                            const NyraRequest* origin) {
  // The "/me" stands where GetLeaderboardAroundEntry puts an entry name; the caller is known by
  // the token instead.
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetLeaderboardAroundMe, ServiceRequest::kGet,
                                               BoardAddress(ascending, name) + "/me", token, origin);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  return SendCompleteRequestData(request, body, bodyLength);
}

// Takes no direction, so a caller cannot pick one: board "daily" is cleared through
// "/leaderboards/desc/daily/clear".
std::int32_t Sorvel::ClearLeaderboard(const std::string& token, const std::string& name, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kClearLeaderboard, ServiceRequest::kPost,
                                               BoardAddress(false, name) + "/clear", token, origin);
  return SendCompleteRequest(request);
}

std::int32_t Sorvel::GetLeaderboardFriends(const std::string& token, bool ascending, const std::string& name,
                                           std::int32_t offset, std::int32_t limit, bool aroundMe, std::uint8_t*& body,
                                           std::int32_t& bodyLength, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetLeaderboardFriends, ServiceRequest::kGet,
                                               BoardAddress(ascending, name) + "/me/friends", token, origin);
  // The last argument lets offset 0 through, so offset 0 and limit 25 send "&offset=0&limit=25".
  AppendEncodedIntParam(request->data, "&offset=", offset, true);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  // Sent only when true; the text is fixed, so it needs no encoding.
  if (aroundMe) request->data += "&around_me=1";
  return SendCompleteRequestData(request, body, bodyLength);
}

// The entry name goes into the path and the credential into the parameters, ahead of the shared
// post items. PostScore needs neither, as its "/me" address goes by the token.
std::int32_t Sorvel::PostScoreForCredential(const std::string& token, bool ascending, const std::string& name,
                                            const std::string& entryName, const std::string& credential,
                                            const Post& post, const NyraRequest* origin) {
  std::string path = BoardAddress(ascending, name);
  AppendEncodedParam(path, "/", entryName);
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kPostScoreForCredential, ServiceRequest::kPost, path, token, origin);
  AppendEncodedParam(request->data, "&credential=", credential);
  AppendPost(request->data, post);
  return SendCompleteRequest(request);
}

std::int32_t Sorvel::PostScore(const std::string& token, bool ascending, const std::string& name, const Post& post,
                               const NyraRequest* origin) {
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kPostScore, ServiceRequest::kPost, BoardAddress(ascending, name) + "/me", token, origin);
  AppendPost(request->data, post);
  return SendCompleteRequest(request);
}

// A removal is a POST to an address ending in "/delete", not an HTTP DELETE. The direction is part
// of the address, so it has to match the board the score was posted to.
std::int32_t Sorvel::DeleteMyScore(const std::string& token, bool ascending, const std::string& name,
                                   const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteMyScore, ServiceRequest::kPost,
                                               BoardAddress(ascending, name) + "/me/delete", token, origin);
  return SendCompleteRequest(request);
}

std::int32_t Sorvel::GetLeaderboardByLocation(const std::string& token, bool ascending, const std::string& name,
                                              std::int32_t offset, std::int32_t limit, bool aroundMe,
                                              std::int32_t distance, const std::string& profileName,
                                              std::uint8_t*& body, std::int32_t& bodyLength,
                                              const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetLeaderboardByLocation, ServiceRequest::kGet,
                                               BoardAddress(ascending, name) + "/me/location", token, origin);
  // The offset is sent from 0 on, but limit and distance only from 1 on, so a distance of 0 sends
  // no distance at all.
  AppendEncodedIntParam(request->data, "&offset=", offset, true);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  if (aroundMe) request->data += "&around_me=1";
  AppendEncodedIntParam(request->data, "&distance=", distance, false);
  AppendEncodedParam(request->data, "&profile_name=", profileName);
  return SendCompleteRequestData(request, body, bodyLength);
}

std::int32_t Sorvel::GetLeaderboardBuckets(const std::string& token, bool ascending, const std::string& name,
                                           std::int32_t offset, std::int32_t limit, bool tiebreak,
                                           const std::string& tier, std::uint8_t*& body, std::int32_t& bodyLength,
                                           const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetLeaderboardBuckets, ServiceRequest::kGet,
                                               BoardAddress(ascending, name) + "/buckets", token, origin);
  AppendEncodedIntParam(request->data, "&offset=", offset, true);
  AppendEncodedIntParam(request->data, "&limit=", limit, false);
  // Unlike around_me in the other reads, this flag is sent in both states, so the service's own
  // default does not come into play.
  request->data += tiebreak ? "&tiebreak=true" : "&tiebreak=false";
  AppendEncodedParam(request->data, "&tier=", tier);
  return SendCompleteRequestData(request, body, bodyLength);
}

// The check on the entry name comes before a request is made, so a bad call returns its code
// without sending. Entry "bob" on the ascending board "daily" is deleted through
// "/leaderboards/asc/daily/bob/delete".
std::int32_t Sorvel::DeleteEntry(const std::string& token, bool ascending, const std::string& name,
                                 const std::string& entryName, const NyraRequest* origin) {
  // Without an entry the path would name the board itself.
  if (entryName.empty()) return NyraResult::kBadParameter;
  std::string path = BoardAddress(ascending, name);
  AppendEncodedParam(path, "/", entryName);
  path += "/delete";
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteEntry, ServiceRequest::kPost, path, token, origin);
  return SendCompleteRequest(request);
}
