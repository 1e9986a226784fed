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
using NyraMovranFrame::Flag;
using NyraMovranFrame::ListRead;
using NyraMovranFrame::Need;
using NyraMovranFrame::Number;
using NyraMovranFrame::NumberOr;
using NyraMovranFrame::Param;
using NyraMovranFrame::PublicRead;
using NyraMovranFrame::ReadRecords;
using NyraMovranFrame::Text;
using NyraMovranFrame::Type;
using NyraMovranFrame::Unsigned;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

constexpr Param kCreateGroupParams[] = {
    {NyraParameterNames::kName, Type::kString, Need::kRequired},
    {"category", Type::kString, Need::kRequired},
    {"description", Type::kString, Need::kOptional},
    {"member_limit", Type::kUnsigned, Need::kOptional},
    {"group_id", Type::kString, Need::kOptional},
    {"membership", Type::kInteger, Need::kOptional, Movran::MembershipTypeNames.size()},
    {NyraParameterNames::kType, Type::kUnsigned, Need::kOptional, Movran::GroupTypeNames.size()}};
// The owner lists take any JSON type: only arrays are sent.
constexpr Param kUpdateGroupParams[] = {{"group_id", Type::kString, Need::kNamed},
                                        {NyraParameterNames::kName, Type::kString, Need::kOptional},
                                        {"category", Type::kString, Need::kOptional},
                                        {"description", Type::kString, Need::kOptional},
                                        {"member_limit", Type::kUnsigned, Need::kOptional},
                                        {.name = "membership",
                                         .type = Type::kInteger,
                                         .need = Need::kOptional,
                                         .tableSize = Movran::MembershipTypeNames.size(),
                                         .onePastTable = true}};
