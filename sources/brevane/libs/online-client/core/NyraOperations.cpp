/*
 * Maps an operation code to the functions that run it on a job thread, through one constant table
 * searched by code. A row pairs the code with a service index, a handler for queued requests and a
 * call for queued tasks; either function may be null, and RunRequest or DispatchTask then reports
 * kNoOperation. The templates before the table turn member functions and lambdas without captures
 * into plain function pointers of the two row signatures. A queued call rebuilds its arguments
 * from the task and calls the service object with async false. The table must stay sorted by code.
 */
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
  // Keeps a reference, so an Args must not outlive its task. The runners below build one on the
  // stack for the length of a single call.
  explicit Args(NyraTask& task) : task_(task) {}
  // T, I, F and J look the parameter up again at each call and differ in the conversion alone:
  // text, integer, flag, or the JSON value itself. They return by value, so a result stays usable
  // after the task's parameters change.
  std::string T(const char* name) { return NyraUtils::ParameterAsText(NyraUtils::TaskParameter(task_, name)); }
  std::int32_t I(const char* name) { return NyraUtils::ParameterAsInteger(NyraUtils::TaskParameter(task_, name)); }
  bool F(const char* name) { return NyraUtils::ParameterAsFlag(NyraUtils::TaskParameter(task_, name)); }
  Json::Value J(const char* name) { return NyraUtils::TaskParameter(task_, name); }
  // List and Extra hand on pointers that the task carries beside its JSON parameters. Nothing here
  // tests them, so a null list reaches the called method as null.
  std::vector<NyraResponse>* List() { return task_.resultList; }
  std::map<std::string, std::string>* Extra() { return task_.extraFields; }
  // Inside the two slot templates T is the pointee type, not the text reader above.
  // Slot1<std::string>() gives a std::string*, while Slot1<std::uint8_t*>() gives a
  // std::uint8_t**, through which the callee can set a buffer pointer held elsewhere.
  template <typename T>
  T* Slot1() {
    // The slot is a void pointer, so the cast cannot be checked. The type a row names must be the
    // type of the object the queuing call stored, apart from an added const. A mismatch compiles
    // and is undefined behaviour once the pointer is used.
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
  // The class in the handler's pointer type picks the front-end: for a handler of Nyra_Tavik,
  // FrontEnd is deduced as Nyra_Tavik and that type is looked up in the services. A handler
  // declared in a base class would make the lookup ask for the base, because that is the class its
  // pointer type names.
  FrontEnd* frontEnd = client.GetServices().Get<FrontEnd>();
  // A client without this front-end gives kNoOperation, the same result RunRequest reports for a
  // code that has no row.
  return frontEnd ? (frontEnd->*handler)(request) : NyraResult::kNoOperation;
}

// A row's request handler: the handler of the front-end it belongs to.
template <auto Handler>
std::int32_t Handle(NyraContext& client, NyraRequest& request) {
  // Handler is a template argument, not a runtime value, so Handle<...> is a separate plain
  // function per handler. Its address fits the row's function pointer, which has no room for a
  // member pointer of its own.
  return CallHandler(client, request, Handler);
}

// A row's queued call on a front-end: the call, a lambda without captures, gets the front-end, the
// task's arguments and the task.
template <typename FrontEnd, typename Call>
std::int32_t QueuedOn(NyraContext& client, NyraTask& task, std::string&) {
  // The lookup happens when the job runs, not when it was queued, so the call uses whatever
  // front-end the client holds at that moment. The text parameter is unnamed and never written,
  // which leaves the completion text empty for the rows built with Queued.
  FrontEnd* frontEnd = client.GetServices().Get<FrontEnd>();
  if (!frontEnd) return NyraResult::kNoOperation;
  Args args(task);
  // Call{} makes a fresh object of the lambda's type, which C++20 allows for a lambda without
  // captures. The lambda written in a row therefore contributes its type and nothing else, and
  // adding a capture to it stops the row from compiling.
  return Call{}(*frontEnd, args, task);
}
template <typename FrontEnd, typename Call>
constexpr auto Queued(Call) {
  // The parameter exists to deduce Call. FrontEnd cannot be deduced from a lambda, so the row has
  // to spell it out, and it must match the lambda's first parameter.
  return &QueuedOn<FrontEnd, Call>;
}

// A row's queued call on the process-wide local user profile.
template <typename Call>
std::int32_t QueuedOnProfile(NyraContext&, NyraTask& task, std::string&) {
  Args args(task);
  // The profile comes from its own process-wide instance instead of the client's services, so no
  // kNoOperation arises from a failed lookup here. The pointer is dereferenced at once, which
  // means the instance must exist whenever a profile task runs.
  return Call{}(*UserProfile::GetInstance(), args, task);
}
template <typename Call>
constexpr auto Profile(Call) {
  // The target type is fixed, so a row writes Profile(...) without a template argument. The result
  // has the same function type as that of Queued, and both fit the last column.
  return &QueuedOnProfile<Call>;
}

// The data-centre notices: completed through the runner to reach their callback, nothing to run.
std::int32_t Notice(NyraContext&, NyraRequest&) { return 0; }

