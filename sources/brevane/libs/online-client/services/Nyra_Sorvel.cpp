#include "online-client/services/Nyra_Sorvel.h"

#include <utility>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Sorvel.h"

namespace {

constexpr char kReadScope[] = "leaderboard_ro";
constexpr char kPostScope[] = "leaderboard";
constexpr char kOverrideScope[] = "leaderboard_override";
constexpr char kClearScope[] = "leaderboard_clear";
constexpr char kSocialScope[] = "social";
// The player's own profile on the cloud storage service.
constexpr char kDefaultProfileName[] = "myprofile";
constexpr std::int32_t kMaxBucketLimit = 5;

// The handlers' parameters: exact JSON kinds; an optional one is tested only when present.
enum class Kind { kBool, kString, kInteger };
struct Param {
  const char* name;
  Kind kind;
  bool required = true;
};

bool IsPresent(const Json::Value& params, const char* name) { return params.isMember(name) && !params[name].isNull(); }

bool WellFormed(const Json::Value& params, std::initializer_list<Param> list) {
  if (!params.isObject()) return false;
  bool ok = true;
  for (const Param& param : list) {
    if (!IsPresent(params, param.name)) {
      ok = ok && !param.required;
      continue;
    }
    const Json::Value& value = params[param.name];
    switch (param.kind) {
      case Kind::kBool:
        ok = ok && value.isBool();
        break;
      case Kind::kString:
        ok = ok && value.isString();
        break;
      case Kind::kInteger:
        ok = ok && NyraServiceFrontEnd::IsSignedInteger(value);
        break;
    }
  }
  return ok;
}

constexpr Param kSort{NyraParameterNames::kSort, Kind::kBool};
constexpr Param kName{NyraParameterNames::kName, Kind::kString};
constexpr Param kLimit{NyraParameterNames::kLimit, Kind::kInteger};
constexpr Param kPostOptions[] = {{"replace_score_if", Kind::kString, false},
                                  {Nyra_Sorvel::kExpirationDateKey, Kind::kString, false},
                                  {Nyra_Sorvel::kExpirationDurationKey, Kind::kString, false}};

bool PageWellFormed(const Json::Value& p) {
  return WellFormed(p, {kSort,
                        kName,
                        kLimit,
                        {NyraParameterNames::kOffset, Kind::kInteger, false},
                        {Nyra_Sorvel::kForEntryIdKey, Kind::kString, false}});
}
bool AroundEntryWellFormed(const Json::Value& p) {
  return WellFormed(p, {kName, {Nyra_Sorvel::kEntryNameKey, Kind::kString}, kSort, kLimit});
}
bool AroundMeWellFormed(const Json::Value& p) { return WellFormed(p, {kSort, kName, kLimit}); }
bool ClearWellFormed(const Json::Value& p) { return WellFormed(p, {kName}); }
bool FriendsWellFormed(const Json::Value& p) {
  return WellFormed(p, {kSort,
                        kName,
                        kLimit,
                        {NyraParameterNames::kOffset, Kind::kInteger},
                        {Nyra_Sorvel::kAroundMeKey, Kind::kBool, false}});
}
bool PostOptionsWellFormed(const Json::Value& p) {
  return WellFormed(p, {kPostOptions[0], kPostOptions[1], kPostOptions[2]});
}
bool PostForCredentialWellFormed(const Json::Value& p) {
  return WellFormed(p, {kSort,
                        kName,
                        {Nyra_Sorvel::kScoreKey, Kind::kInteger},
                        {Nyra_Sorvel::kDisplayNameKey, Kind::kString},
                        {Nyra_Sorvel::kEntryNameKey, Kind::kString},
                        {NyraParameterNames::kCredential, Kind::kString}}) &&
         PostOptionsWellFormed(p);
}
bool PostWellFormed(const Json::Value& p) {
  return WellFormed(
             p,
             {kSort, kName, {Nyra_Sorvel::kScoreKey, Kind::kInteger}, {Nyra_Sorvel::kDisplayNameKey, Kind::kString}}) &&
         PostOptionsWellFormed(p);
}
bool DeleteMyScoreWellFormed(const Json::Value& p) { return WellFormed(p, {kName, kSort}); }
bool LocationWellFormed(const Json::Value& p) {
  return WellFormed(p, {kSort,
                        kName,
                        kLimit,
                        {NyraParameterNames::kDistance, Kind::kInteger},
                        {NyraParameterNames::kOffset, Kind::kInteger, false},
                        {Nyra_Sorvel::kAroundMeKey, Kind::kBool, false},
                        {"profile_name", Kind::kString, false}});
}
bool BucketsWellFormed(const Json::Value& p) {
  if (!WellFormed(p, {kSort,
                      kName,
                      kLimit,
                      {NyraParameterNames::kOffset, Kind::kInteger, false},
                      {NyraParameterNames::kTiebreak, Kind::kBool, false},
                      {NyraParameterNames::kTier, Kind::kString, false}}))
    return false;
  const std::int32_t limit = p[NyraParameterNames::kLimit].asInt();
  return limit >= 0 && limit <= kMaxBucketLimit;
}
// An empty entry name would name the board itself.
bool DeleteEntryWellFormed(const Json::Value& p) {
  return WellFormed(p, {{Nyra_Sorvel::kEntryNameKey, Kind::kString}, kName, kSort}) &&
         !p[Nyra_Sorvel::kEntryNameKey].asString().empty();
}

std::string Text(const Json::Value& params, const char* name, const char* absent = "") {
  return IsPresent(params, name) ? params[name].asString() : std::string(absent);
}
std::int32_t Integer(const Json::Value& params, const char* name) {
  return IsPresent(params, name) ? params[name].asInt() : 0;
}
bool Flag(const Json::Value& params, const char* name, bool absent = false) {
  return IsPresent(params, name) ? params[name].asBool() : absent;
}

// A handler's post: its values, with the request's extra fields (a copy, read when the handler runs).
Sorvel::Post PostOf(const Json::Value& params, const std::map<std::string, std::string>& extras) {
  Sorvel::Post post;
  post.displayName = params[Nyra_Sorvel::kDisplayNameKey].asString();
  post.score = params[Nyra_Sorvel::kScoreKey].asInt();
  post.replaceScoreIf = Text(params, "replace_score_if");
  post.expirationDate = Text(params, Nyra_Sorvel::kExpirationDateKey);
  post.expirationDuration = Text(params, Nyra_Sorvel::kExpirationDurationKey);
  post.extraFields = &extras;
  return post;
}

std::int32_t Finish(NyraRequest& request, std::int32_t result) {
  request.State().error = result;
  return result;
}

// The records of a delivered answer: the parse's code (-22 without a body, -12 for one that is not
// JSON), the records appended.
std::int32_t ParseEntries(const std::uint8_t* body, std::int32_t length, std::vector<NyraResponse>& records) {
  return BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length),
                                           records, Sorvel::kEntryRecord);
}

}  // namespace