constexpr Param kGroupIdParams[] = {{"group_id", Type::kString, Need::kRequired}};
constexpr Param kNamedGroupParams[] = {{"group_id", Type::kString, Need::kNamed}};
constexpr Param kListGroupsParams[] = {{"category", Type::kString, Need::kOptional},
                                       {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                       {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
constexpr Param kGroupMemberParams[] = {{"group_id", Type::kString, Need::kRequired},
                                        {NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
constexpr Param kAddGroupMemberParams[] = {{"group_id", Type::kString, Need::kNamed},
                                           {NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
constexpr Param kNamedMemberParams[] = {{"group_id", Type::kString, Need::kNamed},
                                        {NyraParameterNames::kCredential, Type::kString, Need::kNamed}};
constexpr Param kGroupMembersParams[] = {{"group_id", Type::kString, Need::kRequired},
                                         {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                         {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
                                         {"owners", Type::kBoolean, Need::kOptional}};
// The e-tag goes out as "If-Match": a text no header can carry would be dropped on the way and
// turn the conditional write into an unconditional one, so it is refused.
constexpr Param kSetGroupFieldParams[] = {
    {"group_id", Type::kString, Need::kNamed},
    {"field", Type::kString, Need::kNamed},
    {"object", Type::kString, Need::kRequired},
    {.name = "etag", .type = Type::kString, .need = Need::kOptional, .headerValue = true}};
constexpr Param kGetGroupFieldParams[] = {{"group_id", Type::kString, Need::kRequired},
                                          {"field", Type::kString, Need::kRequired},
                                          {"etag", Type::kString, Need::kOptional}};
constexpr Param kGroupObjectOperationParams[] = {
    {"group_id", Type::kString, Need::kNamed},
    {"field", Type::kString, Need::kNamed},
    {"object", Type::kString, Need::kRequired},
    {"operation", Type::kInteger, Need::kRequired, Movran::ObjectOperationNames.size()}};
constexpr Param kMatchmakingParams[] = {{"category", Type::kString, Need::kRequired},
                                        {"score", Type::kUnsigned, Need::kOptional},
                                        {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};
constexpr Param kRecommendationParams[] = {{"category", Type::kString, Need::kRequired},
                                           {"score", Type::kUnsigned, Need::kOptional},
                                           {"filter", Type::kString, Need::kOptional},
                                           {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};
constexpr Param kKeywordParams[] = {{"category", Type::kString, Need::kRequired},
                                    {"keywords", Type::kString, Need::kRequired},
                                    {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
                                    {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional}};

constexpr char kSocialGroup[] = "social_group";
constexpr char kSocialClan[] = "social_clan";

constexpr Nyra_Movran::Operation kCreateGroup{.opCode = Op::kCreateGroup,
                                              .wellFormed = &WellFormed<kCreateGroupParams>,
                                              .handlerScope = kSocialGroup,
                                              .publicScope = kSocialGroup,
                                              .answer = Answer::kBytes,
                                              .handlerKind = Nyra_Movran::ResponseKind::kGroups,
                                              .publicKind = Nyra_Movran::ResponseKind::kGroups};
constexpr Nyra_Movran::Operation kUpdateGroup{.opCode = Op::kUpdateGroup,
                                              .wellFormed = &WellFormed<kUpdateGroupParams>,
                                              .handlerScope = kSocialGroup,
                                              .publicScope = kSocialGroup,
                                              .answer = Answer::kBytes,
                                              .handlerKind = Nyra_Movran::ResponseKind::kGroups,
                                              .publicRead = PublicRead::kWholeDocument,
                                              .publicKind = Nyra_Movran::ResponseKind::kGroups};
constexpr Nyra_Movran::Operation kDeleteGroup{.opCode = Op::kDeleteGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
constexpr Nyra_Movran::Operation kGetGroup{.opCode = Op::kGetGroup,
                                           .wellFormed = &WellFormed<kGroupIdParams>,
                                           .answer = Answer::kBytes,
                                           .handlerKind = Nyra_Movran::ResponseKind::kGroups,
                                           .publicRead = PublicRead::kWholeDocument,
                                           .publicKind = Nyra_Movran::ResponseKind::kGroups};
constexpr Nyra_Movran::Operation kListGroups =
    ListRead(Op::kListGroups, &WellFormed<kListGroupsParams>, Nyra_Movran::ResponseKind::kGroups);
constexpr Nyra_Movran::Operation kGetGroupMember{.opCode = Op::kGetGroupMember,
                                                 .wellFormed = &WellFormed<kGroupMemberParams>,
                                                 .answer = Answer::kBytes,
                                                 .handlerKind = Nyra_Movran::ResponseKind::kAccounts,
                                                 .publicRead = PublicRead::kWholeDocument,
                                                 .publicKind = Nyra_Movran::ResponseKind::kAccounts};
constexpr Nyra_Movran::Operation kAddGroupMember{.opCode = Op::kJoinGroup,
                                                 .wellFormed = &WellFormed<kAddGroupMemberParams>};
constexpr Nyra_Movran::Operation kJoinGroup{.opCode = Op::kJoinGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
constexpr Nyra_Movran::Operation kRemoveGroupMember{.opCode = Op::kLeaveGroup,
                                                    .wellFormed = &WellFormed<kNamedMemberParams>};
constexpr Nyra_Movran::Operation kLeaveGroup{.opCode = Op::kLeaveGroup, .wellFormed = &WellFormed<kNamedGroupParams>};
constexpr Nyra_Movran::Operation kUpdateGroupMember{.opCode = Op::kUpdateGroupMember,
                                                    .wellFormed = &WellFormed<kNamedMemberParams>};
constexpr Nyra_Movran::Operation kGetGroupMembers =
    ListRead(Op::kGetGroupMembers, &WellFormed<kGroupMembersParams>, Nyra_Movran::ResponseKind::kAccounts);
constexpr Nyra_Movran::Operation kSetGroupField{.opCode = Op::kSetGroupField,
                                                .wellFormed = &WellFormed<kSetGroupFieldParams>,
                                                .answer = Answer::kField,
                                                .handlerKind = Nyra_Movran::ResponseKind::kGroups,
                                                .publicKind = Nyra_Movran::ResponseKind::kGroups};
constexpr Nyra_Movran::Operation kGetGroupField{
    .opCode = Op::kGetGroupField, .wellFormed = &WellFormed<kGetGroupFieldParams>, .answer = Answer::kField};
constexpr Nyra_Movran::Operation kGroupObjectOperation{.opCode = Op::kGroupObjectOperation,
                                                       .wellFormed = &WellFormed<kGroupObjectOperationParams>,
                                                       .handlerScope = kSocialClan,
                                                       .publicScope = kSocialClan,
                                                       .answer = Answer::kText,
                                                       .handlerKind = Nyra_Movran::ResponseKind::kGroups,
                                                       .publicKind = Nyra_Movran::ResponseKind::kGroups};
constexpr Nyra_Movran::Operation kFindByMatchmakingScore = ListRead(
    Op::kFindGroupsByMatchmakingScore, &WellFormed<kMatchmakingParams>, Nyra_Movran::ResponseKind::kFoundGroups);
constexpr Nyra_Movran::Operation kFindByRecommendationScore = ListRead(
    Op::kFindGroupsByRecommendationScore, &WellFormed<kRecommendationParams>, Nyra_Movran::ResponseKind::kFoundGroups);
constexpr Nyra_Movran::Operation kFindByKeyword =
    ListRead(Op::kFindGroupsByKeyword, &WellFormed<kKeywordParams>, Nyra_Movran::ResponseKind::kFoundGroups);

}  // namespace

// ---- Groups and clans ----

std::int32_t Nyra_Movran::HandleCreateGroup(NyraRequest& request) {
  return Serve(request, kCreateGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.CreateGroup(a, token, Text(p, NyraParameterNames::kName), Text(p, "category"), Text(p, "description"),
                         Unsigned(p, "member_limit"), Text(p, "group_id"), Number(p, "membership"),
                         Number(p, NyraParameterNames::kType), &request.State().extraFields, &request);
  });
}

std::int32_t Nyra_Movran::CreateGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t groupType, const std::string& groupName,
                                      const std::string& groupCategory, const std::string& groupDescription,
                                      std::int32_t memberLimit, const std::string& groupId, std::int32_t membership,
                                      std::map<std::string, std::string>* extraFields, bool async,
                                      const NyraCallback& callback, void* userData) {
  return Call(
      {kCreateGroup, accountType, async, callback, userData, resultList, extraFields,
       Movran::InTable(Movran::GroupTypeNames, groupType) && Movran::InTable(Movran::MembershipTypeNames, membership)},
      [&] {
        Json::Value params;
        params["group_name"] = groupName;
        params["group_category"] = groupCategory;
        params["group_description"] = groupDescription;
        params["member_limit"] = static_cast<Json::UInt>(memberLimit);
        params["group_id"] = groupId;
        params["membership"] = membership;
        params["group_type"] = groupType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.CreateGroup(a, token, groupName, groupCategory, groupDescription,
                             static_cast<std::uint32_t>(memberLimit), groupId, membership, groupType, extraFields,
                             nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetGroup(NyraRequest& request) {
  return Serve(request, kGetGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetGroup(a, token, Text(p, "group_id"), &request);
  });
}

std::int32_t Nyra_Movran::GetGroup(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& groupId, bool async, const NyraCallback& callback,
                                   void* userData) {
  return Call(
      {kGetGroup, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetGroup(a, token, groupId, nullptr); });
}

std::int32_t Nyra_Movran::HandleListGroups(NyraRequest& request) {
  return Serve(request, kListGroups, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.ListGroups(a, token, Text(p, "category"), Unsigned(p, NyraParameterNames::kOffset),
                        Unsigned(p, NyraParameterNames::kLimit), &request);
  });
}

std::int32_t Nyra_Movran::ListGroups(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     const std::string& groupCategory, std::int32_t limit, std::int32_t offset,
                                     bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kListGroups, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["group_category"] = groupCategory;
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.ListGroups(a, token, groupCategory, static_cast<std::uint32_t>(offset),
                            static_cast<std::uint32_t>(limit), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleUpdateGroup(NyraRequest& request) {
  return Serve(request, kUpdateGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.UpdateGroup(a, token, Text(p, "group_id"), Text(p, NyraParameterNames::kName), Text(p, "category"),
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
  const bool membershipKnown =
      membership == Movran::kMembershipUnchanged || Movran::InTable(Movran::MembershipTypeNames, membership);
  return Call(
      {kUpdateGroup, accountType, async, callback, userData, resultList, extraFields,
       !groupId.empty() && membershipKnown},
      [&] {
        Json::Value params;
        params["group_name"] = groupName;
        params["group_category"] = groupCategory;
        params["group_description"] = groupDescription;
        params["member_limit"] = static_cast<Json::UInt>(memberLimit);
        params["group_id"] = groupId;
        params["membership"] = membership;
        params["promote_owners"] = promoteOwners;
        params["demote_owners"] = demoteOwners;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.UpdateGroup(a, token, groupId, groupName, groupCategory, groupDescription,
                             static_cast<std::uint32_t>(memberLimit), membership, promoteOwners, demoteOwners,
                             extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteGroup(NyraRequest& request) {
  return Serve(request, kDeleteGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.DeleteGroup(token, Text(p, "group_id"), &request);
  });
}

std::int32_t Nyra_Movran::DeleteGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                      const NyraCallback& callback, void* userData) {
  return Call(
      {kDeleteGroup, accountType, async, callback, userData, nullptr, nullptr, !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) { return m.DeleteGroup(token, groupId, nullptr); });
}

// ---- Members ----

std::int32_t Nyra_Movran::HandleGetGroupMember(NyraRequest& request) {
  return Serve(
      request, kGetGroupMember, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
        return m.GetGroupMember(a, token, Text(p, "group_id"), Text(p, NyraParameterNames::kCredential), &request);
      });
}

std::int32_t Nyra_Movran::GetGroupMember(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                         const std::string& groupId, std::int32_t targetAccountType,
                                         const std::string& targetUsername, bool async, const NyraCallback& callback,
                                         void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetGroupMember, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetGroupMember(a, token, groupId, credential, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleAddGroupMember(NyraRequest& request) {
  return Serve(request, kAddGroupMember, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.AddGroupMember(token, Text(p, "group_id"), Text(p, NyraParameterNames::kCredential), &request);
  });
}

std::int32_t Nyra_Movran::HandleJoinGroup(NyraRequest& request) {
  return Serve(request, kJoinGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.AddGroupMember(token, Text(p, "group_id"), NyraParameterNames::kMe, &request);
  });
}

std::int32_t Nyra_Movran::AddGroupMember(std::int32_t accountType, const std::string& groupId,
                                         std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                         const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kAddGroupMember, accountType, async, callback, userData, nullptr, nullptr, known && !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.AddGroupMember(token, groupId, credential, nullptr);
      });
}

std::int32_t Nyra_Movran::JoinGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                    const NyraCallback& callback, void* userData) {
  return Call(
      {kJoinGroup, accountType, async, callback, userData, nullptr, nullptr, !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.AddGroupMember(token, groupId, NyraParameterNames::kMe, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleRemoveGroupMember(NyraRequest& request) {
  return Serve(
      request, kRemoveGroupMember, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
        return m.RemoveGroupMember(token, Text(p, "group_id"), Text(p, NyraParameterNames::kCredential), &request);
      });
}

std::int32_t Nyra_Movran::HandleLeaveGroup(NyraRequest& request) {
  return Serve(request, kLeaveGroup, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.RemoveGroupMember(token, Text(p, "group_id"), NyraParameterNames::kMe, &request);
  });
}

std::int32_t Nyra_Movran::RemoveGroupMember(std::int32_t accountType, const std::string& groupId,
                                            std::int32_t targetAccountType, const std::string& targetUsername,
                                            bool async, const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kRemoveGroupMember, accountType, async, callback, userData, nullptr, nullptr, known && !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.RemoveGroupMember(token, groupId, credential, nullptr);
      });
}

std::int32_t Nyra_Movran::LeaveGroup(std::int32_t accountType, const std::string& groupId, bool async,
                                     const NyraCallback& callback, void* userData) {
  return Call(
      {kLeaveGroup, accountType, async, callback, userData, nullptr, nullptr, !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.RemoveGroupMember(token, groupId, NyraParameterNames::kMe, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleUpdateGroupMember(NyraRequest& request) {
  return Serve(request, kUpdateGroupMember,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.UpdateGroupMember(token, Text(p, "group_id"), Text(p, NyraParameterNames::kCredential),
                                            &request.State().extraFields, &request);
               });
}

std::int32_t Nyra_Movran::UpdateGroupMember(const std::string& groupId, std::map<std::string, std::string>* extraFields,
                                            std::int32_t accountType, std::int32_t targetAccountType,
                                            const std::string& targetUsername, bool async, const NyraCallback& callback,
                                            void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kUpdateGroupMember, accountType, async, callback, userData, nullptr, extraFields, known && !groupId.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.UpdateGroupMember(token, groupId, credential, extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetGroupMembers(NyraRequest& request) {
  return Serve(request, kGetGroupMembers,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.GetGroupMembers(a, token, Text(p, "group_id"), Unsigned(p, NyraParameterNames::kOffset),
                                          Unsigned(p, NyraParameterNames::kLimit), Flag(p, "owners"), &request);
               });
}

std::int32_t Nyra_Movran::GetGroupMembers(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                          const std::string& groupId, std::int32_t limit, std::int32_t offset,
                                          bool owners, bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kGetGroupMembers, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
        params["owners"] = owners;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetGroupMembers(a, token, groupId, static_cast<std::uint32_t>(offset),
                                 static_cast<std::uint32_t>(limit), owners, nullptr);
      });
}

// ---- Fields ----

std::int32_t Nyra_Movran::KeepGroupFieldAnswer(NyraRequest& request, std::int32_t opCode, std::int32_t result,
                                               const std::string& answer) {
  if (opCode == Op::kGetGroupField) {
    NyraUtils::AssignString(request, answer);
    return result;
  }
  std::vector<NyraResponse> records;
  if (result == 0) result = ReadRecords(answer, Answer::kField, Nyra_Movran::ResponseKind::kGroups, records);
  request.SetResponses(records);
  return result;
}

std::int32_t Nyra_Movran::HandleSetGroupField(NyraRequest& request) {
  return Serve(request, kSetGroupField, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.SetGroupField(a, token, Text(p, "group_id"), Text(p, "field"), Text(p, "object"), Text(p, "etag"),
                           &request);
  });
}

std::int32_t Nyra_Movran::SetGroupField(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                        const std::string& groupId, const std::string& groupFieldName,
                                        const std::string& groupFieldValue, bool async, const NyraCallback& callback,
                                        void* userData) {
  return Call(
      {kSetGroupField, accountType, async, callback, userData, resultList, nullptr,
       !groupId.empty() && !groupFieldName.empty()},
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["group_field_name"] = groupFieldName;
        params["group_field_value"] = groupFieldValue;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        // A public write sends no e-tag and keeps none.
        return m.SetGroupField(a, token, groupId, groupFieldName, groupFieldValue, std::string(), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetGroupField(NyraRequest& request) {
  return Serve(request, kGetGroupField, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetGroupField(a, token, Text(p, "group_id"), Text(p, "field"), &request);
  });
}

std::int32_t Nyra_Movran::GetGroupField(std::int32_t accountType, std::string* value, const std::string& groupId,
                                        const std::string& groupFieldName, bool async, const NyraCallback& callback,
                                        void* userData) {
  // Run now without a caller's text, the body still ends in one: the result is the exchange's.
  std::string unwanted;
  PublicCall call{kGetGroupField, accountType, async, callback, userData};
  call.text = value || async ? value : &unwanted;
  return Call(
      call,
      [&] {
        Json::Value params;
        params["group_id"] = groupId;
        params["group_field_name"] = groupFieldName;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetGroupField(a, token, groupId, groupFieldName, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGroupObjectOperation(NyraRequest& request) {
  return Serve(request, kGroupObjectOperation,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.GroupObjectOperation(a, token, Text(p, "group_id"), Text(p, "field"), Text(p, "object"),
                                               Number(p, "operation"), &request);
               });
}

std::int32_t Nyra_Movran::GroupObjectOperation(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                               std::int32_t type, const std::string& groupId, const std::string& field,
                                               const std::string& object, bool async, const NyraCallback& callback,
                                               void* userData) {
  return Call(
      {kGroupObjectOperation, accountType, async, callback, userData, resultList, nullptr,
       Movran::InTable(Movran::ObjectOperationNames, type) && !groupId.empty() && !field.empty()},
      [&] {
        Json::Value params;
        params[NyraParameterNames::kType] = type;
        params["groupID"] = groupId;
        params["field"] = field;
        params["object"] = object;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GroupObjectOperation(a, token, groupId, field, object, type, nullptr);
      });
}

// ---- Searches (request handlers only) ----

std::int32_t Nyra_Movran::HandleFindGroupsByMatchmakingScore(NyraRequest& request) {
  return Serve(request, kFindByMatchmakingScore,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.FindGroupsByMatchmakingScore(a, token, Text(p, "category"), Unsigned(p, "score"),
                                                       Unsigned(p, NyraParameterNames::kLimit), &request);
               });
}

std::int32_t Nyra_Movran::HandleFindGroupsByRecommendationScore(NyraRequest& request) {
  return Serve(request, kFindByRecommendationScore,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.FindGroupsByRecommendationScore(a, token, Text(p, "category"), Unsigned(p, "score"),
                                                          Unsigned(p, NyraParameterNames::kLimit), Text(p, "filter"),
                                                          &request);
               });
}

std::int32_t Nyra_Movran::HandleFindGroupsByKeyword(NyraRequest& request) {
  return Serve(request, kFindByKeyword, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // Checked once the account is authorised: an empty search is refused before anything is sent.
    const std::string keywords = Text(p, "keywords");
    if (keywords.empty()) return std::int32_t{NyraResult::kBadParameter};
    return m.FindGroupsByKeyword(a, token, Text(p, "category"), keywords, Unsigned(p, NyraParameterNames::kOffset),
                                 Unsigned(p, NyraParameterNames::kLimit), &request);
  });
}
