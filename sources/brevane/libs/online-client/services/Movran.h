#pragma once
// The social service's client: each operation becomes one HTTPS request to the host the locator
// gave for "social", queued on the base and carried out by the client's worker loop while the
// calling thread waits.
//
// A request's path is a fixed text with segments: "/" and the percent-encoded value, the whole
// segment left out when the value is empty. Its parameter text starts with "access_token=" and the
// token (left out without one, so the text then starts with the next "&"), followed by each
// parameter as "&key=" and its percent-encoded value, under the rules of Query. GET requests carry
// the parameter text behind the URL, POST requests as their body.
//
// Enumeration values travel as names: the value is an index into its table below. The tables are
// constants, there before any thread starts; the front-end refuses a value outside its table
// before anything is built, so no table is ever read past its end.
//
// Answers are handed back as the service sent them, the whole body for the byte-form reads and the
// text up to its first zero byte for the others; nothing here logs a token, a parameter or an answer.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <json/value.h>

#include "online-client/services/BaseServiceManager.h"

class Movran : public BaseServiceManager {
 public:
  static constexpr std::array<std::string_view, 2> ConnectionTypeNames{"friend", "neighbor"};
  // The last name is empty: it stands for every type and sends nothing.
  static constexpr std::array<std::string_view, 4> RequestTypeNames{"connection_approval", "membership_approval",
                                                                    "group_invitation", ""};
  static constexpr std::array<std::string_view, 2> GroupTypeNames{"group", "clan"};
  static constexpr std::array<std::string_view, 4> MembershipTypeNames{"open", "owner_approved", "private",
                                                                       "member_approved"};
  // The membership of a group update that leaves the membership as it is (nothing is sent).
  static constexpr std::int32_t kMembershipUnchanged = 4;
  static constexpr std::array<std::string_view, 2> ObjectOperationNames{"inc", "dec"};
  static constexpr std::array<std::string_view, 4> SocialObjectTypeNames{"accounts", "groups", "events",
                                                                         "game_objects"};
  static constexpr std::array<std::string_view, 2> DeliveryTypeNames{"pilvo", "on_demand"};

  // Whether the value indexes the table.
  static constexpr bool InTable(std::span<const std::string_view> table, std::int32_t value) {
    return value >= 0 && static_cast<std::size_t>(value) < table.size();
  }

  // The parameter text of one request, appended to out.
  class Query {
   public:
    // Starts with "access_token=" and the encoded token; nothing without a token.
    Query(std::string& out, std::string_view token);
    // prefix ("&key=") and the encoded value; nothing for an empty value.
    Query& Text(std::string_view prefix, std::string_view value);
    // In decimal; nothing for 0.
    Query& Unsigned(std::string_view prefix, std::uint32_t value);
    // In decimal; nothing below 1.
    Query& Signed(std::string_view prefix, std::int32_t value);
    // "True" or "False".
    Query& Boolean(std::string_view prefix, bool value);
    // "True" when set, nothing otherwise.
    Query& Flag(std::string_view prefix, bool value);
    // The further fields in ascending key order: "&", then, for a non-empty value, the encoded key,
    // "=" and the encoded value. Nothing without fields. Keys are encoded like values (unreserved
    // keys are unchanged) so that a key holding "&" or "=" cannot add parameters of its own.
    Query& Extra(const std::map<std::string, std::string>* fields);

   private:
    std::string& out_;
  };

  // Path pieces: "/" (or the prefix) and the encoded value; nothing for an empty value.
  static void AppendSegment(std::string& path, std::string_view value);
  static void AppendPrefixed(std::string& path, std::string_view prefix, std::string_view value);

  // The parameter texts of event creation and change (ops 4026 and 4027), as sent.
  static void CreateEventParams(std::string& out, const std::string& token, const std::string& name,
                                const std::string& description, const std::string& category,
                                const std::string& startDate, const std::string& endDate, const std::string& groupId,
                                const std::string& tournament, const std::map<std::string, std::string>* extraFields);

