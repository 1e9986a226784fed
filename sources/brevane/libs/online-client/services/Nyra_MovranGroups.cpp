// The social front-end's group and clan operations: groups, members, fields and searches.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_MovranFrame.h"

using NyraMovranFrame::Answer;
using NyraMovranFrame::CredentialOf;
using NyraMovranFrame::DocumentRead;
using NyraMovranFrame::Flag;
using NyraMovranFrame::ListRead;
using NyraMovranFrame::Need;
using NyraMovranFrame::Number;
using NyraMovranFrame::NumberOr;
using NyraMovranFrame::Param;
using NyraMovranFrame::PublicRead;
using NyraMovranFrame::ReadOf;
using NyraMovranFrame::ReadRecords;
using NyraMovranFrame::Scoped;
using NyraMovranFrame::Text;
using NyraMovranFrame::TextRead;
using NyraMovranFrame::Type;
using NyraMovranFrame::Unsigned;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

// The type checks go by the stored JSON type, so the same number can pass one row and fail
// another: a membership of 2 passes as a signed integer and fails as an unsigned one, while
// member_limit and the type need the unsigned form. The name and the category must be present but
// may be empty. A table size in the fourth place also bounds the value, so a membership of -1
// fails.
constexpr Param kCreateGroupParams[] = {
    {NyraParameterNames::kName, Type::kString, Need::kRequired},
    {"category", Type::kString, Need::kRequired},
    {"description", Type::kString, Need::kOptional},
    {"member_limit", Type::kUnsigned, Need::kOptional},
    {Nyra_Movran::kGroupIdKey, Type::kString, Need::kOptional},
    {"membership", Type::kInteger, Need::kOptional, Movran::MembershipTypeNames.size()},
    {NyraParameterNames::kType, Type::kUnsigned, Need::kOptional, Movran::GroupTypeNames.size()}};
// The owner lists take any JSON type: only arrays are sent.
constexpr Param kUpdateGroupParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed},
                                        {NyraParameterNames::kName, Type::kString, Need::kOptional},
                                        {"category", Type::kString, Need::kOptional},
                                        {"description", Type::kString, Need::kOptional},
                                        {"member_limit", Type::kUnsigned, Need::kOptional},
                                        {.name = "membership",
                                         .type = Type::kInteger,
                                         .need = Need::kOptional,
                                         .tableSize = Movran::MembershipTypeNames.size(),
                                         .onePastTable = true}};