// Whether the request's parameters name a member (null counts as absent).
bool HasParameter(const NyraRequest& request, const char* name) {
  // Bound as const on purpose of the lookup below: JsonCpp's const operator[] gives a null value
  // for a missing member, where the other overload would insert one and so change the request.
  const Json::Value& params = request.State().params;
  // isObject has to come first, because isMember expects an object. A member that is present with
  // an empty text counts as named; one that is present with null does not.
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

// The result consumer the queuing call left in a slot: the call gets a copy, and the task's own
// object is released and the slot cleared before the call runs.
template <typename Consumer>
Consumer TakeSlotConsumer(NyraTask& task, void*& slot) {
  // When no consumer was queued the slot is null and the caller gets a default-constructed one.
  Consumer consumer;
  if (slot) consumer = *static_cast<Consumer*>(slot);
  // The copy above must come first, since resetting slotObject may destroy the very object the
  // slot points to. slot refers to the task's own pointer, so clearing it also keeps a stale
  // address from being found there later.
  slot = nullptr;
  task.slotObject.reset();
  return consumer;
}

// Each call ends with: asynchronous false, an empty callback, no user data.
#define NYRA_SYNC false, NyraCallback(), nullptr

// Codes 3002 and 3003: the completion reports the service's locate code, by which the worker loop
// knows whose address arrived.
constexpr auto LocateService = [](Nyra_Dressin& f, Args& a, NyraTask& task) {
  // Codes 3002 and 3003 share this lambda, so the parameters are read one by one: the service name
  // for both, the account type in the 3003 branch alone.
  const std::string name = a.T(NyraParameterNames::kServiceName);
  // Has to be decided before the next statement overwrites opCode; after that the two codes can no
  // longer be told apart.
  const bool credential = task.opCode == NyraOpCodes::kGetServiceUrlFromTable;
  // Changing the task is enough, because DispatchTask has already found the row and later hands
  // the same task to CompleteTask. By the list of operation codes, a lookup of "lobby" queued as
  // 3002 completes as 3013.
  task.opCode = Dressin::GetLocateOpCode(name);
  return credential
             ? f.GetServiceUrlFromTable(a.I(NyraParameterNames::kAccountType), name, a.Slot1<std::string>(), NYRA_SYNC)
             : f.GetServiceUrl(name, a.Slot1<std::string>(), NYRA_SYNC);
};

// Codes 4022 and 4023: the member's user name decides: a member is added or removed, else the
// player joins or leaves.
constexpr auto GroupMembership = [](Nyra_Movran& f, Args&, NyraTask& task) {
  // Decodes the member form in both cases. Without a named member, targetAccountType is ignored
  // and the account type and group id are what is passed on.
  const auto q = NyraTaskArgs::FromTask<Nyra_Movran::MemberArgs>(task);
  // A code other than kJoinGroup takes the leaving side, so this lambda fits rows 4022 and 4023
  // and no others. For example, 4023 with a user name calls RemoveGroupMember, and 4023 without
  // one calls LeaveGroup.
  const bool join = task.opCode == NyraOpCodes::kJoinGroup;
  if (!q.targetUsername.empty()) {
    return join ? f.AddGroupMember(q.accountType, q.groupId, q.targetAccountType, q.targetUsername, NYRA_SYNC)
                : f.RemoveGroupMember(q.accountType, q.groupId, q.targetAccountType, q.targetUsername, NYRA_SYNC);
  }
  return join ? f.JoinGroup(q.accountType, q.groupId, NYRA_SYNC) : f.LeaveGroup(q.accountType, q.groupId, NYRA_SYNC);
};

// Codes 4009 to 4012: an answer to a request by its id.
template <auto Answer>
constexpr auto RequestAnswer = [](Nyra_Movran& f, Args&, NyraTask& task) {
  // This is a variable template: each member function given as Answer yields its own lambda type,
  // and so its own row function. The four answers are called with the same arguments, which is why
  // one body serves them.
  const auto q = NyraTaskArgs::FromTask<Nyra_Movran::RequestIdArgs>(task);
  return (f.*Answer)(q.accountType, q.requestId, NYRA_SYNC);
};

// Rows must stand in strictly ascending code order, since Find searches by halves; a misplaced row
// can hide itself or its neighbours. The columns are code, service index, request handler and task
// call. The index has to agree with code / 500, the family that selects the worker: 1005 / 500 is
// 2 for storage, 4022 / 500 is 8 for social. A new operation needs a row here, or its jobs
// complete with kNoOperation.
const NyraOperation kOperations[] = {
    {NyraOpCodes::kInitialize, NyraServiceDirectory::kClientIndex, nullptr,
     [](NyraContext& client, NyraTask&, std::string& text) { return client.Initialize(text); }},
    {NyraOpCodes::kInitializeAndLoadServiceUrls, NyraServiceDirectory::kClientIndex,
     [](NyraContext& client, NyraRequest& r) { return client.HandleInitializeAndLoadServiceUrls(r); },
     [](NyraContext& client, NyraTask& task, std::string& text) {
       Args a(task);
       // The two set-up rows, 501 and this one, are the ones that hand text on by reference.
       // DispatchTask passes whatever it holds afterwards to CompleteTask together with the
       // result.
       return client.InitializeAndLoadServiceUrls(a.T(NyraParameterNames::kDataCenterName), text);
     }},
    {NyraOpCodes::kRefreshServiceUrls, NyraServiceDirectory::kClientIndex,
     Handle<&Nyra_Dressin::HandleRefreshServiceUrls>, nullptr},
    {NyraOpCodes::kSetData, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetData>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       // FromTask rebuilds an argument struct from the task, the pattern many rows below follow. q
       // is local to the lambda, so references into it are good until the lambda returns; that
       // suffices because async is false and the work is not queued again.
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::SetDataArgs>(task);
       return f.SetData(q.key, q.data, q.accountType, q.forCredentials, q.forUsername, q.visibility, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetDataWithToken, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetDataWithToken>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::TokenDataArgs>(task);
       // No account type is passed, just the key and the token. Slot 1 must hold the address of a
       // buffer pointer and slot 2 the address of a 32-bit size, and both targets must still exist
       // when the job runs.
       return f.GetDataWithToken(q.key, q.keldToken, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetData, NyraServiceDirectory::kStorageIndex, nullptr,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       // This row has no request handler, so a request with code 1003 would complete with
       // kNoOperation while a task with that code runs GetData.
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::DataArgs>(task);
       return f.GetData(q.key, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), q.accountType, q.forCredentials,
                        q.forUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteData, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteData>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       // KeyArgs supplies a key and an account type, in the order DeleteData takes them. There is
       // no credential or user name as in SetData and GetData, so nothing beyond these two reaches
       // the call.
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::KeyArgs>(task);
       return f.DeleteData(q.key, q.accountType, NYRA_SYNC);
     })},
    {NyraOpCodes::kSetDataWithEtag, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetDataWithEtag>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::SetEtagDataArgs>(task);
       // The arguments are those of SetData with the etag inserted after the key. Key, etag and
       // data follow one another, so a change to the order has to be made in the method and here
       // together.
       return f.SetDataWithEtag(q.key, q.etag, q.data, q.accountType, q.forCredentials, q.forUsername, q.visibility,
                                NYRA_SYNC);
     })},
    {NyraOpCodes::kGetDataWithEtag, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetDataWithEtag>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::EtagDataArgs>(task);
       // Compared with GetData, the etag comes second and moves the two output slots one place
       // back; the account fields keep their order behind them.
       return f.GetDataWithEtag(q.key, q.etag, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), q.accountType,
                                q.forCredentials, q.forUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleSetProfile>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       // The store may add the device's location to the task's own copy.
       auto q = NyraTaskArgs::FromTask<Nyra_Tavik::SetProfileArgs>(task);
       return f.SetProfile(q.accountType, q.profile, q.visibility, q.forCredential, q.selector, q.operation,
                           NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetProfile>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::GetProfileArgs>(task);
       // The result list comes from the task and not from q, because a pointer to a vector has no
       // JSON form. This holds for the other rows that pass a.List() as well: the vector must
       // outlive the job.
       return f.GetProfile(q.accountType, a.List(), q.forCredential, q.includeFields, q.selector, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteProfile, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteProfile>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       // AccountArgs is shared with the rows for GetMatchers, GetProfileVisibility, CreateAlias
       // and GetLists. A change to how it is decoded therefore affects all five operations.
       const auto q = NyraTaskArgs::FromTask<NyraTaskArgs::AccountArgs>(task);
       return f.DeleteProfile(q.accountType, NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfileVisibilityOperation, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileVisibilityOperation>, nullptr},
    {NyraOpCodes::kCreateMatcher, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleCreateMatcher>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::CreateMatcherArgs>(task);
       return f.CreateMatcher(q.accountType, q.matcherName, q.condition, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMatches, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetMatches>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::MatchesArgs>(task);
       // a.Extra() passes the task's map of additional fields as a pointer, without copying it, so
       // the map has to exist while the job runs. It stands last before the NYRA_SYNC arguments.
       return f.GetMatches(q.accountType, a.List(), q.matcherName, q.includeFields, q.limit, a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMatcher, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleDeleteMatcher>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::MatcherArgs>(task);
       // The matcher is named by the account type and matcher name alone. CreateMatcher takes the
       // same two first and then the condition, so both rows must read the name from the same
       // parameter for a matcher to be found again.
       return f.DeleteMatcher(q.accountType, q.matcherName, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMatchers, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetMatchers>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<NyraTaskArgs::AccountArgs>(task);
       return f.GetMatchers(q.accountType, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfileVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileVisibility>, Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::VisibilityArgs>(task);
       return f.SetProfileVisibility(q.accountType, q.visibility, NYRA_SYNC);
     })},
    {NyraOpCodes::kSetProfileSelectorVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleSetProfileSelectorVisibility>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::SelectorVisibilityArgs>(task);
       // Codes 1015 and 1016 differ by the selector, which stands between account type and
       // visibility here. Code 1010 has a handler and no task call, so that form is reached
       // through a request.
       return f.SetProfileSelectorVisibility(q.accountType, q.selector, q.visibility, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfileVisibility, NyraServiceDirectory::kStorageIndex,
     Handle<&Nyra_Tavik::HandleGetProfileVisibility>, Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<NyraTaskArgs::AccountArgs>(task);
       return f.GetProfileVisibility(q.accountType, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetProfiles, NyraServiceDirectory::kStorageIndex, Handle<&Nyra_Tavik::HandleGetProfiles>,
     Queued<Nyra_Tavik>([](Nyra_Tavik& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Tavik::ProfilesArgs>(task);
       // credentials and includeFields follow the list. The next two rows, 1019 and 1020, have no
       // task call, and a task queued with one of them would complete with kNoOperation.
       return f.GetProfiles(q.accountType, a.List(), q.credentials, q.includeFields, NYRA_SYNC);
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
       // NYRA_SYNC stands in the middle because SetProfile takes visibility and selector after the
       // user data. J hands the new profile over as JSON, where T would turn it into text.
       return profile.SetProfile(a.J(NyraParameterNames::kNewProfile), NYRA_SYNC, a.I(NyraParameterNames::kVisibility), a.T(NyraParameterNames::kSelector));
     })},
    {NyraOpCodes::kProfileUpdateProfile, NyraServiceDirectory::kStorageIndex, nullptr,
     Profile([](UserProfile& profile, Args& a, NyraTask&) {
       // Reads the same three parameters under the same names as the row before, so the calls that
       // queue 1023 and 1024 must store their arguments alike.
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
       // offset comes before limit in this call, and forEntryId closes the list. The result list
       // stands after the leaderboard name, unlike in the storage rows, where it follows the
       // account type.
       return f.GetLeaderboardPage(q.accountType, q.leaderboardName, a.List(), q.isAscendent, q.offset, q.limit,
                                   q.forEntryId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLeaderboardAroundEntry, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardAroundEntry>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::AroundEntryArgs>(task);
       // The entry name comes after the list and takes the place that an offset has elsewhere; the
       // size of the answer is governed by limit.
       return f.GetLeaderboardAroundEntry(q.accountType, q.leaderboardName, a.List(), q.entryName, q.isAscendent,
                                          q.limit, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLeaderboardAroundMe, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandleGetLeaderboardAroundMe>, Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::AroundMeArgs>(task);
       // The same call as for 2002 without the entry name. AroundMeArgs is a struct of its own, so
       // a field added to AroundEntryArgs does not show up here by itself.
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
       // limit precedes offset here, the reverse of GetLeaderboardPage. Copying the argument list
       // from one row to the other would exchange the two without any sign at run time other than
       // a wrong page.
       return f.GetLeaderboardFriends(q.accountType, q.leaderboardName, a.List(), q.isAscendent, q.limit, q.offset,
                                      q.aroundMe, NYRA_SYNC);
     })},
    {NyraOpCodes::kPostScoreForCredential, NyraServiceDirectory::kLeaderboardIndex,
     Handle<&Nyra_Sorvel::HandlePostScoreForCredential>,
     Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       // The extra query fields travel in slot 1 here, not in the task's extra fields.
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::PostForCredentialArgs>(task);
       // expirationDate and expirationDuration are both passed whatever they hold; this row makes
       // no choice between them. replaceScoreIf likewise goes through unread.
       return f.PostScoreForCredential(q.accountType, q.leaderboardName, q.forCredential, q.entryName, q.displayName,
                                       q.score, q.isAscendent, q.replaceScoreIf, q.expirationDate, q.expirationDuration,
                                       a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kPostScore, NyraServiceDirectory::kLeaderboardIndex, Handle<&Nyra_Sorvel::HandlePostScore>,
     Queued<Nyra_Sorvel>([](Nyra_Sorvel& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Sorvel::PostArgs>(task);
       // Lacks the forCredential and entryName of code 2006 and is otherwise laid out alike. Here
       // too the additional fields are in slot 1, so the queuing call must store a pointer to a
       // map of text to text there; a.Extra() would read a different member of the task.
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
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       // A "scope" that is present and not null selects the scope form, even when empty.
       const Json::Value& params = task.params;
       // The same test as HasParameter, made on a task. The object check protects isMember, and
       // params is a const reference, so looking for the scope cannot add it.
       if (params.isObject() && params.isMember(Nyra_Keld::kScopeKey) && !params[Nyra_Keld::kScopeKey].isNull()) {
         const auto q = NyraTaskArgs::FromTask<Nyra_Keld::ScopedLoginArgs>(task);
         // Taken for a scope of empty text as well: username and password then go to Login with
         // scope "" and not to LoginWithPassword.
         return f.Login(q.accountType, q.username, q.password, q.scope, NYRA_SYNC);
       }
       // Reached when the scope is missing or null. The arguments are decoded a second way because
       // the two forms have separate structs.
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::LoginArgs>(task);
       return f.LoginWithPassword(q.accountType, q.username, q.password, NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthorize, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAuthorize>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::AuthorizeArgs>(task);
       // No slot is used, so this row has nowhere to put a token; its outcome is the return value.
       // RequestAccessToken and AuthorizeWithPassword below do pass a string, from slot 1.
       return f.Authorize(q.scope, q.accountType, NYRA_SYNC);
     })},
    {NyraOpCodes::kRequestAccessToken, NyraServiceDirectory::kAuthIndex,
     Handle<&Nyra_Keld::HandleRequestAccessToken>, Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::AccessTokenArgs>(task);
       // Slot 1 must point to a std::string, and it is passed first, ahead of the inputs. The
       // scope comes before the account type, as in Authorize.
       return f.RequestAccessToken(a.Slot1<std::string>(), q.scope, q.accountType, NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthorizeWithPassword, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       // Rows 2504 to 2507 have a null handler: these operations run as tasks, and a request
       // carrying one of their codes would complete with kNoOperation.
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::PasswordTokenArgs>(task);
       return f.AuthorizeWithPassword(a.Slot1<std::string>(), q.scope, q.accountType, q.username, q.password,
                                      NYRA_SYNC);
     })},
    {NyraOpCodes::kGetCredentialsList, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask&) { return f.GetCredentialsList(a.List(), NYRA_SYNC); })},
    {NyraOpCodes::kGetMergeConflicts, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::MergeConflictsArgs>(task);
       // The first account is given by its type alone, the second by type, user name and password.
       // The digits in the field names are what keeps the two apart in the queued parameters.
       return f.GetMergeConflicts(q.accountType1, q.accountType2, q.username2, q.password2, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetUserInfo, NyraServiceDirectory::kAuthIndex, nullptr,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       // Reuses the struct of the login without scope, since the three values are the same. A
       // change to LoginArgs therefore reaches codes 2501 and 2507.
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::LoginArgs>(task);
       return f.GetUserInfo(q.accountType, q.username, q.password, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kAuthenticate, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAuthenticate>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::AuthenticateArgs>(task);
       return f.Authenticate(q.username, q.password, q.credentialType, NYRA_SYNC);
     })},
    {NyraOpCodes::kRegisterDevice, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleRegisterDevice>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::RegisterDeviceArgs>(task);
       // Width and height go in by address and point into q, which dies when the lambda returns.
       // The call must be done with them by then, which is why it has to stay synchronous; an
       // asynchronous call here would need values that live longer.
       return f.RegisterDevice(q.accountType, q.model, q.carrier, q.country, q.language, q.firmware, &q.width,
                               &q.height, NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateAccount, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleCreateAccount>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::CreateAccountArgs>(task);
       // The credential type stands between user name and password. All of the arguments come from
       // the queued copy, so the texts of the original caller need not exist any more.
       return f.CreateAccount(q.username, q.credentialType, q.password, q.contactAddress, q.language, NYRA_SYNC);
     })},
    {NyraOpCodes::kResetPassword, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleResetPassword>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::ResetPasswordArgs>(task);
       return f.ResetPassword(q.username, q.accountType, NYRA_SYNC);
     })},
    {NyraOpCodes::kAddCredential, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleAddCredential>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::AddCredentialArgs>(task);
       // credentialType is the type of the credential being added, and credentialsToLinkTo, the
       // integer next to it, is a separate value. Their order has to match the method, because the
       // compiler accepts either.
       return f.AddCredential(q.username, q.password, q.credentialType, q.credentialsToLinkTo, q.ifExists, NYRA_SYNC);
     })},
    {NyraOpCodes::kAddCredentialAndSwitch, NyraServiceDirectory::kAuthIndex,
     Handle<&Nyra_Keld::HandleAddCredentialAndSwitch>, nullptr},
    {NyraOpCodes::kUnlinkCredential, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleUnlinkCredential>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::UnlinkCredentialArgs>(task);
       // accountType and credentialType are two different selections: the first is the account the
       // call is made with, the second belongs to credentialUsername.
       return f.UnlinkCredential(q.accountType, q.credentialType, q.credentialUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetPermissions, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleGetPermissions>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::PermissionsArgs>(task);
       // The user name comes before the account type, as in ResetPassword, whereas the login calls
       // take the account type first.
       return f.GetPermissions(q.username, q.accountType, q.credentialsToLinkTo, q.scopes, NYRA_SYNC);
     })},
    {NyraOpCodes::kEncryptToken, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleEncryptToken>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::EncryptTokenArgs>(task);
       // The result is a buffer and its length, hence both slots. The queuing call must put the
       // std::uint8_t** in slot 1 and the std::int32_t* in slot 2; stored the other way round, the
       // casts would still compile.
       return f.EncryptToken(q.token, q.nonce, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kRefreshAccessToken, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleRefreshAccessToken>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::RefreshTokenArgs>(task);
       // grantType, refreshToken and scope are texts in a row, told apart by position alone. The
       // answer goes to the string at slot 1, which precedes them.
       return f.RefreshAccessToken(a.Slot1<std::string>(), q.grantType, q.refreshToken, q.scope, NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleCreateAlias>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<NyraTaskArgs::AccountArgs>(task);
       // The alias is returned through the string at slot 1. Code 2521, the next row, has a
       // handler and no task call, so it cannot be queued as a task in the same way.
       return f.CreateAlias(q.accountType, a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kObtainAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleObtainAlias>, nullptr},
    {NyraOpCodes::kFindAlias, NyraServiceDirectory::kAuthIndex, Handle<&Nyra_Keld::HandleFindAlias>,
     Queued<Nyra_Keld>([](Nyra_Keld& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Keld::FindAliasArgs>(task);
       // The string at slot 1 is the output, and q.alias is the text searched for. They are
       // separate objects, so the queued input is not overwritten by the answer.
       return f.FindAlias(q.accountType, a.Slot1<std::string>(), q.alias, NYRA_SYNC);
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
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::EndpointArgs>(task);
       // The transport is stored next to the endpoint text, and the pair is what the service gets;
       // the row does not check that they belong together.
       return f.RegisterEndpoint(q.accountType, q.endpoint, q.transport, NYRA_SYNC);
     })},
    {NyraOpCodes::kUnregisterEndpoint, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleUnregisterEndpoint>, Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::TransportArgs>(task);
       // Takes the account and the transport and no endpoint, so the endpoint registered under
       // 3501 need not be remembered in order to unregister.
       return f.UnregisterEndpoint(q.accountType, q.transport, NYRA_SYNC);
     })},
    {NyraOpCodes::kSendMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleSendMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::SendMessageArgs>(task);
       // The message object comes from slot 1, the raw payload from the parameters. payload serves
       // as a byte container: size() counts zero bytes too, so binary content keeps its length.
       // The bytes belong to q and are valid until the lambda returns. The length is narrowed to
       // 32 bits, which is exact up to 2147483647 bytes.
       return f.SendMessage(q.accountType, q.transport, q.receiverUsername, q.receiverCredentialType, q.replaceLabel,
                            q.delay, a.Slot1<const PilvoMessage>(),
                            reinterpret_cast<const std::uint8_t*>(q.payload.data()),
                            static_cast<std::int32_t>(q.payload.size()), q.alert, NYRA_SYNC);
     })},
    {NyraOpCodes::kSendMessageToCredentials, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleSendMessageToCredentials>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::CredentialsMessageArgs>(task);
       // Hands the payload over as SendMessage does, with the same lifetime. The receivers are in
       // q.credentials, and there is no transport, label, delay or alert to pass.
       return f.SendMessageToCredentials(q.accountType, q.credentials, a.Slot1<const PilvoMessage>(),
                                         reinterpret_cast<const std::uint8_t*>(q.payload.data()),
                                         static_cast<std::int32_t>(q.payload.size()), NYRA_SYNC);
     })},
    {NyraOpCodes::kRetrieveMessages, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleRetrieveMessages>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::RetrieveArgs>(task);
       // deleteAfterRetrieval is taken from the queued parameters, so it is fixed when the task is
       // made and cannot be changed once the job is waiting.
       return f.RetrieveMessages(q.accountType, q.forTransport, a.List(), q.deleteAfterRetrieval, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::GetMessageArgs>(task);
       // The message id is inserted between transport and list; the remaining arguments are those
       // of RetrieveMessages. The answer goes to the list here too, although a single message is
       // asked for.
       return f.GetMessage(q.accountType, q.forTransport, q.msgid, a.List(), q.deleteAfterRetrieval, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMessage, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleDeleteMessage>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::MessageArgs>(task);
       return f.DeleteMessage(q.accountType, q.forTransport, q.msgid, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteMessages, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleDeleteMessages>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::MessagesArgs>(task);
       // Uses msgids where the row above uses msgid. The structs are separate, so a task of 3508
       // has to be queued with the parameter of the plural form.
       return f.DeleteMessages(q.accountType, q.forTransport, q.msgids, NYRA_SYNC);
     })},
    {NyraOpCodes::kListSubscription, NyraServiceDirectory::kMessageIndex,
     Handle<&Nyra_Pilvo::HandleSetListSubscription>, Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args&, NyraTask& task) {
       // Without "unsubscribe" the list is subscribed to.
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::ListSubscriptionArgs>(task);
       // One code serves both directions, so the direction has to travel as a parameter. The
       // request path has a single handler for the same reason.
       if (q.unsubscribe) return f.UnsubscribeFromList(q.accountType, q.listName, NYRA_SYNC);
       return f.SubscribeToList(q.accountType, q.listName, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetLists, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetLists>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<NyraTaskArgs::AccountArgs>(task);
       return f.GetLists(q.accountType, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetEndpoints, NyraServiceDirectory::kMessageIndex, Handle<&Nyra_Pilvo::HandleGetEndpoints>,
     Queued<Nyra_Pilvo>([](Nyra_Pilvo& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Pilvo::ForTransportArgs>(task);
       // ForTransportArgs is distinct from the TransportArgs of code 3502: the field is
       // forTransport here and transport there, so the two rows cannot exchange structs.
       return f.GetEndpoints(q.accountType, q.forTransport, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kAddConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAddConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::AddConnectionArgs>(task);
       // accountType is the account the call is made with, while targetAccountType goes with
       // targetUsername. requesterCredential and the two values after it are not needed by the
       // other connection rows.
       return f.AddConnection(q.accountType, q.connectionType, q.targetAccountType, q.targetUsername,
                              q.requesterCredential, q.requiredApproval, q.alert, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ConnectionArgs>(task);
       // ConnectionArgs is shared by codes 4002 and 4003, so deleting and looking up a connection
       // name it by the same four values.
       return f.DeleteConnection(q.accountType, q.connectionType, q.targetAccountType, q.targetUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetConnection, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetConnection>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ConnectionArgs>(task);
       // No list or slot is passed, so this row hands its answer back through the return value
       // alone.
       return f.GetConnection(q.accountType, q.connectionType, q.targetAccountType, q.targetUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kImportConnections, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleImportConnections>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ImportConnectionsArgs>(task);
       // The list stands second and the secret last. The secret is an ordinary queued parameter
       // and stays in the task while the job waits.
       return f.ImportConnections(q.accountType, a.List(), q.connectionType, q.targetAccountType, q.targetUsername,
                                  q.secret, NYRA_SYNC);
     })},
    {NyraOpCodes::kImportAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleImportAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ImportAccountArgs>(task);
       // importType follows the secret, whereas ImportConnections has its connectionType ahead of
       // the target. The two rows are therefore not interchangeable by renaming one field.
       return f.ImportAccount(q.accountType, a.List(), q.targetAccountType, q.targetUsername, q.secret, q.importType,
                              NYRA_SYNC);
     })},
    {NyraOpCodes::kGetConnections, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetConnections>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ConnectionsArgs>(task);
       // limit comes before offset. The values after them are passed whatever they hold, so a
       // filter the caller did not set arrives as the value FromTask gives to a missing parameter.
       return f.GetConnections(q.accountType, q.connectionType, a.List(), q.limit, q.offset, q.gameName, q.online,
                               q.secondsSinceLastLogin, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetRequests, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetRequests>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::RequestsArgs>(task);
       return f.GetRequests(q.accountType, a.List(), q.requestType, q.limit, q.offset, q.status, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetSentRequests, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetSentRequests>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::SentRequestsArgs>(task);
       // Differs from GetRequests by the missing status; up to offset the arguments are the same.
       return f.GetSentRequests(q.accountType, a.List(), q.requestType, q.limit, q.offset, NYRA_SYNC);
     })},
    {NyraOpCodes::kCancelRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCancelRequest>,
     Queued<Nyra_Movran>(RequestAnswer<&Nyra_Movran::CancelRequest>)},
    {NyraOpCodes::kAcceptRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAcceptRequest>,
     Queued<Nyra_Movran>(RequestAnswer<&Nyra_Movran::AcceptRequest>)},
    {NyraOpCodes::kRejectRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleRejectRequest>,
     Queued<Nyra_Movran>(RequestAnswer<&Nyra_Movran::RejectRequest>)},
    {NyraOpCodes::kIgnoreRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleIgnoreRequest>,
     Queued<Nyra_Movran>(RequestAnswer<&Nyra_Movran::IgnoreRequest>)},
    {NyraOpCodes::kUpdateAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::UpdateAccountArgs>(task);
       return f.UpdateAccount(q.accountType, q.username, q.lang, q.country, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAccount, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetAccount>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::TargetArgs>(task);
       // The list comes before the target, so the result pointer separates the caller's account
       // type from the target's account type.
       return f.GetAccount(q.accountType, a.List(), q.targetAccountType, q.targetUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kSetStatusLine, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetStatusLine>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::StatusLineArgs>(task);
       return f.SetStatusLine(q.accountType, q.statusLine, NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCreateGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::CreateGroupArgs>(task);
       // The group id is passed on creation too, behind the member limit. The additional fields
       // come from the task's map and not from q.
       return f.CreateGroup(q.accountType, a.List(), q.groupType, q.groupName, q.groupCategory, q.groupDescription,
                            q.memberLimit, q.groupId, q.membership, a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kUpdateGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::UpdateGroupArgs>(task);
       // The order up to the additional fields follows CreateGroup without the group type; the
       // owners to promote and to demote come after the map, which is no longer the last argument
       // here.
       return f.UpdateGroup(q.accountType, a.List(), q.groupName, q.groupCategory, q.groupDescription, q.memberLimit,
                            q.groupId, q.membership, a.Extra(), q.promoteOwners, q.demoteOwners, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::GroupArgs>(task);
       return f.DeleteGroup(q.accountType, q.groupId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroup, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroup>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::GroupArgs>(task);
       // GroupArgs serves codes 4018 and 4019. The visible difference between the rows is the
       // list, which GetGroup fills and DeleteGroup does not take.
       return f.GetGroup(q.accountType, a.List(), q.groupId, NYRA_SYNC);
     })},
    {NyraOpCodes::kListGroups, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleListGroups>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ListGroupsArgs>(task);
       return f.ListGroups(q.accountType, a.List(), q.groupCategory, q.limit, q.offset, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupMember, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroupMember>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::MemberArgs>(task);
       // MemberArgs is also decoded by GroupMembership and by the row of 4024. Here an empty
       // targetUsername is simply passed on and does not select another operation.
       return f.GetGroupMember(q.accountType, a.List(), q.groupId, q.targetAccountType, q.targetUsername, NYRA_SYNC);
     })},
    {NyraOpCodes::kJoinGroup, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       // A "credential" that is present and not null names the member to add.
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       // Naming std::int32_t matters for the lambda's deduced return type: the return statements
       // must agree exactly, and the handlers give a std::int32_t. The bare constant could deduce
       // as another type if it is an enumerator.
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       // Decides by presence and not by content, so a credential of empty text still selects the
       // handler that adds a member. The task path in GroupMembership looks at the decoded user
       // name instead; a change to the rule has to be made in both places.
       return HasParameter(r, NyraParameterNames::kCredential) ? f->HandleAddGroupMember(r) : f->HandleJoinGroup(r);
     },
     Queued<Nyra_Movran>(GroupMembership)},
    {NyraOpCodes::kLeaveGroup, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       // Code 4023 has two possible handlers, which Handle<> cannot express, so the front-end test
       // that CallHandler would make is repeated here before the pointer is used.
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       return HasParameter(r, NyraParameterNames::kCredential) ? f->HandleRemoveGroupMember(r) : f->HandleLeaveGroup(r);
     },
     Queued<Nyra_Movran>(GroupMembership)},
    {NyraOpCodes::kUpdateGroupMember, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateGroupMember>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::MemberArgs>(task);
       // The group id and the additional fields come first and the account type third, unlike the
       // neighbouring group calls, which begin with the account type.
       return f.UpdateGroupMember(q.groupId, a.Extra(), q.accountType, q.targetAccountType, q.targetUsername,
                                  NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupMembers, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetGroupMembers>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::GroupMembersArgs>(task);
       // owners comes last, after the page given by limit and offset. It is a plain argument of
       // this call, so members and owners are asked for with one code.
       return f.GetGroupMembers(q.accountType, a.List(), q.groupId, q.limit, q.offset, q.owners, NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleCreateEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::EventArgs>(task);
       // tournamentObj is passed from the queued parameters and the additional fields from the
       // task's map, so the two reach the event by different ways.
       return f.CreateEvent(q.accountType, a.List(), q.eventName, q.eventDescription, q.eventCategory, q.startDate,
                            q.endDate, q.groupId, q.tournamentObj, a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kUpdateEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleUpdateEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::UpdateEventArgs>(task);
       // The arguments of CreateEvent with the event id added after the list. UpdateEventArgs is a
       // struct of its own, so a field added for creation has to be added there as well.
       return f.UpdateEvent(q.accountType, a.List(), q.eventId, q.eventName, q.eventDescription, q.eventCategory,
                            q.startDate, q.endDate, q.groupId, q.tournamentObj, a.Extra(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::EventIdArgs>(task);
       // EventIdArgs is shared by codes 4028, 4029 and 4046. The first of them takes no list, the
       // other two pass it between account type and event id.
       return f.DeleteEvent(q.accountType, q.eventId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetEvent, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetEvent>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::EventIdArgs>(task);
       return f.GetEvent(q.accountType, a.List(), q.eventId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetEvents, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetEvents>, nullptr},
    {NyraOpCodes::kSearchEvents, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSearchEvents>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::SearchEventsArgs>(task);
       // eventCategory, status and keywords precede limit and offset. Code 4030, the row above,
       // has no task call, so an event query queued as a task has to use this operation.
       return f.SearchEvents(q.accountType, a.List(), q.eventCategory, q.status, q.keywords, q.limit, q.offset,
                             NYRA_SYNC);
     })},
    {NyraOpCodes::kSetEventTournament, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleSetEventTournament>, Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::TournamentArgs>(task);
       // Passes a list although it changes an event, so the queuing call has to set the task's
       // list as a getter would. SetEventAwards below takes none.
       return f.SetEventTournament(q.accountType, a.List(), q.eventId, q.eventType, q.leaderboard, q.deliveryType,
                                   NYRA_SYNC);
     })},
    {NyraOpCodes::kSetEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::AwardsArgs>(task);
       // startRank and endRank are neighbours and must keep that order. The row does not compare
       // them, so a reversed range goes on unchanged.
       return f.SetEventAwards(q.accountType, q.eventId, q.startRank, q.endRank, q.gift, q.percentile, NYRA_SYNC);
     })},
    {NyraOpCodes::kDeleteEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleDeleteEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::AwardTierArgs>(task);
       // The range is named by its start rank: awards set with startRank 1 and endRank 10 are
       // addressed here by event id and 1, and the end rank is not passed.
       return f.DeleteEventAwards(q.accountType, q.eventId, q.startRank, NYRA_SYNC);
     })},
    {NyraOpCodes::kPostToWall, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandlePostToWall>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::PostToWallArgs>(task);
       // objectType and objectId together name the wall. GetWall reads the pair in the same order,
       // so a post and a later read address the same object when both values match.
       return f.PostToWall(q.accountType, q.objectType, q.objectId, q.text, q.language, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetWall, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetWall>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::WallArgs>(task);
       return f.GetWall(q.accountType, a.List(), q.objectType, q.objectId, q.sortType, q.language, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetFeed, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetFeed>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::FeedArgs>(task);
       // language comes before sortType here and after it in GetWall. The two argument lists look
       // alike, which makes this an easy line to copy wrongly.
       return f.GetFeed(q.accountType, a.List(), q.connectionType, q.targetAccountType, q.targetUsername, q.language,
                        q.sortType, NYRA_SYNC);
     })},
    {NyraOpCodes::kAddTrophy, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleAddTrophy>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::TrophyArgs>(task);
       return f.AddTrophy(q.accountType, q.trophyId, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetTrophies, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetTrophies>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::TrophiesArgs>(task);
       // The target names whose trophies are read, while accountType is the account the call is
       // made with. The list stands between the two account types.
       return f.GetTrophies(q.accountType, a.List(), q.targetAccountType, q.targetUsername, q.game, NYRA_SYNC);
     })},
    {NyraOpCodes::kVoteWallActivity, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleVoteWallActivity>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args&, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::VoteArgs>(task);
       // objectType and objectId name the wall, activityId the entry on it. activityType is the
       // last of the four, and the row does not interpret it.
       return f.VoteWallActivity(q.accountType, q.objectType, q.objectId, q.activityId, q.activityType, NYRA_SYNC);
     })},
    {NyraOpCodes::kSendUrlRequest, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSendUrlRequest>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::UrlArgs>(task);
       // No account type is passed, just the address from the queued parameters. The answer is a
       // raw buffer and its size through the two slots, as for stored data.
       return f.SendUrlRequest(q.url, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kSetGroupField, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleSetGroupField>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::SetGroupFieldArgs>(task);
       // Setting a field takes the task's list, while reading one in the next row takes a string
       // from slot 1. The two operations therefore have to be queued with different outputs.
       return f.SetGroupField(q.accountType, a.List(), q.groupId, q.fieldName, q.fieldValue, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetGroupField, NyraServiceDirectory::kSocialIndex,
     [](NyraContext& client, NyraRequest& r) {
       // The handler is given a copy of the request, which shares its state.
       Nyra_Movran* f = client.GetServices().Get<Nyra_Movran>();
       if (!f) return std::int32_t{NyraResult::kNoOperation};
       // The copy is a separate NyraRequest object over the same state. What the handler writes
       // into that state is seen by RunRequest, which sets the error on the original afterwards
       // and completes it.
       NyraRequest copy(r);
       return f->HandleGetGroupField(copy);
     },
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::GroupFieldArgs>(task);
       // The value comes back as one text in slot 1, which the request path does not use: there
       // the handler works from the request's state.
       return f.GetGroupField(q.accountType, a.Slot1<std::string>(), q.groupId, q.fieldName, NYRA_SYNC);
     })},
    {NyraOpCodes::kGroupObjectOperation, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleGroupObjectOperation>, Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::GroupObjectArgs>(task);
       // type selects the operation and sits between the list and the group id; field and object
       // follow. The row passes it on uninterpreted, so one code covers the different operations.
       return f.GroupObjectOperation(q.accountType, a.List(), q.type, q.groupId, q.field, q.object, NYRA_SYNC);
     })},
    {NyraOpCodes::kAddEventParticipant, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleAddEventParticipant>, nullptr},
    {NyraOpCodes::kGetMyEventAwards, NyraServiceDirectory::kSocialIndex, Handle<&Nyra_Movran::HandleGetMyEventAwards>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::EventIdArgs>(task);
       return f.GetMyEventAwards(q.accountType, a.List(), q.eventId, NYRA_SYNC);
     })},
    {NyraOpCodes::kAwardEventParticipant, NyraServiceDirectory::kSocialIndex,
     Handle<&Nyra_Movran::HandleAwardEventParticipant>,
     Queued<Nyra_Movran>([](Nyra_Movran& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Movran::ParticipantArgs>(task);
       // The participant is given by an id of its own next to the event id; both are needed, and
       // the event id comes first. Code 4045 has a handler and no task call.
       return f.AwardEventParticipant(q.accountType, a.List(), q.eventId, q.participantId, NYRA_SYNC);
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
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::AssetRangeArgs>(task);
       // The range travels with the plain asset code: fromOffset and toOffset are passed for 4501.
       // Code 4502, the next row, has no task call, so a task that wants part of an asset uses
       // 4501.
       return f.GetAsset(q.assetName, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), q.fromOffset, q.toOffset,
                         NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetRange, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetRange>, nullptr},
    {NyraOpCodes::kUploadAsset, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleUploadAsset>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::UploadArgs>(task);
       // Slot 1 holds the bytes themselves, not the address of a buffer pointer as in GetAsset,
       // hence the type without a star. The length is in q.dataSize, so pointer and length travel
       // separately and must describe the same buffer.
       return f.UploadAsset(q.accountType, q.assetName, a.Slot1<const std::uint8_t>(), q.dataSize, q.overrideExisting,
                            q.onlyThisClient, NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetHash, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetHash>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::AssetArgs>(task);
       return f.GetAssetHash(q.assetName, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetSize, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetSize>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::AssetArgs>(task);
       // AssetArgs serves the hash, size, address and etag rows. Hash and size are returned
       // through the task's list.
       return f.GetAssetSize(q.assetName, a.List(), NYRA_SYNC);
     })},
    {NyraOpCodes::kCreateCoupons, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleCreateCoupons>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::CouponsArgs>(task);
       // The result is one string at slot 1 even when numberOfCoupons is above one. couponLength,
       // numberOfCoupons and couponUses are neighbours and have to keep this order.
       return f.CreateCoupons(q.accountType, q.data, a.Slot1<std::string>(), q.couponLength, q.numberOfCoupons,
                              q.couponUses, NYRA_SYNC);
     })},
    {NyraOpCodes::kRedeemCoupon, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleRedeemCoupon>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::CouponArgs>(task);
       // No account type is passed, just the coupon code. What it yields comes back as a buffer
       // and a size, so both slots must be set.
       return f.RedeemCoupon(q.couponCode, a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetUrl, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetUrl>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::AssetArgs>(task);
       return f.GetAssetUrl(q.assetName, a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kGetAssetETag, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetETag>,
     Queued<Nyra_Quen>([](Nyra_Quen& f, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Quen::AssetArgs>(task);
       // Address and etag are returned as a text through slot 1, unlike hash and size. A task
       // queued with the list instead would leave that slot unset.
       return f.GetAssetETag(q.assetName, a.Slot1<std::string>(), NYRA_SYNC);
     })},
    {NyraOpCodes::kDownloadAssetToFile, NyraServiceDirectory::kAssetIndex,
     Handle<&Nyra_Quen::HandleDownloadAssetToFile>, nullptr},
    {NyraOpCodes::kGetCoupon, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetCoupon>, nullptr},
    {NyraOpCodes::kGetAssetRule, NyraServiceDirectory::kAssetIndex, Handle<&Nyra_Quen::HandleGetAssetRule>,
     nullptr},
    {NyraOpCodes::kGetConfig, NyraServiceDirectory::kConfigIndex, Handle<&ConfigStore::HandleGetConfig>,
     Queued<ConfigStore>([](ConfigStore& store, Args& a, NyraTask& task) {
       const auto q = NyraTaskArgs::FromTask<Nyra_Domra::ConfigArgs>(task);
       // The store's own method is called, but the arguments are decoded with the struct of
       // Nyra_Domra. A change to that struct therefore reaches this row too.
       return store.GetConfig(q.accountType, q.eTag, a.List(), q.profileName, q.clustersSpace, q.selector, q.now,
                              NYRA_SYNC);
     })},
    {NyraOpCodes::kDownloadConfig, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args& a, NyraTask& task) {
       // The parameter name is written out here and is not one of NyraParameterNames, so the call
       // that queues 6502 must use the same literal.
       const std::int32_t count = a.I("number");
       // Function arguments are evaluated before the call, so the consumer is copied out and the
       // task's object released before DownloadConfig starts. This row uses slot 1; the three
       // below use slot 2, and the queuing calls have to match.
       return store.DownloadConfig(count, TakeSlotConsumer<ConfigStore::DownloadResultConsumer>(task, task.slot1),
                                   NYRA_SYNC);
     })},
    {NyraOpCodes::kConfigStoreInitialize, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args&, NyraTask& task) {
       // The parameters come from the store itself and not from the task, so initialization uses
       // what the store holds when the job runs, not what it held when the task was queued.
       return store.Initialize(store.GetInitParams(),
                               TakeSlotConsumer<ConfigStore::InitResultConsumer>(task, task.slot2), NYRA_SYNC);
     })},
    {NyraOpCodes::kRefreshFromCachedConfig, NyraServiceDirectory::kConfigIndex, nullptr,
     Queued<ConfigStore>([](ConfigStore& store, Args&, NyraTask& task) {
       // The consumer type must be the one that was queued, since TakeSlotConsumer casts the slot
       // unchecked. The next row expects the same type in the same slot.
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

// A view of a static array, so the span stays valid for the rest of the program and callers may
// keep pointers to its rows.
std::span<const NyraOperation> All() { return kOperations; }

const NyraOperation* Find(std::int32_t code) {
  // lower_bound gives the first row whose code is not below the wanted one, which need not be
  // equal. It relies on the ascending order of the table and takes about eight comparisons for its
  // size.
  const auto row =
      std::lower_bound(std::begin(kOperations), std::end(kOperations), code,
                       [](const NyraOperation& entry, std::int32_t wanted) { return entry.code < wanted; });
  // The end test must come before the row is read. Code 1021 lands on the row of 1022 and fails
  // the comparison, and 10000 lies behind the last row; both give null, which callers have to
  // test.
  return row != std::end(kOperations) && row->code == code ? &*row : nullptr;
}

}  // namespace NyraOperations