  // The client of the service at the host ("host:port") the locator gave.
  Movran(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Movran() override;

  // ---- Connections, imports and requests ----
  // The connection type indexes ConnectionTypeNames, the request type RequestTypeNames (checked
  // by the caller; a value outside its table is refused with -22 here as well).
  std::int32_t AddConnection(const std::string& token, std::int32_t connectionType, const std::string& targetCredential,
                             const std::string& requesterCredential, const std::string& requiredApproval, bool alert,
                             const NyraRequest* request);
  std::int32_t DeleteConnection(const std::string& token, std::int32_t connectionType,
                                const std::string& targetCredential, const NyraRequest* request);
  // The answer is not read: a caller that wants it keeps the request's raw answer.
  std::int32_t GetConnection(const std::string& token, std::int32_t connectionType, const std::string& targetCredential,
                             const NyraRequest* request);
  std::int32_t ImportConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                                 const std::string& fromCredential, const std::string& secret,
                                 const NyraRequest* request);
  std::int32_t ImportAccount(std::string& answer, const std::string& token, const std::string& fromCredential,
                             const std::string& secret, const std::string& importType, const NyraRequest* request);
  std::int32_t GetConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                              std::uint32_t limit, std::uint32_t offset, const std::string& game, bool online,
                              std::uint32_t secondsSinceLastLogin, const NyraRequest* request);
  std::int32_t GetRequests(std::string& answer, const std::string& token, std::int32_t requestType, std::uint32_t limit,
                           std::uint32_t offset, const std::string& status, const NyraRequest* request);
  std::int32_t GetSentRequests(std::string& answer, const std::string& token, std::int32_t requestType,
                               std::uint32_t limit, std::uint32_t offset, const NyraRequest* request);
  std::int32_t CancelRequest(const std::string& token, const std::string& requestId, const NyraRequest* request);
  std::int32_t AcceptRequest(const std::string& token, const std::string& requestId, const NyraRequest* request);
  std::int32_t RejectRequest(const std::string& token, const std::string& requestId, const NyraRequest* request);
  std::int32_t IgnoreRequest(const std::string& token, const std::string& requestId, const NyraRequest* request);
  // The online text goes out as it is given ("&online=" and the text, nothing when empty).
  std::int32_t CountConnections(std::string& answer, const std::string& token, std::int32_t connectionType,
                                const std::string& game, std::uint32_t secondsSinceLastLogin, const std::string& online,
                                const NyraRequest* request);

  // ---- Groups and clans ----
  // The group type indexes GroupTypeNames, the membership MembershipTypeNames (4 in an update: not
  // sent), the field operation ObjectOperationNames (checked by the caller; a value outside its
  // table is refused with -22 here as well).
  std::int32_t CreateGroup(std::string& answer, const std::string& token, const std::string& name,
                           const std::string& category, const std::string& description, std::uint32_t memberLimit,
                           const std::string& groupId, std::int32_t membership, std::int32_t groupType,
                           const std::map<std::string, std::string>* extraFields, const NyraRequest* request);
  std::int32_t GetGroup(std::string& answer, const std::string& token, const std::string& groupId,
                        const NyraRequest* request);
  std::int32_t ListGroups(std::string& answer, const std::string& token, const std::string& category,
                          std::uint32_t offset, std::uint32_t limit, const NyraRequest* request);
  // Each owner list goes out as the styled JSON text of the list (final newline included) when it
  // is an array; anything else is left out.
  std::int32_t UpdateGroup(std::string& answer, const std::string& token, const std::string& groupId,
                           const std::string& name, const std::string& category, const std::string& description,
                           std::uint32_t memberLimit, std::int32_t membership, const Json::Value& promoteOwners,
                           const Json::Value& demoteOwners, const std::map<std::string, std::string>* extraFields,
                           const NyraRequest* request);
  std::int32_t DeleteGroup(const std::string& token, const std::string& groupId, const NyraRequest* request);
  std::int32_t GetGroupMember(std::string& answer, const std::string& token, const std::string& groupId,
                              const std::string& credential, const NyraRequest* request);
  // Adding "me" joins the group; removing "me" leaves it.
  std::int32_t AddGroupMember(const std::string& token, const std::string& groupId, const std::string& credential,
                              const NyraRequest* request);
  std::int32_t RemoveGroupMember(const std::string& token, const std::string& groupId, const std::string& credential,
                                 const NyraRequest* request);
  std::int32_t UpdateGroupMember(const std::string& token, const std::string& groupId, const std::string& credential,
                                 const std::map<std::string, std::string>* extraFields, const NyraRequest* request);
  std::int32_t GetGroupMembers(std::string& answer, const std::string& token, const std::string& groupId,
                               std::uint32_t offset, std::uint32_t limit, bool owners, const NyraRequest* request);
  // A field's write and read: the write carries "If-Match" with a non-empty e-tag; both ask for the
  // answer's e-tag, which KeepFieldEtag stores in the request.
  std::int32_t SetGroupField(std::string& answer, const std::string& token, const std::string& groupId,
                             const std::string& field, const std::string& object, const std::string& etag,
                             const NyraRequest* request);
  std::int32_t GetGroupField(std::string& answer, const std::string& token, const std::string& groupId,
                             const std::string& field, const NyraRequest* request);
  std::int32_t GroupObjectOperation(std::string& answer, const std::string& token, const std::string& groupId,
                                    const std::string& field, const std::string& object, std::int32_t operation,
                                    const NyraRequest* request);
  std::int32_t FindGroupsByMatchmakingScore(std::string& answer, const std::string& token, const std::string& category,
                                            std::uint32_t score, std::uint32_t limit, const NyraRequest* request);
  std::int32_t FindGroupsByRecommendationScore(std::string& answer, const std::string& token,
                                               const std::string& category, std::uint32_t score, std::uint32_t limit,
                                               const std::string& filter, const NyraRequest* request);
  std::int32_t FindGroupsByKeyword(std::string& answer, const std::string& token, const std::string& category,
                                   const std::string& keywords, std::uint32_t offset, std::uint32_t limit,
                                   const NyraRequest* request);

  // After a field's exchange: when it succeeded (result 0) and a request handler sent it, the
  // request's "etag" parameter becomes the answer's e-tag (empty when the answer had none); a
  // failure, or a public call without a request, leaves everything as it was.
  static void KeepFieldEtag(std::int32_t result, const std::string& answerEtag, const NyraRequest* request);

  // ---- Accounts, walls, feeds and trophies ----
  std::int32_t UpdateAccount(const std::string& token, const std::string& username, const std::string& language,
                             const std::string& country, const NyraRequest* request);
  std::int32_t GetAccount(std::string& answer, const std::string& token, const std::string& credential,
                          const NyraRequest* request);
  std::int32_t SetStatusLine(const std::string& token, const std::string& statusLine, const NyraRequest* request);
  // The object type indexes SocialObjectTypeNames (checked by the caller).
  std::int32_t PostToWall(std::int32_t objectType, const std::string& objectId, const std::string& token,
                          const std::string& text, const std::string& language, const NyraRequest* request);
  std::int32_t GetWall(std::string& answer, std::int32_t objectType, const std::string& objectId,
                       const std::string& token, const std::string& sortType, const std::string& language,
                       const NyraRequest* request);
  std::int32_t GetFeed(std::string& answer, const std::string& credential, const std::string& token,
                       const std::string& sortType, const std::string& language, std::int32_t connectionType,
                       const NyraRequest* request);
  std::int32_t AddTrophy(const std::string& credential, const std::string& token, const std::string& trophyId,
                         const NyraRequest* request);
  std::int32_t GetTrophies(std::string& answer, const std::string& credential, const std::string& token,
                           const std::string& game, const NyraRequest* request);
  std::int32_t VoteWallActivity(std::int32_t objectType, const std::string& objectId, const std::string& token,
                                const std::string& activityId, const std::string& activityType,
                                const NyraRequest* request);

  // ---- Events and tournaments ----
  std::int32_t CreateEvent(std::string& answer, const std::string& token, const std::string& name,
                           const std::string& description, const std::string& category, const std::string& startDate,
                           const std::string& endDate, const std::string& groupId, const std::string& tournament,
                           const std::map<std::string, std::string>* extraFields, const NyraRequest* request);
  std::int32_t UpdateEvent(std::string& answer, const std::string& token, const std::string& eventId,
                           const std::string& name, const std::string& description, const std::string& category,
                           const std::string& startDate, const std::string& endDate, const std::string& groupId,
                           const std::string& tournament, const std::map<std::string, std::string>* extraFields,
                           const NyraRequest* request);
  std::int32_t DeleteEvent(const std::string& token, const std::string& eventId, const NyraRequest* request);
  std::int32_t GetEvent(std::string& answer, const std::string& token, const std::string& eventId,
                        const NyraRequest* request);
  std::int32_t GetEvents(std::string& answer, const std::string& token, const std::string& eventIds,
                         const NyraRequest* request);
  std::int32_t SearchEvents(std::string& answer, const std::string& token, const std::string& category,
                            const std::string& status, const std::string& keywords, std::uint32_t limit,
                            std::uint32_t offset, const NyraRequest* request);
  // The delivery type indexes DeliveryTypeNames (checked by the caller).
  std::int32_t SetEventTournament(std::string& answer, const std::string& token, const std::string& eventId,
                                  const std::string& eventType, const std::string& leaderboard,
                                  std::int32_t deliveryType, const NyraRequest* request);
  std::int32_t SetEventAwards(const std::string& token, const std::string& eventId, std::uint32_t startRank,
                              std::uint32_t endRank, const std::string& gifts, const std::string& percentile,
                              const NyraRequest* request);
  // The start rank goes into the path: "/awards&start_rank=N/delete" (nothing for 0), the form the
  // service takes.
  std::int32_t DeleteEventAwards(const std::string& token, const std::string& eventId, std::uint32_t startRank,
                                 const NyraRequest* request);
  std::int32_t AddEventParticipant(const std::string& token, const std::string& eventId,
                                   const std::string& participantId, const NyraRequest* request);
  std::int32_t GetMyEventAwards(std::string& answer, const std::string& token, const std::string& eventId,
                                const NyraRequest* request);
  std::int32_t AwardEventParticipant(std::string& answer, const std::string& token, const std::string& eventId,
                                     const std::string& participantId, const NyraRequest* request);

  // ---- A caller-given address ----
  // A GET of the URL exactly as given: no host, path, token or parameters are added and the
  // request carries no operation code. The caller has checked the scheme.
  std::int32_t SendUrlRequest(std::string& answer, const std::string& url, const NyraRequest* request);

 private:
  // A request of the operation with its method and path; the parameter text is written into it.
  ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, std::string path,
                               const NyraRequest* request) const;
  // Waits for the answer: every byte of it, or the text up to its first zero byte.
  std::int32_t SendForBytes(const ServiceRequestPtr& request, std::string& answer);
};