// For reads: the id must be there, yet an empty text passes and goes on to the exchange.
constexpr Param kGroupIdParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kRequired}};
// For writes on a whole group (delete, join, leave): an empty id is refused, since it would leave
// the target of the change unnamed.
constexpr Param kNamedGroupParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed}};
// All three are optional, so a request with no parameters passes; the handler then sends an empty
// category and 0 for limit and offset.
constexpr Param kListGroupsParams[] = {{"category", Type::kString, Need::kOptional},
                                       {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                       {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
// Both texts may be empty, as this table serves a read and changes nothing.
constexpr Param kGroupMemberParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kRequired},
                                        {NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
// The group must be named, while the credential needs only to be present: an empty credential
// passes here and fails in kNamedMemberParams.
constexpr Param kAddGroupMemberParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed},
                                           {NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
// Shared by the removal and the update of a member, which both need a group and a member that are
// not empty. Loosening a row for one of them loosens it for the other.
constexpr Param kNamedMemberParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed},
                                        {NyraParameterNames::kCredential, Type::kString, Need::kNamed}};
// "owners" must be a JSON boolean; 0 or 1 is refused, although Flag could convert them.
constexpr Param kGroupMembersParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kRequired},
                                         {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                         {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
                                         {"owners", Type::kBoolean, Need::kOptional}};
// The e-tag goes out as "If-Match": a text no header can carry would be dropped on the way and
// turn the conditional write into an unconditional one, so it is refused.
constexpr Param kSetGroupFieldParams[] = {
    {Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed},
    {"field", Type::kString, Need::kNamed},
    {"object", Type::kString, Need::kRequired},
    {.name = "etag", .type = Type::kString, .need = Need::kOptional, .headerValue = true}};
// Unlike the write's table, the group and the field may be empty here, as nothing is changed.
constexpr Param kGetGroupFieldParams[] = {{Nyra_Movran::kGroupIdKey, Type::kString, Need::kRequired},
                                          {"field", Type::kString, Need::kRequired},
                                          {"etag", Type::kString, Need::kOptional}};
// "operation" is required because Number turns an absent value into 0, which is a valid index:
// without the check a request that names no operation would run the first one of the table. The
// object may be empty, but not absent.
constexpr Param kGroupObjectOperationParams[] = {
    {Nyra_Movran::kGroupIdKey, Type::kString, Need::kNamed},
    {"field", Type::kString, Need::kNamed},
    {"object", Type::kString, Need::kRequired},
    {"operation", Type::kInteger, Need::kRequired, Movran::ObjectOperationNames.size()}};
// An absent score or limit passes and is sent as 0; the category must be present but may be empty.
constexpr Param kMatchmakingParams[] = {{"category", Type::kString, Need::kRequired},
                                        {"score", Type::kUnsigned, Need::kOptional},
                                        {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};
// The matchmaking table plus a filter, which is sent as an empty text when absent.
constexpr Param kRecommendationParams[] = {{"category", Type::kString, Need::kRequired},
                                           {"score", Type::kUnsigned, Need::kOptional},
                                           {"filter", Type::kString, Need::kOptional},
                                           {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};
// An empty "keywords" passes this table; HandleFindGroupsByKeyword refuses it later, inside the
// exchange's lambda.
constexpr Param kKeywordParams[] = {{"category", Type::kString, Need::kRequired},
                                    {"keywords", Type::kString, Need::kRequired},
                                    {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
                                    {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};

// Scope for creating and updating a group, in both forms. Operations not wrapped in Scoped keep
// the default, kSocial.
constexpr char kSocialGroup[] = "social_group";
// Scope for the object operation alone, in both forms.
constexpr char kSocialClan[] = "social_clan";

// With kReadingResult a public create reports how the reading of the answer went: an exchange that
// succeeded but brought an unreadable body returns the reading's error, although the service has
// already answered with success.
constexpr Nyra_Movran::Operation kCreateGroup =
    Scoped(ReadOf(Op::kCreateGroup, &WellFormed<kCreateGroupParams>, Answer::kBytes, PublicRead::kReadingResult,
                  Nyra_Movran::ResponseKind::kGroups),
           kSocialGroup, kSocialGroup);
// The two forms keep the same answer differently: the handler parses it into group records, while
// the public call stores the whole body as one record.
constexpr Nyra_Movran::Operation kUpdateGroup =
    Scoped(DocumentRead(Op::kUpdateGroup, &WellFormed<kUpdateGroupParams>, Nyra_Movran::ResponseKind::kGroups),
           kSocialGroup, kSocialGroup);
// With no answer form set, the default kNone applies: neither form reads the body, and the handler
// leaves the request's responses untouched.
constexpr Nyra_Movran::Operation kDeleteGroup{.opCode = Op::kDeleteGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
constexpr Nyra_Movran::Operation kGetGroup =
    DocumentRead(Op::kGetGroup, &WellFormed<kGroupIdParams>, Nyra_Movran::ResponseKind::kGroups);
// The forms differ when a body cannot be read: Serve takes the reading's result as its own, while
// the public call, with kServiceResult, ignores it and returns the exchange's 0.
constexpr Nyra_Movran::Operation kListGroups =
    ListRead(Op::kListGroups, &WellFormed<kListGroupsParams>, Nyra_Movran::ResponseKind::kGroups);
// The kind is accounts, not groups: the answer describes a member.
constexpr Nyra_Movran::Operation kGetGroupMember =
    DocumentRead(Op::kGetGroupMember, &WellFormed<kGroupMemberParams>, Nyra_Movran::ResponseKind::kAccounts);
// Adding another player and joining oneself carry the same op code, so the code alone cannot tell
// them apart. What differs is the parameters: this table needs a credential, the one for joining
// only the group.
constexpr Nyra_Movran::Operation kAddGroupMember{.opCode = Op::kJoinGroup,
                                                 .wellFormed = &WellFormed<kAddGroupMemberParams>};
constexpr Nyra_Movran::Operation kJoinGroup{.opCode = Op::kJoinGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
// Removing and leaving share an op code in the same way, with the credential again being the
// difference.
constexpr Nyra_Movran::Operation kRemoveGroupMember{.opCode = Op::kLeaveGroup,
                                                    .wellFormed = &WellFormed<kNamedMemberParams>};
constexpr Nyra_Movran::Operation kLeaveGroup{.opCode = Op::kLeaveGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
constexpr Nyra_Movran::Operation kUpdateGroupMember{.opCode = Op::kUpdateGroupMember,
                                                    .wellFormed = &WellFormed<kNamedMemberParams>};
constexpr Nyra_Movran::Operation kGetGroupMembers =
    ListRead(Op::kGetGroupMembers, &WellFormed<kGroupMembersParams>, Nyra_Movran::ResponseKind::kAccounts);
// With kField the handler's answer goes to KeepGroupFieldAnswer, which names the groups kind
// itself. The kind given here therefore affects the public form only; a change of kind has to be
// made in both places.
constexpr Nyra_Movran::Operation kSetGroupField =
    ReadOf(Op::kSetGroupField, &WellFormed<kSetGroupFieldParams>, Answer::kField, PublicRead::kReadingResult,
           Nyra_Movran::ResponseKind::kGroups);
// No public reading or kind is set because none is reached: GetGroupField gives Call a text
// whenever it runs at once, and Call returns after filling it. The body is a field's raw value and
// need not be JSON.
constexpr Nyra_Movran::Operation kGetGroupField{
    .opCode = Op::kGetGroupField, .wellFormed = &WellFormed<kGetGroupFieldParams>, .answer = Answer::kField};
// Read as text, so an empty body reaches the parser as an empty string rather than as a null
// pointer, and gives a different error from the kBytes reads.
constexpr Nyra_Movran::Operation kGroupObjectOperation = Scoped(
    TextRead(Op::kGroupObjectOperation, &WellFormed<kGroupObjectOperationParams>, Nyra_Movran::ResponseKind::kGroups),
    kSocialClan, kSocialClan);
// The three searches share the found-groups kind, so their records are parsed differently from
// those of kListGroups.
constexpr Nyra_Movran::Operation kFindByMatchmakingScore = ListRead(
    Op::kFindGroupsByMatchmakingScore, &WellFormed<kMatchmakingParams>, Nyra_Movran::ResponseKind::kFoundGroups);
constexpr Nyra_Movran::Operation kFindByRecommendationScore = ListRead(
    Op::kFindGroupsByRecommendationScore, &WellFormed<kRecommendationParams>, Nyra_Movran::ResponseKind::kFoundGroups);
constexpr Nyra_Movran::Operation kFindByKeyword =
    ListRead(Op::kFindGroupsByKeyword, &WellFormed<kKeywordParams>, Nyra_Movran::ResponseKind::kFoundGroups);

}  // namespace

// ---- Groups and clans ----

std::int32_t Nyra_Movran::HandleCreateGroup(NyraRequest& request) {
  // The lambda is only the exchange. Serve supplies the client and the token around it, then reads
  // the body left in the last argument into the request's records.
  return Serve(request, kCreateGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Optional values that are absent become empty texts or 0. For membership and type 0 is a real
    // index, so a request without them asks for the first entry of each table.
    return m.CreateGroup(a, token, Text(p, NyraParameterNames::kName), Text(p, "category"), Text(p, "description"),
                         Unsigned(p, "member_limit"), Text(p, kGroupIdKey), Number(p, "membership"),
                         Number(p, NyraParameterNames::kType), &request.State().extraFields, &request);
  });
}

std::int32_t Nyra_Movran::CreateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t groupType, const std::string& groupName,
                                      const std::string& groupCategory, const std::string& groupDescription,
                                      std::int32_t memberLimit, const std::string& groupId, std::int32_t membership,
                                      std::map<std::string, std::string>* extraFields, bool async,
                                      const NyraCallback& callback, void* userData) {
  // The table checks are computed while the call's description is built, but Call looks at them
  // only after the login check: a bad type from an account that is not logged in gives the login
  // error. The group's name, category and id are not checked here, so empty ones go through.
  return Call(
      {kCreateGroup, async, callback, userData, resultList, extraFields,
       Movran::InTable(Movran::GroupTypeNames, groupType) && Movran::InTable(Movran::MembershipTypeNames, membership)},
      CreateGroupArgs{{{accountType, groupId}, groupName, groupCategory, groupDescription, memberLimit, membership},
                      groupType},
      [&](Movran& m, const std::string& token, std::string& a) {
        // The lambda may capture by reference because Call runs it before returning or, for an
        // async call, not at all: the queued task is built from the arguments structure. The cast
        // keeps the limit's 32 bits, so -1 is passed on as 4294967295. The last argument is null
        // as no request stands behind a public call.
        return m.CreateGroup(a, token, groupName, groupCategory, groupDescription,
                             static_cast<std::uint32_t>(memberLimit), groupId, membership, groupType, extraFields,
                             nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetGroup(NyraRequest& request) {
  // After a failed exchange Serve still sets the responses, with an empty list, so a request does
  // not end with records from a failed read.
  return Serve(request, kGetGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetGroup(a, token, Text(p, kGroupIdKey), &request);
  });
}

std::int32_t Nyra_Movran::GetGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& groupId, bool async, const NyraCallback& callback,
                                   void* userData) {
  // The description stops at the list, so the extra fields stay null and valid stays true: an
  // empty group id is not refused here, unlike in UpdateGroup and DeleteGroup. With a null
  // resultList, Call reads into a scratch list, and the result is the same as with a list.
  return Call(
      {kGetGroup, async, callback, userData, resultList}, GroupArgs{accountType, groupId},
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetGroup(a, token, groupId, nullptr); });
}

std::int32_t Nyra_Movran::HandleListGroups(NyraRequest& request) {
  return Serve(request, kListGroups, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Movran takes the offset before the limit. Both are plain numbers, so swapping them would
    // still compile.
    return m.ListGroups(a, token, Text(p, "category"), Unsigned(p, NyraParameterNames::kOffset),
                        Unsigned(p, NyraParameterNames::kLimit), &request);
  });
}

std::int32_t Nyra_Movran::ListGroups(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     const std::string& groupCategory, std::int32_t limit, std::int32_t offset,
                                     bool async, const NyraCallback& callback, void* userData) {
  // As a list read this returns the exchange's result: 0 does not prove that the list received
  // records, since a body that could not be parsed gives 0 too.
  return Call({kListGroups, async, callback, userData, resultList},
              ListGroupsArgs{accountType, groupCategory, limit, offset},
              [&](Movran& m, const std::string& token, std::string& a) {
                // The order turns round here: the public method takes limit, then offset, and
                // Movran the reverse. A call with limit 20 and offset 40 must pass 40 first, then
                // 20.
                return m.ListGroups(a, token, groupCategory, static_cast<std::uint32_t>(offset),
                                    static_cast<std::uint32_t>(limit), nullptr);
              });
}

std::int32_t Nyra_Movran::HandleUpdateGroup(NyraRequest& request) {
  return Serve(request, kUpdateGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // NumberOr keeps an absent or null membership apart from 0, which would ask for the first
    // membership type instead of leaving it as it is. The owner lists are read straight from the
    // const object, where JsonCpp gives a null value for a missing key and adds nothing; the
    // required group id has already ensured that the parameters are an object.
    return m.UpdateGroup(a, token, Text(p, kGroupIdKey), Text(p, NyraParameterNames::kName), Text(p, "category"),
                         Text(p, "description"), Unsigned(p, "member_limit"),
                         NumberOr(p, "membership", Movran::kMembershipUnchanged), p["promote_owners"],
                         p["demote_owners"], &request.State().extraFields, &request);
  });
}

std::int32_t Nyra_Movran::UpdateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& groupName, const std::string& groupCategory,
                                      const std::string& groupDescription, std::int32_t memberLimit,
                                      const std::string& groupId, std::int32_t membership,
                                      std::map<std::string, std::string>* extraFields, const Json::Value& promoteOwners,
                                      const Json::Value& demoteOwners, bool async, const NyraCallback& callback,
                                      void* userData) {
  // The unchanged value lies one past the table, so InTable refuses it and it needs its own test,
  // the counterpart of onePastTable in the request's table. With unchanged at 4, the values 0 to 3
  // pass by the table, 4 by the comparison, and 5 or -1 make the call invalid.
  const bool membershipKnown =
      membership == Movran::kMembershipUnchanged || Movran::InTable(Movran::MembershipTypeNames, membership);
  // An update must name its group, so an empty id gives kBadParameter. Empty names, categories or
  // descriptions are not refused.
  return Call(
      {kUpdateGroup, async, callback, userData, resultList, extraFields, !groupId.empty() && membershipKnown},
      UpdateGroupArgs{{{accountType, groupId}, groupName, groupCategory, groupDescription, memberLimit, membership},
                      promoteOwners,
                      demoteOwners},
      [&](Movran& m, const std::string& token, std::string& a) {
        // Movran wants the group id ahead of the name, whereas the public method takes it after
        // the member limit. All are strings, so a wrong order would compile and address the wrong
        // group.
        return m.UpdateGroup(a, token, groupId, groupName, groupCategory, groupDescription,
                             static_cast<std::uint32_t>(memberLimit), membership, promoteOwners, demoteOwners,
                             extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteGroup(NyraRequest& request) {
  // The body parameter stays unnamed because the operation has no answer to read; the result code
  // is all the request gets.
  return Serve(request, kDeleteGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.DeleteGroup(token, Text(p, kGroupIdKey), &request);
  });
}

std::int32_t Nyra_Movran::DeleteGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                      const NyraCallback& callback, void* userData) {
  // The two nulls stand for the list and the extra fields, and are there to reach the validity
  // flag. An empty id is refused by the return value even in an async call, as Call tests the flag
  // before it queues anything; no task exists then.
  return Call(
      {kDeleteGroup, async, callback, userData, nullptr, nullptr, !groupId.empty()}, GroupArgs{accountType, groupId},
      [&](Movran& m, const std::string& token, std::string&) { return m.DeleteGroup(token, groupId, nullptr); });
}

// ---- Members ----

std::int32_t Nyra_Movran::HandleGetGroupMember(NyraRequest& request) {
  return Serve(
      request, kGetGroupMember, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
        // The request brings the credential as finished text, where the public form builds it from
        // an account type and a user name.
        return m.GetGroupMember(a, token, Text(p, kGroupIdKey), Text(p, NyraParameterNames::kCredential), &request);
      });
}

std::int32_t Nyra_Movran::GetGroupMember(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                         const std::string& groupId, std::int32_t targetAccountType,
                                         const std::string& targetUsername, bool async, const NyraCallback& callback,
                                         void* userData) {
  const MemberArgs args{{accountType, groupId}, targetAccountType, targetUsername};
  std::string credential;
  // CredentialOf runs while the description is built, before Call starts, so the lambda's
  // reference sees the finished text. For the user name bob that is the account type's name
  // followed by ":bob". For an unknown account type the text stays empty, but the flag is false
  // and Call returns before the lambda could use it.
  return Call({kGetGroupMember, async, callback, userData, resultList, nullptr, CredentialOf(args, credential)}, args,
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetGroupMember(a, token, groupId, credential, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleMembership(NyraRequest& request, const Operation& operation, Membership send,
                                           bool named) {
  // The shared exchange of add, join, remove and leave: send picks the Movran method and named
  // picks whose membership it is. The flag must agree with the operation's table: joining and
  // leaving check no credential, so with named set there, Text could yield an empty one.
  return Serve(request, operation, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    // With named false, a credential that the request happens to carry is ignored and kMe goes
    // out.
    return (m.*send)(token, Text(p, kGroupIdKey),
                     named ? Text(p, NyraParameterNames::kCredential) : NyraParameterNames::kMe, &request);
  });
}

std::int32_t Nyra_Movran::CallMembership(const Operation& operation, const MemberArgs& args, bool named, bool async,
                                         const NyraCallback& callback, void* userData, Membership send) {
  // Starts as the player's own credential and is replaced only for a named member. When the
  // account type is unknown, CredentialOf returns false without touching it, so the validity flag
  // is what keeps such a call from acting on the player.
  std::string credential = NyraParameterNames::kMe;
  // The short circuit matters: without named, the target fields are fillers and must not be turned
  // into a credential.
  const bool known = !named || CredentialOf(args, credential);
  const auto run = [&](Movran& m, const std::string& token, std::string&) {
    return (m.*send)(token, args.groupId, credential, nullptr);
  };
  // The operation's op code is what an async call queues, and send is what runs at once. The
  // callers must pass a matching pair, or the two ways of running would do different things.
  const PublicCall call{operation, async, callback, userData, nullptr, nullptr, known && !args.groupId.empty()};
  // The player's own membership queues the group alone.
  return named ? Call(call, args, run) : Call(call, static_cast<const GroupArgs&>(args), run);
}

// The four handlers below differ in three choices alone: the operation, the Movran method and
// whether the request names the member.
std::int32_t Nyra_Movran::HandleAddGroupMember(NyraRequest& request) {
  return HandleMembership(request, kAddGroupMember, &Movran::AddGroupMember, true);
}
std::int32_t Nyra_Movran::HandleJoinGroup(NyraRequest& request) {
  return HandleMembership(request, kJoinGroup, &Movran::AddGroupMember, false);
}
std::int32_t Nyra_Movran::HandleRemoveGroupMember(NyraRequest& request) {
  return HandleMembership(request, kRemoveGroupMember, &Movran::RemoveGroupMember, true);
}
std::int32_t Nyra_Movran::HandleLeaveGroup(NyraRequest& request) {
  return HandleMembership(request, kLeaveGroup, &Movran::RemoveGroupMember, false);
}
std::int32_t Nyra_Movran::AddGroupMember(std::int32_t accountType, const std::string& groupId,
                                         std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                         const NyraCallback& callback, void* userData) {
  // The inner braces fill the account and group part of MemberArgs, the part that CallMembership
  // can pass on by itself as GroupArgs.
  return CallMembership(kAddGroupMember, {{accountType, groupId}, targetAccountType, targetUsername}, true, async,
                        callback, userData, &Movran::AddGroupMember);
}
std::int32_t Nyra_Movran::JoinGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                    const NyraCallback& callback, void* userData) {
  // The 0 and the empty name only complete the structure: with named false neither the credential
  // nor the queued task is built from them.
  return CallMembership(kJoinGroup, {{accountType, groupId}, 0, {}}, false, async, callback, userData,
                        &Movran::AddGroupMember);
}
std::int32_t Nyra_Movran::RemoveGroupMember(std::int32_t accountType, const std::string& groupId,
                                            std::int32_t targetAccountType, const std::string& targetUsername,
                                            bool async, const NyraCallback& callback, void* userData) {
  return CallMembership(kRemoveGroupMember, {{accountType, groupId}, targetAccountType, targetUsername}, true, async,
                        callback, userData, &Movran::RemoveGroupMember);
}
std::int32_t Nyra_Movran::LeaveGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                     const NyraCallback& callback, void* userData) {
  // Leaving is the removal of kMe, with the same unused target fields as in JoinGroup.
  return CallMembership(kLeaveGroup, {{accountType, groupId}, 0, {}}, false, async, callback, userData,
                        &Movran::RemoveGroupMember);
}

std::int32_t Nyra_Movran::HandleUpdateGroupMember(NyraRequest& request) {
  return Serve(request, kUpdateGroupMember,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 // The change itself travels in the request's extra fields; the two parameters
                 // only say which member of which group it concerns.
                 return m.UpdateGroupMember(token, Text(p, kGroupIdKey), Text(p, NyraParameterNames::kCredential),
                                            &request.State().extraFields, &request);
               });
}

std::int32_t Nyra_Movran::UpdateGroupMember(const std::string& groupId, std::map<std::string, std::string>* extraFields,
                                            std::int32_t accountType, std::int32_t targetAccountType,
                                            const std::string& targetUsername, bool async, const NyraCallback& callback,
                                            void* userData) {
  const MemberArgs args{{accountType, groupId}, targetAccountType, targetUsername};
  std::string credential;
  // The parameter order of this method is its own, with the group and the extra fields ahead of
  // the account. An unknown account type or an empty group id gives the same kBadParameter, so the
  // caller cannot tell which of the two was wrong.
  return Call({kUpdateGroupMember, async, callback, userData, nullptr, extraFields,
               CredentialOf(args, credential) && !groupId.empty()},
              args, [&](Movran& m, const std::string& token, std::string&) {
                return m.UpdateGroupMember(token, groupId, credential, extraFields, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetGroupMembers(NyraRequest& request) {
  return Serve(request, kGetGroupMembers,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // An absent "owners" reads as false.
                 return m.GetGroupMembers(a, token, Text(p, kGroupIdKey), Unsigned(p, NyraParameterNames::kOffset),
                                          Unsigned(p, NyraParameterNames::kLimit), Flag(p, "owners"), &request);
               });
}

std::int32_t Nyra_Movran::GetGroupMembers(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                          const std::string& groupId, std::int32_t limit, std::int32_t offset,
                                          bool owners, bool async, const NyraCallback& callback, void* userData) {
  return Call({kGetGroupMembers, async, callback, userData, resultList},
              GroupMembersArgs{{accountType, groupId}, limit, offset, owners},
              [&](Movran& m, const std::string& token, std::string& a) {
                // As in ListGroups, the offset goes before the limit, the reverse of the public
                // parameters.
                return m.GetGroupMembers(a, token, groupId, static_cast<std::uint32_t>(offset),
                                         static_cast<std::uint32_t>(limit), owners, nullptr);
              });
}

// ---- Fields ----

std::int32_t Nyra_Movran::KeepGroupFieldAnswer(NyraRequest& request, std::int32_t opCode, std::int32_t result,
                                               const std::string& answer) {
  // Serve sends both field operations here, and the op code separates them. A read keeps the body
  // on the request exactly as it came, whatever the result, and sets no records; a parse would
  // reject field values that are not JSON.
  if (opCode == Op::kGetGroupField) {
    NyraUtils::AssignString(request, answer);
    return result;
  }
  std::vector<NyraResponse> records;
  // Only a successful exchange is parsed, and the parse result then replaces its 0. The form
  // kField counts as text, so an empty body is passed as an empty string, not as null.
  if (result == 0) result = ReadRecords(answer, Answer::kField, Nyra_Movran::ResponseKind::kGroups, records);
  // Runs after a failure too and then sets an empty list.
  request.SetResponses(records);
  return result;
}

std::int32_t Nyra_Movran::HandleSetGroupField(NyraRequest& request) {
  return Serve(request, kSetGroupField, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // An absent e-tag becomes an empty text, the same value that the public write passes.
    return m.SetGroupField(a, token, Text(p, kGroupIdKey), Text(p, "field"), Text(p, "object"), Text(p, "etag"),
                           &request);
  });
}

std::int32_t Nyra_Movran::SetGroupField(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                        const std::string& groupId, const std::string& groupFieldName,
                                        const std::string& groupFieldValue, bool async, const NyraCallback& callback,
                                        void* userData) {
  // The checks match the request's table: the group and the field must be named, while an empty
  // value is allowed and is sent as it is.
  return Call(
      {kSetGroupField, async, callback, userData, resultList, nullptr, !groupId.empty() && !groupFieldName.empty()},
      SetGroupFieldArgs{{{accountType, groupId}, groupFieldName}, groupFieldValue},
      [&](Movran& m, const std::string& token, std::string& a) {
        // A public write sends no e-tag and keeps none.
        return m.SetGroupField(a, token, groupId, groupFieldName, groupFieldValue, std::string(), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetGroupField(NyraRequest& request) {
  return Serve(request, kGetGroupField, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Nothing is parsed on the way: the body goes through Serve to KeepGroupFieldAnswer as raw
    // text.
    return m.GetGroupField(a, token, Text(p, kGroupIdKey), Text(p, "field"), &request);
  });
}

std::int32_t Nyra_Movran::GetGroupField(std::int32_t accountType, std::string* value, const std::string& groupId,
                                        const std::string& groupFieldName, bool async, const NyraCallback& callback,
                                        void* userData) {
  // Run now without a caller's text, the body still ends in one: the result is the exchange's.
  std::string unwanted;
  // Built in a variable, not in the call's braces, because the text is the last member and has to
  // be set on its own.
  PublicCall call{kGetGroupField, async, callback, userData};
  // A given value is used in both modes. Without one, an async call keeps null, as a pointer to
  // the local string would dangle once this method returns; a call run now takes the local, since
  // a null text would send Call on to parse the body as records.
  call.text = value || async ? value : &unwanted;
  // Run at once, the caller's text is overwritten even when the exchange fails, so the result has
  // to be checked before the text is used. For an async call the pointer is queued, so the string
  // must live until the task has finished.
  return Call(call, GroupFieldArgs{{accountType, groupId}, groupFieldName},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetGroupField(a, token, groupId, groupFieldName, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGroupObjectOperation(NyraRequest& request) {
  return Serve(request, kGroupObjectOperation,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // Number returns an index that the table check has already bounded, so it can be
                 // passed on directly.
                 return m.GroupObjectOperation(a, token, Text(p, kGroupIdKey), Text(p, "field"), Text(p, "object"),
                                               Number(p, "operation"), &request);
               });
}

std::int32_t Nyra_Movran::GroupObjectOperation(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                               std::int32_t type, const std::string& groupId, const std::string& field,
                                               const std::string& object, bool async, const NyraCallback& callback,
                                               void* userData) {
  // The same three conditions as in the request's table: a known operation, a named group and a
  // named field. The object's text is not checked.
  return Call({kGroupObjectOperation, async, callback, userData, resultList, nullptr,
               Movran::InTable(Movran::ObjectOperationNames, type) && !groupId.empty() && !field.empty()},
              GroupObjectArgs{accountType, type, groupId, field, object},
              [&](Movran& m, const std::string& token, std::string& a) {
                // The operation moves from third place in the public parameters to the end of
                // Movran's.
                return m.GroupObjectOperation(a, token, groupId, field, object, type, nullptr);
              });
}

// ---- Searches (request handlers only) ----

std::int32_t Nyra_Movran::HandleFindGroupsByMatchmakingScore(NyraRequest& request) {
  return Serve(request, kFindByMatchmakingScore,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // An absent score is sent as 0 and cannot be told from a score of 0.
                 return m.FindGroupsByMatchmakingScore(a, token, Text(p, "category"), Unsigned(p, "score"),
                                                       Unsigned(p, NyraParameterNames::kLimit), &request);
               });
}

std::int32_t Nyra_Movran::HandleFindGroupsByRecommendationScore(NyraRequest& request) {
  return Serve(request, kFindByRecommendationScore,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // The filter follows the limit here, at the end of the search values.
                 return m.FindGroupsByRecommendationScore(a, token, Text(p, "category"), Unsigned(p, "score"),
                                                          Unsigned(p, NyraParameterNames::kLimit), Text(p, "filter"),
                                                          &request);
               });
}

std::int32_t Nyra_Movran::HandleFindGroupsByKeyword(NyraRequest& request) {
  return Serve(request, kFindByKeyword, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Checked once the account is authorised: an empty search is refused before anything is sent.
    const std::string keywords = Text(p, "keywords");
    // Presence and type are settled by the table, so only the empty text is left to catch. The
    // explicit type makes both returns of the lambda agree, as its return type is deduced. Serve
    // treats this like any failed exchange: nothing is parsed and the request gets an empty list.
    if (keywords.empty()) return std::int32_t{NyraResult::kBadParameter};
    // The offset precedes the limit, as in the list calls.
    return m.FindGroupsByKeyword(a, token, Text(p, "category"), keywords, Unsigned(p, NyraParameterNames::kOffset),
                                 Unsigned(p, NyraParameterNames::kLimit), &request);
  });
}