Nyra_Sorvel::Nyra_Sorvel(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kLeaderboardIndex) {}

Nyra_Sorvel::~Nyra_Sorvel() = default;

std::shared_ptr<BaseServiceManager> Nyra_Sorvel::MakeServiceClient(vtwebtools::VtWebTools& http,
                                                                   const std::string& host,
                                                                   const std::string& clientId) {
  return std::make_shared<Sorvel>(http, host, clientId);
}

std::shared_ptr<Sorvel> Nyra_Sorvel::SorvelClient() {
  // The leaderboard index only ever holds the leaderboard client.
  return std::static_pointer_cast<Sorvel>(ServiceClient());
}

// ---- The frames of the two forms ----

std::int32_t Nyra_Sorvel::Run(NyraRequest& request, std::initializer_list<const char*> scopes, const Work& work) {
  if (const std::int32_t started = StartService(); started != 0) return Finish(request, started);
  std::string token;
  bool fromStore = false;
  for (const char* scope : scopes) {
    if (const std::int32_t authorised = AuthorizeRequest(request, scope, token, fromStore); authorised != 0)
      return authorised;
  }
  const std::shared_ptr<Sorvel> sorvel = SorvelClient();
  if (!sorvel || client.expired()) return Finish(request, NyraResult::kClientGone);
  const std::int32_t result = work(*sorvel, token);
  if (fromStore) ForgetRefusedToken(request.State().params[NyraParameterNames::kAccountType].asInt(), result);
  return Finish(request, result);
}

