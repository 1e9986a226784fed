#pragma once
// Front-end of the social service: connections and imports, requests, the account, groups and their
// members, events, tournaments and awards, walls, feeds and trophies. Its client is Movran (made by
// the lazy start of the service call frame, from the locator's "social" address).
// Its operations take the two forms NyraFrontEnd describes, on the service call frame, with these
// rules of their own:
// - A request handler checks every parameter of its operation before it answers, each against its
//   exact JSON type (an unsigned parameter takes only an unsigned JSON integer, an integer one only
//   a signed one); any failure marks the request invalid with -22, and an invalid request answers
//   its stored code from then on, also after its parameters were mended.
// - An enumeration value outside its table (a group's update takes membership 4 too: unchanged),
//   an empty path value of a write or delete (an event id, a group id, a member's credential, a
//   field name, a request id, the credential of a connection's deletion), a target account type
//   outside the account types and an address that is not http or https are refused with -22 by
//   both forms, before anything is queued or sent. Reads keep their shorter paths.
// - Extra-field keys are percent-encoded like values, so a key cannot add parameters of its own.
// - A group field's write refuses an e-tag that no HTTP header can carry (CR, LF, NUL): it would be
//   dropped on the way and the write would no longer be conditional.
// - The connection count (4048) checks its parameters before the client's state; an answer
//   without a usable count gives -300 and the number -1.
// - An authorised account type without a stored token is no failure: the request then goes without
//   "access_token=" and the service answers for itself.
// - A read's answer becomes response records of the operation's kind (ResponseKind); a handler's
//   request keeps an empty list after a failed read. Public list reads (searches, walls, feeds,
//   trophies) answer the service's result, an answer that does not read adding nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Movran;

class Nyra_Movran : public NyraServiceFrontEnd {
 public:
  // Kinds of the response records the operations give.
  enum ResponseKind : std::int32_t {
    kConnections = 5,
    kAccounts = 6,  // imported connections and accounts, group members; the public account read
    kRequests = 10,
    kEvents = 11,
    kGroups = 12,
    kActivities = 13,  // wall and feed activities
    kTrophies = 14,
    kFoundGroups = 15,
    kEventAwards = 16,
    kAccount = 27,
  };

  explicit Nyra_Movran(std::weak_ptr<NyraContext> client);
  ~Nyra_Movran() override;

  // The social service's client, null before the lazy start made it.
  std::shared_ptr<Movran> MovranClient();

  // The answer of the public account and event reads (4014, 4029): the whole document, whatever
  // it holds (an array or null too), as one record of the kind appended to the list: 0; -12 for
  // bytes that are no JSON, an empty answer included, with the list unchanged.
  static std::int32_t ReadWholeDocument(std::string_view answer, std::int32_t kind, std::vector<NyraResponse>& list);
  // The answer of the connection count: the object's "count" as an unsigned 32-bit number (0 when
  // absent or null, 0 or 1 for a boolean, a real from 0 to 4294967295 truncated) and 0; otherwise
  // -300 with the count -1: an empty answer, no JSON, a top level that is no object, or a count
  // that is negative, too large or of another type.
  static std::int32_t ReadConnectionCount(std::string_view answer, std::int64_t& count);
  // What a request handler keeps of a group field's answer (4042, 4043) after the exchange's
  // result: 4042 the records of kind 12 (none after a failure; the list is stored also when empty)
  // and the reading's result, 4043 the body as the request's text, unparsed and whatever the
  // result, and the result.
  static std::int32_t KeepGroupFieldAnswer(NyraRequest& request, std::int32_t opCode, std::int32_t result,
                                           const std::string& answer);

