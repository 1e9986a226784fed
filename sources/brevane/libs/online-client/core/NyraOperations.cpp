#include "online-client/core/NyraOperations.h"

#include <algorithm>
#include <map>
#include <vector>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Arvo.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/UserProfile.h"

namespace {

// A task's arguments, read back by name with the conversion of their kind.
class Args {
 public:
  explicit Args(NyraTask& task) : task_(task) {}
  std::string T(const char* name) { return NyraUtils::ParameterAsText(NyraUtils::TaskParameter(task_, name)); }
  std::int32_t I(const char* name) { return NyraUtils::ParameterAsInteger(NyraUtils::TaskParameter(task_, name)); }
  bool F(const char* name) { return NyraUtils::ParameterAsFlag(NyraUtils::TaskParameter(task_, name)); }
  Json::Value J(const char* name) { return NyraUtils::TaskParameter(task_, name); }
  std::vector<NyraResponse>* List() { return task_.resultList; }
  std::map<std::string, std::string>* Extra() { return task_.extraFields; }
  template <typename T>
  T* Slot1() {
    return static_cast<T*>(task_.slot1);
  }
  template <typename T>
  T* Slot2() {
    return static_cast<T*>(task_.slot2);
  }

 private:
  NyraTask& task_;
};

// Runs a request handler on the front-end it belongs to, when the client has that front-end.
template <typename FrontEnd>
std::int32_t CallHandler(NyraContext& client, NyraRequest& request, std::int32_t (FrontEnd::*handler)(NyraRequest&)) {
  FrontEnd* frontEnd = client.GetServices().Get<FrontEnd>();
  return frontEnd ? (frontEnd->*handler)(request) : NyraResult::kNoOperation;
}

// A row's request handler: the handler of the front-end it belongs to.
template <auto Handler>
std::int32_t Handle(NyraContext& client, NyraRequest& request) {
  return CallHandler(client, request, Handler);
}

// A row's queued call on a front-end: the call, a lambda without captures, gets the front-end, the
// task's arguments and the task.
template <typename FrontEnd, typename Call>
std::int32_t QueuedOn(NyraContext& client, NyraTask& task, std::string&) {
  FrontEnd* frontEnd = client.GetServices().Get<FrontEnd>();
  if (!frontEnd) return NyraResult::kNoOperation;
  Args args(task);
  return Call{}(*frontEnd, args, task);
}
template <typename FrontEnd, typename Call>
constexpr auto Queued(Call) {
  return &QueuedOn<FrontEnd, Call>;
}

// A row's queued call on the process-wide local user profile.
template <typename Call>
std::int32_t QueuedOnProfile(NyraContext&, NyraTask& task, std::string&) {
  Args args(task);
  return Call{}(*UserProfile::GetInstance(), args, task);
}
template <typename Call>
constexpr auto Profile(Call) {
  return &QueuedOnProfile<Call>;
}

// The data-centre notices: completed through the runner to reach their callback, nothing to run.
std::int32_t Notice(NyraContext&, NyraRequest&) { return 0; }

// Whether the request's parameters name a member (null counts as absent).
bool HasParameter(const NyraRequest& request, const char* name) {
  const Json::Value& params = request.State().params;
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

// The result consumer the queuing call left in a slot: the call gets a copy, and the task's own
// object is released and the slot cleared before the call runs.
template <typename Consumer>
Consumer TakeSlotConsumer(NyraTask& task, void*& slot) {
  Consumer consumer;
  if (slot) consumer = *static_cast<Consumer*>(slot);
  slot = nullptr;
  task.slotObject.reset();
  return consumer;
}

// Each call ends with: asynchronous false, an empty callback, no user data.
#define NYRA_SYNC false, NyraCallback(), nullptr

// Codes 3002 and 3003: the completion reports the service's locate code, by which the worker loop
// knows whose address arrived.
constexpr auto LocateService = [](Nyra_Dressin& f, Args& a, NyraTask& task) {
  const std::string name = a.T(NyraParameterNames::kServiceName);
  const bool credential = task.opCode == NyraOpCodes::kGetServiceUrlFromTable;
  task.opCode = Dressin::GetLocateOpCode(name);
  return credential
             ? f.GetServiceUrlFromTable(a.I(NyraParameterNames::kAccountType), name, a.Slot1<std::string>(), NYRA_SYNC)
             : f.GetServiceUrl(name, a.Slot1<std::string>(), NYRA_SYNC);
};

// Codes 4022 and 4023: the member's user name decides: a member is added or removed, else the
// player joins or leaves.
constexpr auto GroupMembership = [](Nyra_Movran& f, Args& a, NyraTask& task) {
  const std::string target = a.T("targetUsername");
  const bool join = task.opCode == NyraOpCodes::kJoinGroup;
  if (!target.empty()) {
    const std::int32_t account = a.I(NyraParameterNames::kAccountType);
    const std::string group = a.T("group_id");
    const std::int32_t targetType = a.I("targetAccountType");
    return join ? f.AddGroupMember(account, group, targetType, target, NYRA_SYNC)
                : f.RemoveGroupMember(account, group, targetType, target, NYRA_SYNC);
  }
  return join ? f.JoinGroup(a.I(NyraParameterNames::kAccountType), a.T("group_id"), NYRA_SYNC)
              : f.LeaveGroup(a.I(NyraParameterNames::kAccountType), a.T("group_id"), NYRA_SYNC);
};

const NyraOperation kOperations[] = {
    {NyraOpCodes::kInitialize, NyraServiceDirectory::kClientIndex, nullptr,
     [](NyraContext& client, NyraTask&, std::string& text) { return client.Initialize(text); }},
    {NyraOpCodes::kInitializeAndLoadServiceUrls, NyraServiceDirectory::kClientIndex,
     [](NyraContext& client, NyraRequest& r) { return client.HandleInitializeAndLoadServiceUrls(r); },
     [](NyraContext& client, NyraTask& task, std::string& text) {
       Args a(task);
       return client.InitializeAndLoadServiceUrls(a.T(NyraParameterNames::kDataCenterName), text);
     }},
    {NyraOpCodes::kRefreshServiceUrls, NyraServiceDirectory::kClientIndex,
     Handle<&Nyra_Dressin::HandleRefreshServiceUrls>, nullptr},
    {NyraOpCodes::kSetData, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetData>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.SetData(a.T("key"), a.T("data"), a.I(NyraParameterNames::kAccountType), a.I("forCredentials"), a.T("forUsername"),
                        a.I(NyraParameterNames::kVisibility), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetDataWithToken, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetDataWithToken>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetDataWithToken(a.T("key"), a.T("keldToken"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                                 NYRA_SYNC);
     })},
    {NyraOpCodes::kGetData, NyraServiceDirectory::kStorageIndex, nullptr,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetData(a.T("key"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I(NyraParameterNames::kAccountType),
                        a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteData, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteData>,
     Queued<Nyra_Tavik>(
         [](Nyra_Tavik& f, Args& a, NyraTask&) { return f.DeleteData(a.T("key"), a.I(NyraParameterNames::kAccountType), NYRA_SYNC); })},
    {NyraOpCodes::kSetDataWithEtag, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetDataWithEtag>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.SetDataWithEtag(a.T("key"), a.T("Etag"), a.T("data"), a.I(NyraParameterNames::kAccountType), a.I("forCredentials"),
                                a.T("forUsername"), a.I(NyraParameterNames::kVisibility), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetDataWithEtag, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetDataWithEtag>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetDataWithEtag(a.T("key"), a.T("Etag"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                                a.I(NyraParameterNames::kAccountType), a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetProfile>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       // The store may add the device's location to the task's own copy.
       Json::Value profile = a.J("profile");
       return f.SetProfile(a.I(NyraParameterNames::kAccountType), profile, a.I(NyraParameterNames::kVisibility), a.T("forCredential"), a.T(NyraParameterNames::kSelector),
                           a.T("operation"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetProfile>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetProfile(a.I(NyraParameterNames::kAccountType), a.List(), a.T("forCredential"), a.T(NyraParameterNames::kIncludeFields), a.T(NyraParameterNames::kSelector),
                           NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteProfile>,
     Queued<Nyra_Tavik>(
         [](Nyra_Tavik& f, Args& a, NyraTask&) { return f.DeleteProfile(a.I(NyraParameterNames::kAccountType), NYRA_SYNC); })},
    {NyraOpCodes::kSetProfileVisibilityOperation, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileVisibilityOperation>, nullptr},
    {NyraOpCodes::kCreateMatcher, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleCreateMatcher>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.CreateMatcher(a.I(NyraParameterNames::kAccountType), a.T("matcherName"), a.T("condition"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMatches, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetMatches>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetMatches(a.I(NyraParameterNames::kAccountType), a.List(), a.T("matcherName"), a.T(NyraParameterNames::kIncludeFields), a.I(NyraParameterNames::kLimit),
                           a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMatcher, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteMatcher>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.DeleteMatcher(a.I(NyraParameterNames::kAccountType), a.T("matcherName"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMatchers, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetMatchers>,
     Queued<Nyra_Tavik>(
         [](Nyra_Tavik& f, Args& a, NyraTask&) { return f.GetMatchers(a.I(NyraParameterNames::kAccountType), a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kSetProfileVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileVisibility>, Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.SetProfileVisibility(a.I(NyraParameterNames::kAccountType), a.J(NyraParameterNames::kVisibility), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfileSelectorVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileSelectorVisibility>, Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.SetProfileSelectorVisibility(a.I(NyraParameterNames::kAccountType), a.J(NyraParameterNames::kSelector), a.J(NyraParameterNames::kVisibility), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfileVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleGetProfileVisibility>, Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetProfileVisibility(a.I(NyraParameterNames::kAccountType), a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfiles, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetProfiles>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask&) {
       return f.GetProfiles(a.I(NyraParameterNames::kAccountType), a.List(), a.T("credentials"), a.T(NyraParameterNames::kIncludeFields), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfilesByLocation, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleGetProfilesByLocation>, nullptr},
    {NyraOpCodes::kPostProfileStats, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandlePostProfileStats>, nullptr},
    {NyraOpCodes::kProfileInitialize, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile(
         [](UserProfile& profile, Args& a, NyraTask&) { return profile.Initialize(a.I(NyraParameterNames::kAccountType), NYRA_SYNC); })},
    {NyraOpCodes::kProfileSetProfile, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       return profile.SetProfile(a.J(NyraParameterNames::kNewProfile), NYRA_SYNC, a.I(NyraParameterNames::kVisibility), a.T(NyraParameterNames::kSelector));
     })},
    {NyraOpCodes::kProfileUpdateProfile, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       return profile.UpdateProfile(a.J(NyraParameterNames::kNewProfile), NYRA_SYNC, a.I(NyraParameterNames::kVisibility), a.T(NyraParameterNames::kSelector));
       // The queued form does not carry the caller's visibility: the field is written with 4.
     })},
    {NyraOpCodes::kProfileSetProfileField, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       return profile.SetProfileField(a.J(NyraParameterNames::kNewProfileField), 4, NYRA_SYNC);
     })},
    {NyraOpCodes::kProfileSyncWithServer, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args&, NyraTask&) { return profile.SyncWithServer(NYRA_SYNC); })},
    {NyraOpCodes::kProfileDelete, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args&, NyraTask&) { return profile.Delete(NYRA_SYNC); })},
    {NyraOpCodes::kProfileRefresh, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args&, NyraTask&) { return profile.Refresh(NYRA_SYNC); })},
    {NyraOpCodes::kProfileSetAge, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       return profile.SetAge(static_cast<std::uint32_t>(a.I(NyraParameterNames::kAge)), NYRA_SYNC);
     })},
    {NyraOpCodes::kProfileSetGender, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       std::int32_t gender = a.I(NyraParameterNames::kGender);
       return profile.SetGender(gender, NYRA_SYNC);
     })},
    {NyraOpCodes::kProfileRefreshAge, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args&, NyraTask&) { return profile.RefreshAge(NYRA_SYNC); })},
    {NyraOpCodes::kGetLeaderboardPage, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardPage>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::PageArgs>(task);
       return f.GetLeaderboardPage(q.accountType, q.leaderboardName, a.List(), q.isAscendent, q.offset, q.limit,
                                   q.forEntryId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLeaderboardAroundEntry, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardAroundEntry>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::AroundEntryArgs>(task);
       return f.GetLeaderboardAroundEntry(q.accountType, q.leaderboardName, a.List(), q.entryName, q.isAscendent,
                                          q.limit, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLeaderboardAroundMe, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardAroundMe>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::AroundMeArgs>(task);
       return f.GetLeaderboardAroundMe(q.accountType, q.leaderboardName, a.List(), q.isAscendent, q.limit, NYRA_SYNC);
     })},
    {NyraOpCodes::kClearLeaderboard, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleClearLeaderboard>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::ClearArgs>(task);
       return f.ClearLeaderboard(q.accountType, q.leaderboardName, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLeaderboardFriends, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardFriends>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::FriendsArgs>(task);
       return f.GetLeaderboardFriends(q.accountType, q.leaderboardName, a.List(), q.isAscendent, q.limit, q.offset,
                                      q.aroundMe, NYRA_SYNC);
     })},
    {NyraOpCodes::kPostScoreForCredential, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandlePostScoreForCredential>,
     Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       // The extra query fields travel in slot 1 here, not in the task's extra fields.
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::PostForCredentialArgs>(task);
       return f.PostScoreForCredential(q.accountType, q.leaderboardName, q.forCredential, q.entryName, q.displayName,
                                       q.score, q.isAscendent, q.replaceScoreIf, q.expirationDate, q.expirationDuration,
                                       a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kPostScore, NyraServiceDirectory::kLeaderboardIndex, Handle<&Nyra_Sorvel::HandlePostScore>,
     Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::PostArgs>(task);
       return f.PostScore(q.accountType, q.leaderboardName, q.displayName, q.score, q.isAscendent, q.replaceScoreIf,
                          q.expirationDate, q.expirationDuration, a.Slot1<std::map<std::string, std::string>>(),
                          NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMyScore, NyraServiceDirectory::kLeaderboardIndex, Handle<&Nyra_Sorvel::HandleDeleteMyScore>,
     nullptr},
    {NyraOpCodes::kGetLeaderboardByLocation, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardByLocation>, nullptr},
    {NyraOpCodes::kGetLeaderboardBuckets, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardBuckets>, nullptr},
    {NyraOpCodes::kDeleteEntry, NyraServiceDirectory::kLeaderboardIndex, Handle<&Nyra_Sorvel::HandleDeleteEntry>,
     nullptr},
    {NyraOpCodes::kLogin, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleLogin>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       // A "scope" that is present and not null selects the scope form, even when empty.
       const Json::Value& params = task.params;
       const bool scoped = params.isObject() && params.isMember("scope") && !params["scope"].isNull();
       if (scoped) return f.Login(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kUsername), a.T(NyraParameterNames::kPassword), a.T("scope"), NYRA_SYNC);
       return f.LoginWithPassword(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kUsername), a.T(NyraParameterNames::kPassword), NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthorize, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAuthorize>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.Authorize(a.T(NyraParameterNames::kServiceName), a.I(NyraParameterNames::kAccountType), NYRA_SYNC);
     })},
    {NyraOpCodes::kRequestAccessToken, NyraServiceDirectory::kAuthIndex,
     Handle<&Nyra_Keld::HandleRequestAccessToken>, Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.RequestAccessToken(a.Slot1<std::string>(), a.T("scope"), a.I(NyraParameterNames::kAccountType), NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthorizeWithPassword, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.AuthorizeWithPassword(a.Slot1<std::string>(), a.T("scope"), a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kUsername),
                                      a.T(NyraParameterNames::kPassword), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetCredentialsList, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) { return f.GetCredentialsList(a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kGetMergeConflicts, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.GetMergeConflicts(a.I("accountType1"), a.I("accountType2"), a.T("username2"), a.T("password2"), a.List(),
                              NYRA_SYNC);
     })},
    {NyraOpCodes::kGetUserInfo, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.GetUserInfo(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kUsername), a.T(NyraParameterNames::kPassword), a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthenticate, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAuthenticate>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.Authenticate(a.T(NyraParameterNames::kUsername), a.T(NyraParameterNames::kPassword), a.I("credentialType"), NYRA_SYNC);
     })},
    {NyraOpCodes::kRegisterDevice, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleRegisterDevice>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       const auto width = static_cast<std::uint32_t>(a.I("width"));
       const auto height = static_cast<std::uint32_t>(a.I("height"));
       return f.RegisterDevice(a.I(NyraParameterNames::kAccountType), a.T("model"), a.T("carrier"), a.T(NyraParameterNames::kCountry), a.T("language"),
                               a.T("firmware"), &width, &height, NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateAccount, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleCreateAccount>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.CreateAccount(a.T(NyraParameterNames::kUsername), a.I("credentialType"), a.T(NyraParameterNames::kPassword), a.T("contact_address"),
                              a.T("language"), NYRA_SYNC);
     })},
    {NyraOpCodes::kResetPassword, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleResetPassword>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.ResetPassword(a.T(NyraParameterNames::kUsername), a.I(NyraParameterNames::kAccountType), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddCredential, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAddCredential>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.AddCredential(a.T(NyraParameterNames::kUsername), a.T(NyraParameterNames::kPassword), a.I(NyraParameterNames::kCredentialType), a.I(NyraParameterNames::kCredentialsToLinkTo),
                              a.T(NyraParameterNames::kIfExists), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddCredentialAndSwitch, NyraServiceDirectory::kAuthIndex,
     Handle<&Nyra_Keld::HandleAddCredentialAndSwitch>, nullptr},
    {NyraOpCodes::kUnlinkCredential, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleUnlinkCredential>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.UnlinkCredential(a.I("account_type"), a.I(NyraParameterNames::kCredentialType), a.T("credential_username"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetPermissions, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleGetPermissions>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.GetPermissions(a.T(NyraParameterNames::kUsername), a.I(NyraParameterNames::kAccountType), a.I(NyraParameterNames::kCredentialsToLinkTo), a.T("scopes"), NYRA_SYNC);
     })},
    {NyraOpCodes::kEncryptToken, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleEncryptToken>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.EncryptToken(a.T("token"), a.T("nonce"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kRefreshAccessToken, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleRefreshAccessToken>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.RefreshAccessToken(a.Slot1<std::string>(), a.T("grant_type"), a.T("refresh_token"), a.T("scope"), NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleCreateAlias>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.CreateAlias(a.I(NyraParameterNames::kAccountType), a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kObtainAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleObtainAlias>, nullptr},
    {NyraOpCodes::kFindAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleFindAlias>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) {
       return f.FindAlias(a.I(NyraParameterNames::kAccountType), a.Slot1<std::string>(), a.T("alias"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetApproval, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleSetApproval>, nullptr},
    {NyraOpCodes::kChangePassword, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleChangePassword>, nullptr},
    {NyraOpCodes::kGetTransferCode, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleGetTransferCode>,
     nullptr},
    {NyraOpCodes::kLoginWithTransferCode, NyraServiceDirectory::kAuthIndex,
     Handle<&Nyra_Keld::HandleLoginWithTransferCode>, nullptr},
    {NyraOpCodes::kGetServerTime, NyraServiceDirectory::kLocatorIndex, Handle<&Nyra_Dressin::HandleGetServerTime>,
     Queued<Nyra_Dressin>(
         [](Nyra_Dressin& f, Args& a, NyraTask&) { return f.GetServerTime(a.Slot1<std::int64_t>(), NYRA_SYNC); })},
    {NyraOpCodes::kGetServiceUrl, NyraServiceDirectory::kLocatorIndex, Handle<&Nyra_Dressin::HandleGetServiceUrl>,
     Queued<Nyra_Dressin>(LocateService)},
    {NyraOpCodes::kGetServiceUrlFromTable, NyraServiceDirectory::kLocatorIndex, nullptr,
     Queued<Nyra_Dressin>(LocateService)},
    {NyraOpCodes::kRegisterEndpoint, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleRegisterEndpoint>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.RegisterEndpoint(a.I(NyraParameterNames::kAccountType), a.T("endpoint"), a.I("transport"), NYRA_SYNC);
     })},
    {NyraOpCodes::kUnregisterEndpoint, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleUnregisterEndpoint>, Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.UnregisterEndpoint(a.I(NyraParameterNames::kAccountType), a.I("transport"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSendMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleSendMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       const std::int32_t account = a.I(NyraParameterNames::kAccountType);
       const std::int32_t transport = a.I("transport");
       const std::string receiver = a.T("receiver_username");
       const std::int32_t receiverType = a.I("receiver_credential_type");
       const std::string replaceLabel = a.T("replace_label");
       const std::int32_t delay = a.I("delay");
       const std::string payload = a.T(NyraParameterNames::kPayload);
       return f.SendMessage(account, transport, receiver, receiverType, replaceLabel, delay,
                            a.Slot1<const PilvoMessage>(), reinterpret_cast<const std::uint8_t*>(payload.data()),
                            static_cast<std::int32_t>(payload.size()), a.F("alert_lumet"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSendMessageToCredentials, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleSendMessageToCredentials>, Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       const std::int32_t account = a.I(NyraParameterNames::kAccountType);
       const Json::Value credentials = a.J("credentials");
       const std::string payload = a.T(NyraParameterNames::kPayload);
       return f.SendMessageToCredentials(account, credentials, a.Slot1<const PilvoMessage>(),
                                         reinterpret_cast<const std::uint8_t*>(payload.data()),
                                         static_cast<std::int32_t>(payload.size()), NYRA_SYNC);
     })},
    {NyraOpCodes::kRetrieveMessages, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleRetrieveMessages>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.RetrieveMessages(a.I(NyraParameterNames::kAccountType), a.I("forTransport"), a.List(), a.F("deleteAfterRetrieval"),
                                 NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.GetMessage(a.I(NyraParameterNames::kAccountType), a.I("forTransport"), a.T("msgid"), a.List(), a.F("deleteAfterRetrieval"),
                           NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleDeleteMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.DeleteMessage(a.I(NyraParameterNames::kAccountType), a.I("forTransport"), a.T("msgid"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMessages, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleDeleteMessages>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.DeleteMessages(a.I(NyraParameterNames::kAccountType), a.I("forTransport"), a.T("msgids"), NYRA_SYNC);
     })},
    {NyraOpCodes::kListSubscription, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleSetListSubscription>, Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       // Without "unsubscribe" the list is subscribed to.
       if (a.F("unsubscribe")) return f.UnsubscribeFromList(a.I(NyraParameterNames::kAccountType), a.T("listName"), NYRA_SYNC);
       return f.SubscribeToList(a.I(NyraParameterNames::kAccountType), a.T("listName"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLists, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetLists>,
     Queued<Nyra_Pilvo>(
         [](Nyra_Pilvo& f, Args& a, NyraTask&) { return f.GetLists(a.I(NyraParameterNames::kAccountType), a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kGetEndpoints, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetEndpoints>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask&) {
       return f.GetEndpoints(a.I(NyraParameterNames::kAccountType), a.I("forTransport"), a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAddConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.AddConnection(a.I(NyraParameterNames::kAccountType), a.I(NyraParameterNames::kConnectionType), a.I("targetAccountType"),
                              a.T("targetUsername"), a.T("requester_credential"), a.T("required_approval"),
                              a.F("alert_lumet"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.DeleteConnection(a.I(NyraParameterNames::kAccountType), a.I(NyraParameterNames::kConnectionType), a.I("targetAccountType"),
                                 a.T("targetUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetConnection(a.I(NyraParameterNames::kAccountType), a.I(NyraParameterNames::kConnectionType), a.I("targetAccountType"),
                              a.T("targetUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kImportConnections, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleImportConnections>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.ImportConnections(a.I(NyraParameterNames::kAccountType), a.List(), a.I(NyraParameterNames::kConnectionType), a.I("targetAccountType"),
                                  a.T("targetUsername"), a.T("secret"), NYRA_SYNC);
     })},
    {NyraOpCodes::kImportAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleImportAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.ImportAccount(a.I(NyraParameterNames::kAccountType), a.List(), a.I("targetAccountType"), a.T("targetUsername"),
                              a.T("secret"), a.T("import_type"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetConnections, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetConnections>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetConnections(a.I(NyraParameterNames::kAccountType), a.I(NyraParameterNames::kConnectionType), a.List(), a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset),
                               a.T("game_name"), a.F(NyraParameterNames::kOnline), a.I(NyraParameterNames::kSecondsSinceLastLogin), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetRequests, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetRequests>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetRequests(a.I(NyraParameterNames::kAccountType), a.List(), a.I("request_type"), a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset),
                            a.T("status"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetSentRequests, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetSentRequests>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetSentRequests(a.I(NyraParameterNames::kAccountType), a.List(), a.I("request_type"), a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset),
                                NYRA_SYNC);
     })},
    {NyraOpCodes::kCancelRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCancelRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.CancelRequest(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kRequestId), NYRA_SYNC);
     })},
    {NyraOpCodes::kAcceptRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAcceptRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.AcceptRequest(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kRequestId), NYRA_SYNC);
     })},
    {NyraOpCodes::kRejectRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleRejectRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.RejectRequest(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kRequestId), NYRA_SYNC);
     })},
    {NyraOpCodes::kIgnoreRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleIgnoreRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.IgnoreRequest(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kRequestId), NYRA_SYNC);
     })},
    {NyraOpCodes::kUpdateAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.UpdateAccount(a.I(NyraParameterNames::kAccountType), a.T(NyraParameterNames::kUsername), a.T("lang"), a.T(NyraParameterNames::kCountry), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetAccount(a.I(NyraParameterNames::kAccountType), a.List(), a.I("targetAccountType"), a.T("targetUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetStatusLine, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetStatusLine>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SetStatusLine(a.I(NyraParameterNames::kAccountType), a.T("statusLine"), NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCreateGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.CreateGroup(a.I(NyraParameterNames::kAccountType), a.List(), a.I("group_type"), a.T("group_name"), a.T("group_category"),
                            a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"),
                            a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kUpdateGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.UpdateGroup(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_name"), a.T("group_category"),
                            a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"),
                            a.Extra(), a.J("promote_owners"), a.J("demote_owners"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.DeleteGroup(a.I(NyraParameterNames::kAccountType), a.T("group_id"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetGroup(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_id"), NYRA_SYNC);
     })},
    {NyraOpCodes::kListGroups, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleListGroups>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.ListGroups(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_category"), a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupMember, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroupMember>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetGroupMember(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_id"), a.I("targetAccountType"),
                               a.T("targetUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kJoinGroup, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       // A "credential" that is present and not null names the member to add.
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       return HasParameter(r, NyraParameterNames::kCredential) ? f->HandleAddGroupMember(r) : f->HandleJoinGroup(r);
     },
     Queued<Nyra_Movran>(GroupMembership)},
    {NyraOpCodes::kLeaveGroup, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       return HasParameter(r, NyraParameterNames::kCredential) ? f->HandleRemoveGroupMember(r) : f->HandleLeaveGroup(r);
     },
     Queued<Nyra_Movran>(GroupMembership)},
    {NyraOpCodes::kUpdateGroupMember, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateGroupMember>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.UpdateGroupMember(a.T("group_id"), a.Extra(), a.I(NyraParameterNames::kAccountType), a.I("targetAccountType"),
                                  a.T("targetUsername"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupMembers, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroupMembers>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetGroupMembers(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_id"), a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset),
                                a.F("owners"), NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCreateEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.CreateEvent(a.I(NyraParameterNames::kAccountType), a.List(), a.T("event_name"), a.T("event_description"),
                            a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                            a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kUpdateEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.UpdateEvent(a.I(NyraParameterNames::kAccountType), a.List(), a.T("eventId"), a.T("event_name"), a.T("event_description"),
                            a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                            a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.DeleteEvent(a.I(NyraParameterNames::kAccountType), a.T("eventId"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetEvent(a.I(NyraParameterNames::kAccountType), a.List(), a.T("eventId"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetEvents, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetEvents>, nullptr},
    {NyraOpCodes::kSearchEvents, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSearchEvents>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SearchEvents(a.I(NyraParameterNames::kAccountType), a.List(), a.T("event_category"), a.T("status"), a.T("keywords"),
                             a.I(NyraParameterNames::kLimit), a.I(NyraParameterNames::kOffset), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetEventTournament, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleSetEventTournament>, Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SetEventTournament(a.I(NyraParameterNames::kAccountType), a.List(), a.T("eventId"), a.T("event_type"), a.T("leaderboard"),
                                   a.I("deliveryType"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SetEventAwards(a.I(NyraParameterNames::kAccountType), a.T("eventId"), a.I("start_rank"), a.I("end_rank"), a.T(NyraParameterNames::kGift),
                               a.T("percentile"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.DeleteEventAwards(a.I(NyraParameterNames::kAccountType), a.T("eventId"), a.I("start_rank"), NYRA_SYNC);
     })},
    {NyraOpCodes::kPostToWall, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandlePostToWall>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.PostToWall(a.I(NyraParameterNames::kAccountType), a.I("object_type"), a.T("object_id"), a.T("text"), a.T("language"),
                           NYRA_SYNC);
     })},
    {NyraOpCodes::kGetWall, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetWall>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetWall(a.I(NyraParameterNames::kAccountType), a.List(), a.I("object_type"), a.T("object_id"), a.T("sort_type"),
                        a.T("language"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetFeed, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetFeed>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetFeed(a.I(NyraParameterNames::kAccountType), a.List(), a.I(NyraParameterNames::kConnectionType), a.I("targetAccountType"),
                        a.T("targetUsername"), a.T("language"), a.T("sort_type"), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddTrophy, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAddTrophy>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.AddTrophy(a.I(NyraParameterNames::kAccountType), a.T("trophy_id"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetTrophies, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetTrophies>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetTrophies(a.I(NyraParameterNames::kAccountType), a.List(), a.I("targetAccountType"), a.T("targetUsername"), a.T(NyraParameterNames::kGame),
                            NYRA_SYNC);
     })},
    {NyraOpCodes::kVoteWallActivity, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleVoteWallActivity>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.VoteWallActivity(a.I(NyraParameterNames::kAccountType), a.I("object_type"), a.T("object_id"), a.T("activity_id"),
                                 a.T("activity_type"), NYRA_SYNC);
     })},
    {NyraOpCodes::kSendUrlRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSendUrlRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SendUrlRequest(a.T("URL"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetGroupField, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetGroupField>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.SetGroupField(a.I(NyraParameterNames::kAccountType), a.List(), a.T("group_id"), a.T("group_field_name"),
                              a.T("group_field_value"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupField, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       // The handler is given a copy of the request, which shares its state.
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       NyraRequest copy(r);
       return f->HandleGetGroupField(copy);
     },
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetGroupField(a.I(NyraParameterNames::kAccountType), a.Slot1<std::string>(), a.T("group_id"), a.T("group_field_name"),
                              NYRA_SYNC);
     })},
    {NyraOpCodes::kGroupObjectOperation, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleGroupObjectOperation>, Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GroupObjectOperation(a.I(NyraParameterNames::kAccountType), a.List(), a.I(NyraParameterNames::kType), a.T("groupID"), a.T("field"),
                                     a.T("object"), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddEventParticipant, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleAddEventParticipant>, nullptr},
    {NyraOpCodes::kGetMyEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetMyEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.GetMyEventAwards(a.I(NyraParameterNames::kAccountType), a.List(), a.T("eventId"), NYRA_SYNC);
     })},
    {NyraOpCodes::kAwardEventParticipant, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleAwardEventParticipant>, Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask&) {
       return f.AwardEventParticipant(a.I(NyraParameterNames::kAccountType), a.List(), a.T("eventId"), a.T("participantId"), NYRA_SYNC);
     })},
    {NyraOpCodes::kCountConnections, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCountConnections>,
     nullptr},
    {NyraOpCodes::kFindGroupsByMatchmakingScore, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleFindGroupsByMatchmakingScore>, nullptr},
    {NyraOpCodes::kFindGroupsByRecommendationScore, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleFindGroupsByRecommendationScore>, nullptr},
    {NyraOpCodes::kFindGroupsByKeyword, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleFindGroupsByKeyword>, nullptr},
    {NyraOpCodes::kGetAsset, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAsset>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.GetAsset(a.T("asset_name"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I("fromOffset"),
                         a.I("toOffset"), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetRange, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetRange>, nullptr},
    {NyraOpCodes::kUploadAsset, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleUploadAsset>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.UploadAsset(a.I(NyraParameterNames::kAccountType), a.T("asset_name"), a.Slot1<const std::uint8_t>(),
                            static_cast<std::uint32_t>(a.I("dataSize")), a.F("_override"), a.F("only_this_client"),
                            NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetHash, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetHash>,
     Queued<Nyra_Quen>(
         [](Nyra_Quen& f, Args& a, NyraTask&) { return f.GetAssetHash(a.T("asset_name"), a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kGetAssetSize, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetSize>,
     Queued<Nyra_Quen>(
         [](Nyra_Quen& f, Args& a, NyraTask&) { return f.GetAssetSize(a.T("asset_name"), a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kCreateCoupons, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleCreateCoupons>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.CreateCoupons(a.I(NyraParameterNames::kAccountType), a.T("data"), a.Slot1<std::string>(),
                              static_cast<std::uint32_t>(a.I("coupon_length")),
                              static_cast<std::uint32_t>(a.I("number_of_coupons")),
                              static_cast<std::uint32_t>(a.I("coupon_uses")), NYRA_SYNC);
     })},
    {NyraOpCodes::kRedeemCoupon, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleRedeemCoupon>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.RedeemCoupon(a.T("coupon_code"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetUrl, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetUrl>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.GetAssetUrl(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetETag, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetETag>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask&) {
       return f.GetAssetETag(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDownloadAssetToFile, NyraServiceDirectory::kAssetIndex,
     Handle<&Nyra_Quen::HandleDownloadAssetToFile>, nullptr},
    {NyraOpCodes::kGetCoupon, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetCoupon>, nullptr},
    {NyraOpCodes::kGetAssetRule, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetRule>,
     nullptr},
    {NyraOpCodes::kGetConfig, NyraServiceDirectory::kConfigIndex, Handle<&ConfigStore::HandleGetConfig>,
     Queued<ConfigStore>([](ConfigStore& store, Args& a, NyraTask&) {
       return store.GetConfig(a.I(NyraParameterNames::kAccountType), a.T("Etag"), a.List(), a.T("profile_name"), a.T("clusters_space"),
                              a.T(NyraParameterNames::kSelector), a.T("now"), NYRA_SYNC);
     })},
    {NyraOpCodes::kDownloadConfig, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args& a, NyraTask& task) {
       const std::int32_t count = a.I("number");
       return store.DownloadConfig(count, TakeSlotConsumer<ConfigStore::DownloadResultConsumer>(task, task.slot1),
                                   NYRA_SYNC);
     })},
    {NyraOpCodes::kConfigStoreInitialize, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args&, NyraTask& task) {
       return store.Initialize(store.GetInitParams(),
                               TakeSlotConsumer<ConfigStore::InitResultConsumer>(task, task.slot2), NYRA_SYNC);
     })},
    {NyraOpCodes::kRefreshFromCachedConfig, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args&, NyraTask& task) {
       return store.RefreshFromCachedConfig(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                            NYRA_SYNC);
     })},
    {NyraOpCodes::kRefreshOfflineItemsFromCache, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args&, NyraTask& task) {
       return store.RefreshOfflineItemsFromCache(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                                 NYRA_SYNC);
     })},
    {NyraOpCodes::kAssignGlobalId, NyraServiceDirectory::kGlobalIdIndex,
     Handle<&Nyra_GlobalDeviceID::HandleAssignGlobalId>, nullptr},
    {NyraOpCodes::kUpdateDeviceId, NyraServiceDirectory::kGlobalIdIndex,
     Handle<&Nyra_GlobalDeviceID::HandleUpdateDeviceId>, nullptr},
    {NyraOpCodes::kGetDeviceId, NyraServiceDirectory::kGlobalIdIndex, Handle<&Nyra_GlobalDeviceID::HandleGetDeviceId>,
     nullptr},
    {NyraOpCodes::kGetGlobalId, NyraServiceDirectory::kGlobalIdIndex, Handle<&Nyra_GlobalDeviceID::HandleGetGlobalId>,
     nullptr},
    {NyraOpCodes::kGetDataCenters, NyraServiceDirectory::kDataCenterIndex, Handle<&Nyra_Arvo::HandleGetDataCenters>,
     nullptr},
    {NyraOpCodes::kChooseDataCenter, NyraServiceDirectory::kDataCenterIndex, Notice, nullptr},
    {NyraOpCodes::kDataCenterChanged, NyraServiceDirectory::kDataCenterIndex, Notice, nullptr},
};

#undef NYRA_SYNC

}  // namespace

namespace NyraOperations {

std::span<const NyraOperation> All() { return kOperations; }

const NyraOperation* Find(std::int32_t code) {
  const auto row =
      std::lower_bound(std::begin(kOperations), std::end(kOperations), code,
                       [](const NyraOperation& entry, std::int32_t wanted) { return entry.code < wanted; });
  return row != std::end(kOperations) && row->code == code ? &*row : nullptr;
}

}  // namespace NyraOperations
