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
#include <tuple>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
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

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. Operations
  // that take the same arguments share a struct, and a struct that adds to another's arguments
  // derives from it. The names of the members in the task's parameters that more than one struct,
  // or a request handler too, uses:
  static constexpr char kTargetAccountTypeKey[] = "targetAccountType";
  static constexpr char kTargetUsernameKey[] = "targetUsername";
  static constexpr char kSecretKey[] = "secret";
  static constexpr char kStatusKey[] = "status";
  static constexpr char kLanguageKey[] = "language";
  static constexpr char kSortTypeKey[] = "sort_type";
  static constexpr char kGroupIdKey[] = "group_id";
  static constexpr char kGroupCategoryKey[] = "group_category";
  static constexpr char kGroupFieldNameKey[] = "group_field_name";
  static constexpr char kEventIdKey[] = "eventId";
  static constexpr char kEventCategoryKey[] = "event_category";
  static constexpr char kStartRankKey[] = "start_rank";
  static constexpr char kUrlKey[] = "URL";

  // ---- Connections, imports and requests ----
  // Op 4014 (GetAccount): another account, named by its type and user name.
  struct TargetArgs {
    std::int32_t accountType = 0;
    std::int32_t targetAccountType = 0;
    std::string targetUsername;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &TargetArgs::accountType),
                             Field(kTargetAccountTypeKey, &TargetArgs::targetAccountType),
                             Field(kTargetUsernameKey, &TargetArgs::targetUsername));
    }
  };
  // Ops 4002 and 4003 (DeleteConnection, GetConnection): a connection of a type to another account.
  struct ConnectionArgs : TargetArgs {
    std::int32_t connectionType = 0;
    static constexpr auto Members() {
      return std::tuple_cat(
          TargetArgs::Members(),
          std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kConnectionType, &ConnectionArgs::connectionType)));
    }
  };
  // Op 4001.
  struct AddConnectionArgs : ConnectionArgs {
    std::string requesterCredential;
    std::string requiredApproval;
    bool alert = false;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(ConnectionArgs::Members(),
                            std::make_tuple(Field("requester_credential", &AddConnectionArgs::requesterCredential),
                                            Field("required_approval", &AddConnectionArgs::requiredApproval),
                                            NyraTaskArgs::TrueTextField("alert_lumet", &AddConnectionArgs::alert)));
    }
  };
  // Op 4004.
  struct ImportConnectionsArgs : ConnectionArgs {
    std::string secret;
    static constexpr auto Members() {
      return std::tuple_cat(ConnectionArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kSecretKey, &ImportConnectionsArgs::secret)));
    }
  };
  // Op 4005.
  struct ImportAccountArgs : TargetArgs {
    std::string secret;
    std::string importType;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(TargetArgs::Members(),
                            std::make_tuple(Field(kSecretKey, &ImportAccountArgs::secret),
                                            Field("import_type", &ImportAccountArgs::importType)));
    }
  };
  // Op 4006.
  struct ConnectionsArgs {
    std::int32_t accountType = 0;
    std::int32_t connectionType = 0;
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    std::string gameName;
    bool online = false;
    std::int32_t secondsSinceLastLogin = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      using NyraTaskArgs::UnsignedField;
      return std::make_tuple(
          Field(NyraParameterNames::kAccountType, &ConnectionsArgs::accountType),
          Field(NyraParameterNames::kConnectionType, &ConnectionsArgs::connectionType),
          UnsignedField(NyraParameterNames::kLimit, &ConnectionsArgs::limit),
          UnsignedField(NyraParameterNames::kOffset, &ConnectionsArgs::offset),
          Field("game_name", &ConnectionsArgs::gameName), Field(NyraParameterNames::kOnline, &ConnectionsArgs::online),
          UnsignedField(NyraParameterNames::kSecondsSinceLastLogin, &ConnectionsArgs::secondsSinceLastLogin));
    }
  };
  // Op 4008 (GetSentRequests).
  struct SentRequestsArgs {
    std::int32_t accountType = 0;
    std::int32_t requestType = 0;
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::UnsignedField;
      return std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kAccountType, &SentRequestsArgs::accountType),
                             NyraTaskArgs::Field("request_type", &SentRequestsArgs::requestType),
                             UnsignedField(NyraParameterNames::kLimit, &SentRequestsArgs::limit),
                             UnsignedField(NyraParameterNames::kOffset, &SentRequestsArgs::offset));
    }
  };
  // Op 4007 (GetRequests).
  struct RequestsArgs : SentRequestsArgs {
    std::string status;
    static constexpr auto Members() {
      return std::tuple_cat(SentRequestsArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kStatusKey, &RequestsArgs::status)));
    }
  };
  // Ops 4009 to 4012: the answers to a request by its id.
  struct RequestIdArgs {
    std::int32_t accountType = 0;
    std::string requestId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &RequestIdArgs::accountType),
                             Field(NyraParameterNames::kRequestId, &RequestIdArgs::requestId));
    }
  };

  // ---- The account, walls, feeds and trophies ----
  // Op 4013.
  struct UpdateAccountArgs {
    std::int32_t accountType = 0;
    std::string username;
    std::string lang;
    std::string country;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &UpdateAccountArgs::accountType),
                             Field(NyraParameterNames::kUsername, &UpdateAccountArgs::username),
                             Field("lang", &UpdateAccountArgs::lang),
                             Field(NyraParameterNames::kCountry, &UpdateAccountArgs::country));
    }
  };
  // Op 4015.
  struct StatusLineArgs {
    std::int32_t accountType = 0;
    std::string statusLine;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &StatusLineArgs::accountType),
                             Field("statusLine", &StatusLineArgs::statusLine));
    }
  };
  // A social object (a wall's owner) by its type and id.
  struct ObjectArgs {
    std::int32_t accountType = 0;
    std::int32_t objectType = 0;
    std::string objectId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &ObjectArgs::accountType),
                             Field("object_type", &ObjectArgs::objectType), Field("object_id", &ObjectArgs::objectId));
    }
  };
  // Op 4035.
  struct PostToWallArgs : ObjectArgs {
    std::string text;
    std::string language;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(ObjectArgs::Members(), std::make_tuple(Field("text", &PostToWallArgs::text),
                                                                   Field(kLanguageKey, &PostToWallArgs::language)));
    }
  };
  // Op 4036.
  struct WallArgs : ObjectArgs {
    std::string sortType;
    std::string language;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(ObjectArgs::Members(), std::make_tuple(Field(kSortTypeKey, &WallArgs::sortType),
                                                                   Field(kLanguageKey, &WallArgs::language)));
    }
  };
  // Op 4040.
  struct VoteArgs : ObjectArgs {
    std::string activityId;
    std::string activityType;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(ObjectArgs::Members(), std::make_tuple(Field("activity_id", &VoteArgs::activityId),
                                                                   Field("activity_type", &VoteArgs::activityType)));
    }
  };
  // Op 4037.
  struct FeedArgs : ConnectionArgs {
    std::string language;
    std::string sortType;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(ConnectionArgs::Members(), std::make_tuple(Field(kLanguageKey, &FeedArgs::language),
                                                                       Field(kSortTypeKey, &FeedArgs::sortType)));
    }
  };
  // Op 4038 (AddTrophy).
  struct TrophyArgs {
    std::int32_t accountType = 0;
    std::string trophyId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &TrophyArgs::accountType),
                             Field("trophy_id", &TrophyArgs::trophyId));
    }
  };
  // Op 4039 (GetTrophies).
  struct TrophiesArgs : TargetArgs {
    std::string game;
    static constexpr auto Members() {
      return std::tuple_cat(TargetArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kGame, &TrophiesArgs::game)));
    }
  };
  // Op 4041 (SendUrlRequest), which is not an account's.
  struct UrlArgs {
    std::string url;
    static constexpr auto Members() { return std::make_tuple(NyraTaskArgs::Field(kUrlKey, &UrlArgs::url)); }
  };

  // ---- Groups and their members ----
  // Ops 4018 and 4019 (DeleteGroup, GetGroup), 4022 and 4023 without a member (JoinGroup, LeaveGroup).
  struct GroupArgs {
    std::int32_t accountType = 0;
    std::string groupId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &GroupArgs::accountType),
                             Field(kGroupIdKey, &GroupArgs::groupId));
    }
  };
  // Ops 4021 (GetGroupMember), 4022 and 4023 with a member (AddGroupMember, RemoveGroupMember), 4024
  // (UpdateGroupMember).
  struct MemberArgs : GroupArgs {
    std::int32_t targetAccountType = 0;
    std::string targetUsername;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(GroupArgs::Members(),
                            std::make_tuple(Field(kTargetAccountTypeKey, &MemberArgs::targetAccountType),
                                            Field(kTargetUsernameKey, &MemberArgs::targetUsername)));
    }
  };
  // What a group's creation and change both describe.
  struct GroupDetailsArgs : GroupArgs {
    std::string groupName;
    std::string groupCategory;
    std::string groupDescription;
    std::int32_t memberLimit = 0;
    std::int32_t membership = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(GroupArgs::Members(),
                            std::make_tuple(Field("group_name", &GroupDetailsArgs::groupName),
                                            Field(kGroupCategoryKey, &GroupDetailsArgs::groupCategory),
                                            Field("group_description", &GroupDetailsArgs::groupDescription),
                                            NyraTaskArgs::UnsignedField("member_limit", &GroupDetailsArgs::memberLimit),
                                            Field("membership", &GroupDetailsArgs::membership)));
    }
  };
  // Op 4016.
  struct CreateGroupArgs : GroupDetailsArgs {
    std::int32_t groupType = 0;
    static constexpr auto Members() {
      return std::tuple_cat(GroupDetailsArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("group_type", &CreateGroupArgs::groupType)));
    }
  };
  // Op 4017.
  struct UpdateGroupArgs : GroupDetailsArgs {
    Json::Value promoteOwners;
    Json::Value demoteOwners;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(GroupDetailsArgs::Members(),
                            std::make_tuple(Field("promote_owners", &UpdateGroupArgs::promoteOwners),
                                            Field("demote_owners", &UpdateGroupArgs::demoteOwners)));
    }
  };
  // Op 4020.
  struct ListGroupsArgs {
    std::int32_t accountType = 0;
    std::string groupCategory;
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::UnsignedField;
      return std::make_tuple(NyraTaskArgs::Field(NyraParameterNames::kAccountType, &ListGroupsArgs::accountType),
                             NyraTaskArgs::Field(kGroupCategoryKey, &ListGroupsArgs::groupCategory),
                             UnsignedField(NyraParameterNames::kLimit, &ListGroupsArgs::limit),
                             UnsignedField(NyraParameterNames::kOffset, &ListGroupsArgs::offset));
    }
  };
  // Op 4025.
  struct GroupMembersArgs : GroupArgs {
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    bool owners = false;
    static constexpr auto Members() {
      using NyraTaskArgs::UnsignedField;
      return std::tuple_cat(GroupArgs::Members(),
                            std::make_tuple(UnsignedField(NyraParameterNames::kLimit, &GroupMembersArgs::limit),
                                            UnsignedField(NyraParameterNames::kOffset, &GroupMembersArgs::offset),
                                            NyraTaskArgs::Field("owners", &GroupMembersArgs::owners)));
    }
  };
  // Op 4043 (GetGroupField).
  struct GroupFieldArgs : GroupArgs {
    std::string fieldName;
    static constexpr auto Members() {
      return std::tuple_cat(GroupArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kGroupFieldNameKey, &GroupFieldArgs::fieldName)));
    }
  };
  // Op 4042 (SetGroupField).
  struct SetGroupFieldArgs : GroupFieldArgs {
    std::string fieldValue;
    static constexpr auto Members() {
      return std::tuple_cat(GroupFieldArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("group_field_value", &SetGroupFieldArgs::fieldValue)));
    }
  };
  // Op 4044.
  struct GroupObjectArgs {
    std::int32_t accountType = 0;
    std::int32_t type = 0;
    std::string groupId;
    std::string field;
    std::string object;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &GroupObjectArgs::accountType),
                             Field(NyraParameterNames::kType, &GroupObjectArgs::type),
                             Field("groupID", &GroupObjectArgs::groupId), Field("field", &GroupObjectArgs::field),
                             Field("object", &GroupObjectArgs::object));
    }
  };

  // ---- Events, tournaments and awards ----
  // Ops 4028 and 4029 (DeleteEvent, GetEvent), 4046 (GetMyEventAwards).
  struct EventIdArgs {
    std::int32_t accountType = 0;
    std::string eventId;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &EventIdArgs::accountType),
                             Field(kEventIdKey, &EventIdArgs::eventId));
    }
  };
  // Op 4026 (CreateEvent).
  struct EventArgs {
    std::int32_t accountType = 0;
    std::string eventName;
    std::string eventDescription;
    std::string eventCategory;
    std::string startDate;
    std::string endDate;
    std::string groupId;
    std::string tournamentObj;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(
          Field(NyraParameterNames::kAccountType, &EventArgs::accountType), Field("event_name", &EventArgs::eventName),
          Field("event_description", &EventArgs::eventDescription), Field(kEventCategoryKey, &EventArgs::eventCategory),
          Field("startDate", &EventArgs::startDate), Field("endDate", &EventArgs::endDate),
          Field(kGroupIdKey, &EventArgs::groupId), Field("tournamentObj", &EventArgs::tournamentObj));
    }
  };
  // Op 4027 (UpdateEvent).
  struct UpdateEventArgs : EventArgs {
    std::string eventId;
    static constexpr auto Members() {
      return std::tuple_cat(EventArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field(kEventIdKey, &UpdateEventArgs::eventId)));
    }
  };
  // Op 4031.
  struct SearchEventsArgs {
    std::int32_t accountType = 0;
    std::string eventCategory;
    std::string status;
    std::string keywords;
    std::int32_t limit = 0;
    std::int32_t offset = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      using NyraTaskArgs::UnsignedField;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &SearchEventsArgs::accountType),
                             Field(kEventCategoryKey, &SearchEventsArgs::eventCategory),
                             Field(kStatusKey, &SearchEventsArgs::status),
                             Field("keywords", &SearchEventsArgs::keywords),
                             UnsignedField(NyraParameterNames::kLimit, &SearchEventsArgs::limit),
                             UnsignedField(NyraParameterNames::kOffset, &SearchEventsArgs::offset));
    }
  };
  // Op 4032.
  struct TournamentArgs : EventIdArgs {
    std::string eventType;
    std::string leaderboard;
    std::int32_t deliveryType = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(EventIdArgs::Members(),
                            std::make_tuple(Field("event_type", &TournamentArgs::eventType),
                                            Field("leaderboard", &TournamentArgs::leaderboard),
                                            Field("deliveryType", &TournamentArgs::deliveryType)));
    }
  };
  // Op 4034 (DeleteEventAwards): an award tier by its first rank.
  struct AwardTierArgs : EventIdArgs {
    std::int32_t startRank = 0;
    static constexpr auto Members() {
      return std::tuple_cat(EventIdArgs::Members(),
                            std::make_tuple(NyraTaskArgs::UnsignedField(kStartRankKey, &AwardTierArgs::startRank)));
    }
  };
  // Op 4033 (SetEventAwards).
  struct AwardsArgs : AwardTierArgs {
    std::int32_t endRank = 0;
    std::string gift;
    std::string percentile;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(AwardTierArgs::Members(),
                            std::make_tuple(NyraTaskArgs::UnsignedField("end_rank", &AwardsArgs::endRank),
                                            Field(NyraParameterNames::kGift, &AwardsArgs::gift),
                                            Field("percentile", &AwardsArgs::percentile)));
    }
  };
  // Op 4047.
  struct ParticipantArgs : EventIdArgs {
    std::string participantId;
    static constexpr auto Members() {
      return std::tuple_cat(EventIdArgs::Members(),
                            std::make_tuple(NyraTaskArgs::Field("participantId", &ParticipantArgs::participantId)));
    }
  };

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
  // The arguments are queued as the task's parameters (NyraTaskArgs); their account type is the call's.
  template <typename Args, typename Send>
  std::int32_t Call(const PublicCall& call, const Args& args, Send&& send);
  // The answers to a request by its id (cancel, accept, reject, ignore), each sent by its Movran call.
  using RequestAnswer = std::int32_t (Movran::*)(const std::string& token, const std::string& requestId,
                                                 const NyraRequest* request);
  std::int32_t HandleRequestAnswer(NyraRequest& request, const Operation& operation, RequestAnswer send);
  std::int32_t CallRequestAnswer(const Operation& operation, std::int32_t accountType, const std::string& requestId,
                                 bool async, const NyraCallback& callback, void* userData, RequestAnswer send);
  // A membership's change (add or remove), of a named member or the player's own, each sent by its
  // Movran call.
  using Membership = std::int32_t (Movran::*)(const std::string& token, const std::string& groupId,
                                              const std::string& credential, const NyraRequest* request);
  std::int32_t HandleMembership(NyraRequest& request, const Operation& operation, Membership send, bool named);
  std::int32_t CallMembership(const Operation& operation, const MemberArgs& args, bool named, bool async,
                              const NyraCallback& callback, void* userData, Membership send);
};