  // Request handlers.
  virtual std::int32_t HandleAddConnection(NyraRequest& request);
  virtual std::int32_t HandleDeleteConnection(NyraRequest& request);
  virtual std::int32_t HandleGetConnection(NyraRequest& request);
  virtual std::int32_t HandleImportConnections(NyraRequest& request);
  virtual std::int32_t HandleImportAccount(NyraRequest& request);
  virtual std::int32_t HandleGetConnections(NyraRequest& request);
  virtual std::int32_t HandleGetRequests(NyraRequest& request);
  virtual std::int32_t HandleGetSentRequests(NyraRequest& request);
  virtual std::int32_t HandleCancelRequest(NyraRequest& request);
  virtual std::int32_t HandleAcceptRequest(NyraRequest& request);
  virtual std::int32_t HandleRejectRequest(NyraRequest& request);
  virtual std::int32_t HandleIgnoreRequest(NyraRequest& request);
  virtual std::int32_t HandleUpdateAccount(NyraRequest& request);
  virtual std::int32_t HandleGetAccount(NyraRequest& request);
  virtual std::int32_t HandleSetStatusLine(NyraRequest& request);
  virtual std::int32_t HandleCreateGroup(NyraRequest& request);
  virtual std::int32_t HandleUpdateGroup(NyraRequest& request);
  virtual std::int32_t HandleDeleteGroup(NyraRequest& request);
  virtual std::int32_t HandleGetGroup(NyraRequest& request);
  virtual std::int32_t HandleListGroups(NyraRequest& request);
  virtual std::int32_t HandleGetGroupMember(NyraRequest& request);
  virtual std::int32_t HandleAddGroupMember(NyraRequest& request);
  virtual std::int32_t HandleJoinGroup(NyraRequest& request);
  virtual std::int32_t HandleRemoveGroupMember(NyraRequest& request);
  virtual std::int32_t HandleLeaveGroup(NyraRequest& request);
  virtual std::int32_t HandleUpdateGroupMember(NyraRequest& request);
  virtual std::int32_t HandleGetGroupMembers(NyraRequest& request);
  virtual std::int32_t HandleCreateEvent(NyraRequest& request);
  virtual std::int32_t HandleUpdateEvent(NyraRequest& request);
  virtual std::int32_t HandleDeleteEvent(NyraRequest& request);
  virtual std::int32_t HandleGetEvent(NyraRequest& request);
  virtual std::int32_t HandleGetEvents(NyraRequest& request);
  virtual std::int32_t HandleSearchEvents(NyraRequest& request);
  virtual std::int32_t HandleSetEventTournament(NyraRequest& request);
  virtual std::int32_t HandleSetEventAwards(NyraRequest& request);
  virtual std::int32_t HandleDeleteEventAwards(NyraRequest& request);
  virtual std::int32_t HandlePostToWall(NyraRequest& request);
  virtual std::int32_t HandleGetWall(NyraRequest& request);
  virtual std::int32_t HandleGetFeed(NyraRequest& request);
  virtual std::int32_t HandleAddTrophy(NyraRequest& request);
  virtual std::int32_t HandleGetTrophies(NyraRequest& request);
  virtual std::int32_t HandleVoteWallActivity(NyraRequest& request);
  virtual std::int32_t HandleSendUrlRequest(NyraRequest& request);
  virtual std::int32_t HandleSetGroupField(NyraRequest& request);
  virtual std::int32_t HandleGetGroupField(NyraRequest& request);
  virtual std::int32_t HandleGroupObjectOperation(NyraRequest& request);
  virtual std::int32_t HandleAddEventParticipant(NyraRequest& request);
  virtual std::int32_t HandleGetMyEventAwards(NyraRequest& request);
  virtual std::int32_t HandleAwardEventParticipant(NyraRequest& request);
  virtual std::int32_t HandleCountConnections(NyraRequest& request);
  virtual std::int32_t HandleFindGroupsByMatchmakingScore(NyraRequest& request);
  virtual std::int32_t HandleFindGroupsByRecommendationScore(NyraRequest& request);
  virtual std::int32_t HandleFindGroupsByKeyword(NyraRequest& request);