std::int32_t Nyra_Sorvel::Read(NyraRequest& request, std::initializer_list<const char*> scopes, const ReadWork& work) {
  bool sent = false;
  std::vector<NyraResponse> records;
  const std::int32_t result = Run(request, scopes, [&](Sorvel& sorvel, const std::string& token) {
    sent = true;
    std::uint8_t* raw = nullptr;
    std::int32_t length = 0;
    const std::int32_t delivered = work(sorvel, token, raw, length);
    const std::unique_ptr<std::uint8_t[]> body(raw);
    return delivered != 0 ? delivered : ParseEntries(body.get(), length, records);
  });
  // Past the authorisations the records are the request's, also after a failed send.
  if (sent || result == NyraResult::kClientGone) request.SetResponses(records);
  return result;
}

std::int32_t Nyra_Sorvel::Call(std::int32_t accountType, bool async, std::initializer_list<const char*> scopes,
                               const std::function<std::int32_t()>& queue, const Work& work) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) return queue();
  for (const char* scope : scopes) {
    if (const std::int32_t authorised = Authorize(accountType, scope); authorised != 0) return authorised;
  }
  Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>();
  if (!auth) return NyraResult::kNoOperation;
  std::string token;
  if (const std::int32_t found = auth->GetAccessToken(accountType, token); found != 0) return found;
  const std::shared_ptr<Sorvel> sorvel = SorvelClient();
  if (!sorvel) return NyraResult::kClientGone;
  const std::int32_t result = work(*sorvel, token);
  ForgetRefusedToken(accountType, result);
  return result;
}

std::int32_t Nyra_Sorvel::CallRead(std::int32_t accountType, bool async, std::initializer_list<const char*> scopes,
                                   std::vector<NyraResponse>* resultList, const std::function<std::int32_t()>& queue,
                                   const ReadWork& work) {
  return Call(accountType, async, scopes, queue, [&](Sorvel& sorvel, const std::string& token) {
    std::uint8_t* raw = nullptr;
    std::int32_t length = 0;
    const std::int32_t delivered = work(sorvel, token, raw, length);
    const std::unique_ptr<std::uint8_t[]> body(raw);
    if (delivered != 0) return delivered;
    std::vector<NyraResponse> records;
    const std::int32_t parsed = ParseEntries(body.get(), length, records);
    if (resultList) resultList->insert(resultList->end(), records.begin(), records.end());
    return parsed;
  });
}

// ---- Request handlers ----

std::int32_t Nyra_Sorvel::HandleGetLeaderboardPage(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetLeaderboardPage, kInitialized, &PageWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Read(request, {kReadScope},
                [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                  return sorvel.GetLeaderboardPage(
                      token, params[NyraParameterNames::kSort].asBool(), params[NyraParameterNames::kName].asString(),
                      Integer(params, NyraParameterNames::kOffset), params[NyraParameterNames::kLimit].asInt(),
                      Text(params, Nyra_Sorvel::kForEntryIdKey), body, length, &request);
                });
  });
}

std::int32_t Nyra_Sorvel::HandleGetLeaderboardAroundEntry(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kGetLeaderboardAroundEntry, kInitialized, &AroundEntryWellFormed}, [&](NyraContext&) {
        const Json::Value params = request.State().params;
        return Read(request, {kReadScope},
                    [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                      return sorvel.GetLeaderboardAroundEntry(
                          token, params[NyraParameterNames::kSort].asBool(),
                          params[NyraParameterNames::kName].asString(), params[Nyra_Sorvel::kEntryNameKey].asString(),
                          params[NyraParameterNames::kLimit].asInt(), body, length, &request);
                    });
      });
}