  // Public calls.
  virtual std::int32_t AddConnection(std::int32_t accountType, std::int32_t connectionType,
                                     std::int32_t targetAccountType, const std::string& targetUsername,
                                     const std::string& requesterCredential, const std::string& requiredApproval,
                                     bool alert, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteConnection(std::int32_t accountType, std::int32_t connectionType,
                                        std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                        const NyraCallback& callback, void* userData);
  virtual std::int32_t GetConnection(std::int32_t accountType, std::int32_t connectionType,
                                     std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t ImportConnections(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                         std::int32_t connectionType, std::int32_t targetAccountType,
                                         const std::string& targetUsername, const std::string& secret, bool async,
                                         const NyraCallback& callback, void* userData);
  virtual std::int32_t ImportAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     std::int32_t targetAccountType, const std::string& targetUsername,
                                     const std::string& secret, const std::string& importType, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t GetConnections(std::int32_t accountType, std::int32_t connectionType,
                                      std::vector<NyraResponse>* resultList, std::int32_t limit, std::int32_t offset,
                                      const std::string& gameName, bool online, std::int32_t secondsSinceLastLogin,
                                      bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   std::int32_t requestType, std::int32_t limit, std::int32_t offset,
                                   const std::string& status, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetSentRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                       std::int32_t requestType, std::int32_t limit, std::int32_t offset, bool async,
                                       const NyraCallback& callback, void* userData);
  virtual std::int32_t CancelRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t AcceptRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t RejectRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t IgnoreRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t UpdateAccount(std::int32_t accountType, const std::string& username, const std::string& lang,
                                     const std::string& country, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t GetAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t SetStatusLine(std::int32_t accountType, const std::string& statusLine, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t CreateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   std::int32_t groupType, const std::string& groupName,
                                   const std::string& groupCategory, const std::string& groupDescription,
                                   std::int32_t memberLimit, const std::string& groupId, std::int32_t membership,
                                   std::map<std::string, std::string>* extraFields, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t UpdateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& groupName, const std::string& groupCategory,
                                   const std::string& groupDescription, std::int32_t memberLimit,
                                   const std::string& groupId, std::int32_t membership,
                                   std::map<std::string, std::string>* extraFields, const Json::Value& promoteOwners,
                                   const Json::Value& demoteOwners, bool async, const NyraCallback& callback,
                                   void* userData);
  virtual std::int32_t DeleteGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                const std::string& groupId, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t ListGroups(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  const std::string& groupCategory, std::int32_t limit, std::int32_t offset, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t GetGroupMember(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& groupId, std::int32_t targetAccountType,
                                      const std::string& targetUsername, bool async, const NyraCallback& callback,
                                      void* userData);
  virtual std::int32_t AddGroupMember(std::int32_t accountType, const std::string& groupId,
                                      std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                      const NyraCallback& callback, void* userData);
  virtual std::int32_t JoinGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                 const NyraCallback& callback, void* userData);
  virtual std::int32_t RemoveGroupMember(std::int32_t accountType, const std::string& groupId,
                                         std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                         const NyraCallback& callback, void* userData);
  virtual std::int32_t LeaveGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t UpdateGroupMember(const std::string& groupId, std::map<std::string, std::string>* extraFields,
                                         std::int32_t accountType, std::int32_t targetAccountType,
                                         const std::string& targetUsername, bool async, const NyraCallback& callback,
                                         void* userData);
  virtual std::int32_t GetGroupMembers(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                       const std::string& groupId, std::int32_t limit, std::int32_t offset, bool owners,
                                       bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t CreateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& eventName, const std::string& eventDescription,
                                   const std::string& eventCategory, const std::string& startDate,
                                   const std::string& endDate, const std::string& groupId,
                                   const std::string& tournamentObj, std::map<std::string, std::string>* extraFields,
                                   bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t UpdateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& eventId, const std::string& eventName,
                                   const std::string& eventDescription, const std::string& eventCategory,
                                   const std::string& startDate, const std::string& endDate, const std::string& groupId,
                                   const std::string& tournamentObj, std::map<std::string, std::string>* extraFields,
                                   bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteEvent(std::int32_t accountType, const std::string& eventId, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                const std::string& eventId, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t SearchEvents(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                    const std::string& eventCategory, const std::string& status,
                                    const std::string& keywords, std::int32_t limit, std::int32_t offset, bool async,
                                    const NyraCallback& callback, void* userData);
  virtual std::int32_t SetEventTournament(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                          const std::string& eventId, const std::string& eventType,
                                          const std::string& leaderboard, std::int32_t deliveryType, bool async,
                                          const NyraCallback& callback, void* userData);
  virtual std::int32_t SetEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                                      std::int32_t endRank, const std::string& gift, const std::string& percentile,
                                      bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t DeleteEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                                         bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t PostToWall(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                                  const std::string& text, const std::string& language, bool async,
                                  const NyraCallback& callback, void* userData);
  virtual std::int32_t GetWall(std::int32_t accountType, std::vector<NyraResponse>* resultList, std::int32_t objectType,
                               const std::string& objectId, const std::string& sortType, const std::string& language,
                               bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetFeed(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                               std::int32_t connectionType, std::int32_t targetAccountType,
                               const std::string& targetUsername, const std::string& language,
                               const std::string& sortType, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t AddTrophy(std::int32_t accountType, const std::string& trophyId, bool async,
                                 const NyraCallback& callback, void* userData);
  virtual std::int32_t GetTrophies(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   std::int32_t targetAccountType, const std::string& targetUsername,
                                   const std::string& game, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t VoteWallActivity(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                                        const std::string& activityId, const std::string& activityType, bool async,
                                        const NyraCallback& callback, void* userData);
  virtual std::int32_t SendUrlRequest(const std::string& url, std::uint8_t** data, std::int32_t* dataSize, bool async,
                                      const NyraCallback& callback, void* userData);
  virtual std::int32_t SetGroupField(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     const std::string& groupId, const std::string& groupFieldName,
                                     const std::string& groupFieldValue, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t GetGroupField(std::int32_t accountType, std::string* value, const std::string& groupId,
                                     const std::string& groupFieldName, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t GroupObjectOperation(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                            std::int32_t type, const std::string& groupId, const std::string& field,
                                            const std::string& object, bool async, const NyraCallback& callback,
                                            void* userData);
  virtual std::int32_t GetMyEventAwards(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                        const std::string& eventId, bool async, const NyraCallback& callback,
                                        void* userData);
  virtual std::int32_t AwardEventParticipant(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                             const std::string& eventId, const std::string& participantId, bool async,
                                             const NyraCallback& callback, void* userData);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 public:
  // An operation's description and a public call's arguments, as the frame below reads them.
  struct Operation;
  struct PublicCall;

 private:
  // A request handler's work after the opening: the client started, the request authorised (or its
  // carried token taken), the send, then the answer read into the request's responses when the
  // operation reads one, and the result stored.
  template <typename Send>
  std::int32_t Serve(NyraRequest& request, const Operation& operation, Send&& send);
  // A public call: the client's state, the login, the arguments' own checks, then queued or sent
  // with the account type's authorisation and token, and the answer read into the caller's list.
  template <typename TaskParams, typename Send>
  std::int32_t Call(const PublicCall& call, TaskParams&& taskParams, Send&& send);
  // The answers to a request by its id (cancel, accept, reject, ignore), each sent by its Movran call.
  using RequestAnswer = std::int32_t (Movran::*)(const std::string& token, const std::string& requestId,
                                                 const NyraRequest* request);
  std::int32_t HandleRequestAnswer(NyraRequest& request, const Operation& operation, RequestAnswer send);
  std::int32_t CallRequestAnswer(const Operation& operation, std::int32_t accountType, const std::string& requestId,
                                 bool async, const NyraCallback& callback, void* userData, RequestAnswer send);
};