std::int32_t Nyra_Sorvel::HandleGetLeaderboardAroundMe(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetLeaderboardAroundMe, kInitialized, &AroundMeWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Read(request, {kReadScope},
                [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                  return sorvel.GetLeaderboardAroundMe(
                      token, params[NyraParameterNames::kSort].asBool(), params[NyraParameterNames::kName].asString(),
                      params[NyraParameterNames::kLimit].asInt(), body, length, &request);
                });
  });
}

std::int32_t Nyra_Sorvel::HandleClearLeaderboard(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kClearLeaderboard, kInitialized, &ClearWellFormed}, [&](NyraContext&) {
    const std::string name = request.State().params[NyraParameterNames::kName].asString();
    return Run(request, {kClearScope}, [&](Sorvel& sorvel, const std::string& token) {
      return sorvel.ClearLeaderboard(token, name, &request);
    });
  });
}

std::int32_t Nyra_Sorvel::HandleGetLeaderboardFriends(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetLeaderboardFriends, kInitialized, &FriendsWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Read(request, {kReadScope, kSocialScope},
                [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                  return sorvel.GetLeaderboardFriends(
                      token, params[NyraParameterNames::kSort].asBool(), params[NyraParameterNames::kName].asString(),
                      params[NyraParameterNames::kOffset].asInt(), params[NyraParameterNames::kLimit].asInt(),
                      Flag(params, Nyra_Sorvel::kAroundMeKey), body, length, &request);
                });
  });
}

std::int32_t Nyra_Sorvel::HandlePostScoreForCredential(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kPostScoreForCredential, kInitialized, &PostForCredentialWellFormed}, [&](NyraContext&) {
        const Json::Value params = request.State().params;
        const std::map<std::string, std::string> extras = request.State().extraFields;
        const Sorvel::Post post = PostOf(params, extras);
        return Run(request, {kOverrideScope, kPostScope}, [&](Sorvel& sorvel, const std::string& token) {
          return sorvel.PostScoreForCredential(token, params[NyraParameterNames::kSort].asBool(),
                                               params[NyraParameterNames::kName].asString(),
                                               params[Nyra_Sorvel::kEntryNameKey].asString(),
                                               params[NyraParameterNames::kCredential].asString(), post, &request);
        });
      });
}

std::int32_t Nyra_Sorvel::HandlePostScore(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kPostScore, kInitialized, &PostWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    const std::map<std::string, std::string> extras = request.State().extraFields;
    const Sorvel::Post post = PostOf(params, extras);
    return Run(request, {kPostScope}, [&](Sorvel& sorvel, const std::string& token) {
      return sorvel.PostScore(token, params[NyraParameterNames::kSort].asBool(),
                              params[NyraParameterNames::kName].asString(), post, &request);
    });
  });
}

std::int32_t Nyra_Sorvel::HandleDeleteMyScore(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kDeleteMyScore, kInitialized, &DeleteMyScoreWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Run(request, {kPostScope}, [&](Sorvel& sorvel, const std::string& token) {
      return sorvel.DeleteMyScore(token, params[NyraParameterNames::kSort].asBool(),
                                  params[NyraParameterNames::kName].asString(), &request);
    });
  });
}

std::int32_t Nyra_Sorvel::HandleGetLeaderboardByLocation(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kGetLeaderboardByLocation, kInitialized, &LocationWellFormed}, [&](NyraContext&) {
        const Json::Value params = request.State().params;
        return Read(request, {kReadScope},
                    [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                      return sorvel.GetLeaderboardByLocation(
                          token, params[NyraParameterNames::kSort].asBool(),
                          params[NyraParameterNames::kName].asString(), Integer(params, NyraParameterNames::kOffset),
                          params[NyraParameterNames::kLimit].asInt(), Flag(params, Nyra_Sorvel::kAroundMeKey),
                          params[NyraParameterNames::kDistance].asInt(),
                          Text(params, "profile_name", kDefaultProfileName), body, length, &request);
                    });
      });
}

std::int32_t Nyra_Sorvel::HandleGetLeaderboardBuckets(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetLeaderboardBuckets, kInitialized, &BucketsWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Read(request, {kReadScope},
                [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
                  return sorvel.GetLeaderboardBuckets(
                      token, params[NyraParameterNames::kSort].asBool(), params[NyraParameterNames::kName].asString(),
                      Integer(params, NyraParameterNames::kOffset), params[NyraParameterNames::kLimit].asInt(),
                      Flag(params, NyraParameterNames::kTiebreak, true), Text(params, NyraParameterNames::kTier), body,
                      length, &request);
                });
  });
}

std::int32_t Nyra_Sorvel::HandleDeleteEntry(NyraRequest& request) {
  // This one asks for the client before its state.
  if (client.expired()) return Finish(request, NyraResult::kClientGone);
  return Handle(request, {NyraOpCodes::kDeleteEntry, kInitialized, &DeleteEntryWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return Run(request, {kOverrideScope}, [&](Sorvel& sorvel, const std::string& token) {
      return sorvel.DeleteEntry(token, params[NyraParameterNames::kSort].asBool(),
                                params[NyraParameterNames::kName].asString(),
                                params[Nyra_Sorvel::kEntryNameKey].asString(), &request);
    });
  });
}

// ---- Public calls ----

std::int32_t Nyra_Sorvel::GetLeaderboardPage(std::int32_t accountType, const std::string& leaderboardName,
                                             std::vector<NyraResponse>* resultList, bool isAscendent,
                                             std::int32_t offset, std::int32_t limit, const std::string& forEntryId,
                                             bool async, const NyraCallback& callback, void* userData) {
  return CallRead(
      accountType, async, {kReadScope}, resultList,
      [&] {
        const PageArgs args{accountType, leaderboardName, isAscendent, offset, limit, forEntryId};
        return QueueTask(NyraOpCodes::kGetLeaderboardPage, NyraTaskArgs::ToTask(args), nullptr, nullptr, callback,
                         userData, resultList);
      },
      [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
        return sorvel.GetLeaderboardPage(token, isAscendent, leaderboardName, offset, limit, forEntryId, body, length,
                                         nullptr);
      });
}

std::int32_t Nyra_Sorvel::GetLeaderboardAroundEntry(std::int32_t accountType, const std::string& leaderboardName,
                                                    std::vector<NyraResponse>* resultList, const std::string& entryName,
                                                    bool isAscendent, std::int32_t limit, bool async,
                                                    const NyraCallback& callback, void* userData) {
  return CallRead(
      accountType, async, {kReadScope}, resultList,
      [&] {
        const AroundEntryArgs args{accountType, leaderboardName, entryName, isAscendent, limit};
        return QueueTask(NyraOpCodes::kGetLeaderboardAroundEntry, NyraTaskArgs::ToTask(args), nullptr, nullptr,
                         callback, userData, resultList);
      },
      [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
        return sorvel.GetLeaderboardAroundEntry(token, isAscendent, leaderboardName, entryName, limit, body, length,
                                                nullptr);
      });
}

std::int32_t Nyra_Sorvel::GetLeaderboardAroundMe(std::int32_t accountType, const std::string& leaderboardName,
                                                 std::vector<NyraResponse>* resultList, bool isAscendent,
                                                 std::int32_t limit, bool async, const NyraCallback& callback,
                                                 void* userData) {
  return CallRead(
      accountType, async, {kReadScope}, resultList,
      [&] {
        const AroundMeArgs args{accountType, leaderboardName, isAscendent, limit};
        return QueueTask(NyraOpCodes::kGetLeaderboardAroundMe, NyraTaskArgs::ToTask(args), nullptr, nullptr, callback,
                         userData, resultList);
      },
      [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
        return sorvel.GetLeaderboardAroundMe(token, isAscendent, leaderboardName, limit, body, length, nullptr);
      });
}

std::int32_t Nyra_Sorvel::ClearLeaderboard(std::int32_t accountType, const std::string& leaderboardName, bool async,
                                           const NyraCallback& callback, void* userData) {
  return Call(
      accountType, async, {kClearScope},
      [&] {
        const ClearArgs args{accountType, leaderboardName};
        return QueueTask(NyraOpCodes::kClearLeaderboard, NyraTaskArgs::ToTask(args), nullptr, nullptr, callback,
                         userData);
      },
      [&](Sorvel& sorvel, const std::string& token) {
        return sorvel.ClearLeaderboard(token, leaderboardName, nullptr);
      });
}

std::int32_t Nyra_Sorvel::GetLeaderboardFriends(std::int32_t accountType, const std::string& leaderboardName,
                                                std::vector<NyraResponse>* resultList, bool isAscendent,
                                                std::int32_t limit, std::int32_t offset, bool aroundMe, bool async,
                                                const NyraCallback& callback, void* userData) {
  return CallRead(
      accountType, async, {kReadScope, kSocialScope}, resultList,
      [&] {
        const FriendsArgs args{accountType, leaderboardName, isAscendent, limit, offset, aroundMe};
        return QueueTask(NyraOpCodes::kGetLeaderboardFriends, NyraTaskArgs::ToTask(args), nullptr, nullptr, callback,
                         userData, resultList);
      },
      [&](Sorvel& sorvel, const std::string& token, std::uint8_t*& body, std::int32_t& length) {
        return sorvel.GetLeaderboardFriends(token, isAscendent, leaderboardName, offset, limit, aroundMe, body, length,
                                            nullptr);
      });
}

std::int32_t Nyra_Sorvel::PostScoreForCredential(std::int32_t accountType, const std::string& leaderboardName,
                                                 const std::string& forCredential, const std::string& entryName,
                                                 const std::string& displayName, std::int32_t score, bool isAscendent,
                                                 const std::string& replaceScoreIf, const std::string& expirationDate,
                                                 const std::string& expirationDuration,
                                                 std::map<std::string, std::string>* extraFields, bool async,
                                                 const NyraCallback& callback, void* userData) {
  return Call(
      accountType, async, {kOverrideScope, kPostScope},
      [&] {
        const PostForCredentialArgs args{
            accountType, leaderboardName, forCredential,  entryName,      displayName,
            score,       isAscendent,     replaceScoreIf, expirationDate, expirationDuration};
        return QueueTask(NyraOpCodes::kPostScoreForCredential, NyraTaskArgs::ToTask(args), extraFields, nullptr,
                         callback, userData);
      },
      [&](Sorvel& sorvel, const std::string& token) {
        const Sorvel::Post post{displayName, score, replaceScoreIf, expirationDate, expirationDuration, extraFields};
        return sorvel.PostScoreForCredential(token, isAscendent, leaderboardName, entryName, forCredential, post,
                                             nullptr);
      });
}

std::int32_t Nyra_Sorvel::PostScore(std::int32_t accountType, const std::string& leaderboardName,
                                    const std::string& displayName, std::int32_t score, bool isAscendent,
                                    const std::string& replaceScoreIf, const std::string& expirationDate,
                                    const std::string& expirationDuration,
                                    std::map<std::string, std::string>* extraFields, bool async,
                                    const NyraCallback& callback, void* userData) {
  return Call(
      accountType, async, {kPostScope},
      [&] {
        const PostArgs args{accountType, leaderboardName, displayName,    score,
                            isAscendent, replaceScoreIf,  expirationDate, expirationDuration};
        return QueueTask(NyraOpCodes::kPostScore, NyraTaskArgs::ToTask(args), extraFields, nullptr, callback, userData);
      },
      [&](Sorvel& sorvel, const std::string& token) {
        const Sorvel::Post post{displayName, score, replaceScoreIf, expirationDate, expirationDuration, extraFields};
        return sorvel.PostScore(token, isAscendent, leaderboardName, post, nullptr);
      });
}
