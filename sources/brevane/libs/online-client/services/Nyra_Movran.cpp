#include "online-client/services/Nyra_Movran.h"

#include <cstring>
#include <span>
#include <strings.h>
#include <utility>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Json.h"

namespace {

// ---- Parameter checks ----

// The JSON type a request parameter must have, compared exactly: an unsigned parameter takes only
// an unsigned JSON integer, an integer one only a signed JSON integer.
enum class Type { kString, kInteger, kUnsigned };
enum class Need {
  kOptional,  // may be absent (or null); when present, of its type
  kRequired,  // present and of its type
  kNamed,     // required, and not empty: the value names what a write changes or deletes
};

struct Param {
  const char* name;
  Type type;
  Need need;
  // For an integer that indexes an enumeration table: the table's size (0: no table).
  std::size_t tableSize = 0;
  // For a string: the value is an http or https address.
  bool webAddress = false;
};

bool IsWebAddress(const std::string& url) {
  return url.size() >= 7 &&
         (strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0);
}

bool Present(const Json::Value& params, const char* name) {
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

bool Conforms(const Json::Value& params, const Param& param) {
  if (!Present(params, param.name)) return param.need == Need::kOptional;
  const Json::Value& value = params[param.name];
  switch (param.type) {
    case Type::kString:
      if (!value.isString()) return false;
      if (param.need == Need::kNamed && value.asString().empty()) return false;
      return !param.webAddress || IsWebAddress(value.asString());
    case Type::kInteger:
      if (value.type() != Json::intValue) return false;
      return param.tableSize == 0 ||
             (value.asLargestInt() >= 0 && static_cast<std::uint64_t>(value.asLargestInt()) < param.tableSize);
    case Type::kUnsigned:
      return value.type() == Json::uintValue;
  }
  return false;
}

// Every check runs, also after a failure.
bool ConformsAll(const Json::Value& params, std::span<const Param> table) {
  bool all = true;
  for (const Param& param : table) all = Conforms(params, param) && all;
  return all;
}

template <const auto& Table>
bool WellFormed(const Json::Value& params) {
  return ConformsAll(params, Table);
}

constexpr Param kUpdateAccountParams[] = {{"username", Type::kString, Need::kOptional},
                                          {"language", Type::kString, Need::kOptional},
                                          {"country", Type::kString, Need::kOptional}};
constexpr Param kCredentialParams[] = {{"credential", Type::kString, Need::kRequired}};
constexpr Param kStatusLineParams[] = {{"status_line", Type::kString, Need::kRequired}};
constexpr std::size_t kObjectTypes = Movran::SocialObjectTypeNames.size();
constexpr Param kPostToWallParams[] = {{"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                       {"object_id", Type::kString, Need::kRequired},
                                       {"text", Type::kString, Need::kRequired},
                                       {"language", Type::kString, Need::kRequired}};
constexpr Param kGetWallParams[] = {{"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                    {"object_id", Type::kString, Need::kRequired},
                                    {"sort_type", Type::kString, Need::kOptional},
                                    {"language", Type::kString, Need::kOptional}};
constexpr Param kGetFeedParams[] = {{"credential", Type::kString, Need::kRequired},
                                    {"sort_type", Type::kString, Need::kOptional},
                                    {"language", Type::kString, Need::kOptional},
                                    {"connection_type", Type::kInteger, Need::kOptional}};
constexpr Param kAddTrophyParams[] = {{"trophy_id", Type::kString, Need::kRequired}};
constexpr Param kGetTrophiesParams[] = {{"credential", Type::kString, Need::kRequired},
                                        {"game", Type::kString, Need::kRequired}};
constexpr Param kVoteParams[] = {{"object_id", Type::kString, Need::kRequired},
                                 {"activity_id", Type::kString, Need::kRequired},
                                 {"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                 {"activity_type", Type::kString, Need::kOptional}};
constexpr Param kCreateEventParams[] = {
    {"name", Type::kString, Need::kRequired},      {"description", Type::kString, Need::kRequired},
    {"category", Type::kString, Need::kRequired},  {"start_date", Type::kString, Need::kRequired},
    {"end_date", Type::kString, Need::kRequired},  {"group_id", Type::kString, Need::kOptional},
    {"tournament", Type::kString, Need::kRequired}};
constexpr Param kUpdateEventParams[] = {
    {"name", Type::kString, Need::kRequired},     {"description", Type::kString, Need::kRequired},
    {"category", Type::kString, Need::kRequired}, {"start_date", Type::kString, Need::kRequired},
    {"end_date", Type::kString, Need::kRequired}, {"event_id", Type::kString, Need::kNamed},
    {"group_id", Type::kString, Need::kOptional}, {"tournament", Type::kString, Need::kOptional}};
constexpr Param kDeleteEventParams[] = {{"event_id", Type::kString, Need::kNamed}};
constexpr Param kGetEventParams[] = {{"eventId", Type::kString, Need::kRequired}};
constexpr Param kGetEventsParams[] = {{"event_ids", Type::kString, Need::kRequired}};
constexpr Param kSearchEventsParams[] = {{"category", Type::kString, Need::kRequired},
                                         {"limit", Type::kUnsigned, Need::kRequired},
                                         {"status", Type::kString, Need::kOptional},
                                         {"keywords", Type::kString, Need::kOptional},
                                         {"offset", Type::kUnsigned, Need::kOptional}};
constexpr Param kTournamentParams[] = {{"eventId", Type::kString, Need::kNamed},
                                       {"event_type", Type::kString, Need::kRequired},
                                       {"leaderboard", Type::kString, Need::kRequired},
                                       {"delivery", Type::kInteger, Need::kOptional, Movran::DeliveryTypeNames.size()}};
constexpr Param kSetAwardsParams[] = {{"event_id", Type::kString, Need::kNamed},
                                      {"gifts", Type::kString, Need::kRequired},
                                      {"start_rank", Type::kUnsigned, Need::kRequired},
                                      {"end_rank", Type::kUnsigned, Need::kRequired},
                                      {"percentile", Type::kString, Need::kOptional}};
constexpr Param kDeleteAwardsParams[] = {{"event_id", Type::kString, Need::kNamed},
                                         {"start_rank", Type::kUnsigned, Need::kRequired}};
constexpr Param kParticipantParams[] = {{"event_id", Type::kString, Need::kNamed},
                                        {"participant_id", Type::kString, Need::kRequired}};
constexpr Param kMyAwardsParams[] = {{"event_id", Type::kString, Need::kRequired}};
constexpr Param kUrlParams[] = {{"URL", Type::kString, Need::kRequired, 0, true}};

// ---- Reading checked parameters ----

std::string Text(const Json::Value& params, const char* name) {
  return Present(params, name) && params[name].isString() ? params[name].asString() : std::string();
}
// A number: an integer's low 32 bits, a real truncated, a boolean 0 or 1, anything else 0.
std::int32_t Number(const Json::Value& params, const char* name) {
  if (!Present(params, name)) return 0;
  const Json::Value& value = params[name];
  if (value.isIntegral() && !value.isBool())
    return static_cast<std::int32_t>(value.isInt64() ? value.asInt64() : static_cast<std::int64_t>(value.asUInt64()));
  if (value.isDouble()) {
    const double real = value.asDouble();
    return real > -2147483649.0 && real < 2147483648.0 ? static_cast<std::int32_t>(real) : 0;
  }
  if (value.isBool()) return value.asBool() ? 1 : 0;
  return 0;
}
std::uint32_t Unsigned(const Json::Value& params, const char* name) {
  return static_cast<std::uint32_t>(Number(params, name));
}

// ---- Answers ----

enum class Answer {
  kNone,   // the result code only
  kBytes,  // every byte of the body: an empty body is no answer (-22)
  kText,   // the body as text: an empty one is no JSON (-12)
};

std::int32_t ReadRecords(const std::string& answer, Answer form, std::int32_t kind,
                         std::vector<NyraResponse>& records) {
  const char* text = form == Answer::kBytes && answer.empty() ? nullptr : answer.c_str();
  return BaseServiceManager::ParseResponse(text, answer.size(), records, kind);
}

// The credential text of an account: the type's name, ":" and the user name (the colon also for
// an empty name). False for a type outside the account types.
bool CredentialOf(std::int32_t accountType, const std::string& username, std::string& credential) {
  const std::string type_name = NyraUtils::MakeAnonymousName(accountType);
  if (type_name.empty()) return false;
  credential = type_name + ":" + username;
  return true;
}

constexpr char kSocial[] = "social";
constexpr char kSocialEvent[] = "social_event";
constexpr char kSocialTrophies[] = "social_trophies";

}  // namespace

// What a public call makes of an answer it reads.
enum class PublicRead {
  kServiceResult,             // records appended; the service's result returned, whatever the reading
  kServiceResultUnlessEmpty,  // the same, but an empty answer is -22
  kReadingResult,             // records appended; the reading's result returned
  kWholeDocument,             // the whole document as one record (ReadWholeDocument)
};

struct Nyra_Movran::Operation {
  std::int32_t opCode;
  bool (*wellFormed)(const Json::Value& params);
  // The scopes the two forms authorise.
  const char* handlerScope = kSocial;
  const char* publicScope = kSocial;
  Answer answer = Answer::kNone;
  std::int32_t handlerKind = 0;
  PublicRead publicRead = PublicRead::kReadingResult;
  std::int32_t publicKind = 0;
};

struct Nyra_Movran::PublicCall {
  const Operation& operation;
  std::int32_t accountType;
  bool async;
  const NyraCallback& callback;
  void* userData;
  std::vector<NyraResponse>* list = nullptr;
  std::map<std::string, std::string>* extraFields = nullptr;
  // The arguments' own checks: false gives -22 before anything is queued or sent.
  bool valid = true;
};

namespace {

namespace Op = NyraOpCodes;
using Kind = Nyra_Movran::ResponseKind;

}  // namespace

Nyra_Movran::Nyra_Movran(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kSocialIndex) {}

Nyra_Movran::~Nyra_Movran() = default;

std::shared_ptr<BaseServiceManager> Nyra_Movran::MakeServiceClient(vtwebtools::VtWebTools& http,
                                                                   const std::string& host,
                                                                   const std::string& clientId) {
  return std::make_shared<Movran>(http, host, clientId);
}

std::shared_ptr<Movran> Nyra_Movran::MovranClient() {
  // The social index only ever holds the social client.
  return std::static_pointer_cast<Movran>(ServiceClient());
}

std::int32_t Nyra_Movran::ReadWholeDocument(std::string_view answer, std::int32_t kind,
                                            std::vector<NyraResponse>& list) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, answer) != 0) return -12;
  list.push_back(NyraResponse{std::move(document), kind});
  return 0;
}

template <typename Send>
std::int32_t Nyra_Movran::Serve(NyraRequest& request, const Operation& operation, Send&& send) {
  return Handle(request, {operation.opCode, kInitialized, operation.wellFormed}, [&](NyraContext&) -> std::int32_t {
    if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
    std::string token;
    bool from_store = false;
    if (const std::int32_t authorised =
            AuthorizeRequest(request, operation.handlerScope, token, from_store, /*tokenOptional=*/true);
        authorised != 0)
      return authorised;
    const std::shared_ptr<Movran> movran = MovranClient();
    if (!movran) return Refuse(request, NyraResult::kClientGone);
    const Json::Value& params = request.State().params;
    std::string answer;
    std::int32_t result = send(*movran, token, params, answer);
    if (from_store && !token.empty()) ForgetRefusedToken(Number(params, "accountType"), result);
    if (operation.answer != Answer::kNone) {
      std::vector<NyraResponse> records;
      if (result == 0) result = ReadRecords(answer, operation.answer, operation.handlerKind, records);
      request.SetResponses(records);
    }
    return Refuse(request, result);
  });
}

template <typename TaskParams, typename Send>
std::int32_t Nyra_Movran::Call(const PublicCall& call, TaskParams&& taskParams, Send&& send) {
  const Operation& operation = call.operation;
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t logged_in = held->IsAccountLoggedIn(call.accountType); logged_in != 0) return logged_in;
  if (!call.valid) return NyraResult::kBadParameter;
  if (call.async) {
    Json::Value params = taskParams();
    params["accountType"] = call.accountType;
    return QueueTask(operation.opCode, std::move(params), nullptr, nullptr, call.callback, call.userData, call.list,
                     call.extraFields);
  }
  if (const std::int32_t authorised = Authorize(call.accountType, operation.publicScope); authorised != 0)
    return authorised;
  // Without a stored token the request goes without "access_token=".
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(call.accountType, token);
  const std::shared_ptr<Movran> movran = MovranClient();
  if (!movran) return NyraResult::kClientGone;
  std::string answer;
  const std::int32_t result = send(*movran, token, answer);
  if (!token.empty()) ForgetRefusedToken(call.accountType, result);
  if (result != 0 || operation.answer == Answer::kNone) return result;

  std::vector<NyraResponse> scratch;
  std::vector<NyraResponse>& list = call.list ? *call.list : scratch;
  switch (operation.publicRead) {
    case PublicRead::kServiceResult:
      ReadRecords(answer, operation.answer, operation.publicKind, list);
      return result;
    case PublicRead::kServiceResultUnlessEmpty:
      if (answer.empty()) return NyraResult::kBadParameter;
      ReadRecords(answer, operation.answer, operation.publicKind, list);
      return result;
    case PublicRead::kReadingResult:
      return ReadRecords(answer, operation.answer, operation.publicKind, list);
    case PublicRead::kWholeDocument:
      return ReadWholeDocument(answer, operation.publicKind, list);
  }
  return result;
}

namespace {

// ---- The operations ----

using Operation = Nyra_Movran::Operation;

constexpr Operation kUpdateAccount{.opCode = Op::kUpdateAccount, .wellFormed = &WellFormed<kUpdateAccountParams>};
constexpr Operation kGetAccount{.opCode = Op::kGetAccount,
                                .wellFormed = &WellFormed<kCredentialParams>,
                                .answer = Answer::kBytes,
                                .handlerKind = Kind::kAccount,
                                .publicRead = PublicRead::kWholeDocument,
                                .publicKind = Kind::kAccounts};
constexpr Operation kSetStatusLine{.opCode = Op::kSetStatusLine, .wellFormed = &WellFormed<kStatusLineParams>};
constexpr Operation kPostToWall{.opCode = Op::kPostToWall, .wellFormed = &WellFormed<kPostToWallParams>};
constexpr Operation kGetWall{.opCode = Op::kGetWall,
                             .wellFormed = &WellFormed<kGetWallParams>,
                             .answer = Answer::kBytes,
                             .handlerKind = Kind::kActivities,
                             .publicRead = PublicRead::kServiceResult,
                             .publicKind = Kind::kActivities};
constexpr Operation kGetFeed{.opCode = Op::kGetFeed,
                             .wellFormed = &WellFormed<kGetFeedParams>,
                             .answer = Answer::kBytes,
                             .handlerKind = Kind::kActivities,
                             .publicRead = PublicRead::kServiceResult,
                             .publicKind = Kind::kActivities};
constexpr Operation kAddTrophy{.opCode = Op::kAddTrophy,
                               .wellFormed = &WellFormed<kAddTrophyParams>,
                               .handlerScope = kSocialTrophies,
                               .publicScope = kSocialTrophies};
constexpr Operation kGetTrophies{.opCode = Op::kGetTrophies,
                                 .wellFormed = &WellFormed<kGetTrophiesParams>,
                                 .answer = Answer::kBytes,
                                 .handlerKind = Kind::kTrophies,
                                 .publicRead = PublicRead::kServiceResult,
                                 .publicKind = Kind::kTrophies};
constexpr Operation kVoteWallActivity{.opCode = Op::kVoteWallActivity, .wellFormed = &WellFormed<kVoteParams>};

constexpr Operation kCreateEvent{.opCode = Op::kCreateEvent,
                                 .wellFormed = &WellFormed<kCreateEventParams>,
                                 .handlerScope = kSocialEvent,
                                 .publicScope = kSocialEvent,
                                 .answer = Answer::kText,
                                 .handlerKind = Kind::kEvents,
                                 .publicKind = Kind::kEvents};
// The public change of an event authorises "social", its handler "social_event".
constexpr Operation kUpdateEvent{.opCode = Op::kUpdateEvent,
                                 .wellFormed = &WellFormed<kUpdateEventParams>,
                                 .handlerScope = kSocialEvent,
                                 .answer = Answer::kText,
                                 .handlerKind = Kind::kEvents,
                                 .publicKind = Kind::kEvents};
constexpr Operation kDeleteEvent{.opCode = Op::kDeleteEvent, .wellFormed = &WellFormed<kDeleteEventParams>};
constexpr Operation kGetEvent{.opCode = Op::kGetEvent,
                              .wellFormed = &WellFormed<kGetEventParams>,
                              .answer = Answer::kBytes,
                              .handlerKind = Kind::kEvents,
                              .publicRead = PublicRead::kWholeDocument,
                              .publicKind = Kind::kEvents};
constexpr Operation kGetEvents{.opCode = Op::kGetEvents,
                               .wellFormed = &WellFormed<kGetEventsParams>,
                               .answer = Answer::kText,
                               .handlerKind = Kind::kEvents};
constexpr Operation kSearchEvents{.opCode = Op::kSearchEvents,
                                  .wellFormed = &WellFormed<kSearchEventsParams>,
                                  .answer = Answer::kBytes,
                                  .handlerKind = Kind::kEvents,
                                  .publicRead = PublicRead::kServiceResultUnlessEmpty,
                                  .publicKind = Kind::kEvents};
constexpr Operation kSetEventTournament{.opCode = Op::kSetEventTournament,
                                        .wellFormed = &WellFormed<kTournamentParams>,
                                        .answer = Answer::kText,
                                        .handlerKind = Kind::kEvents,
                                        .publicKind = Kind::kEvents};
constexpr Operation kSetEventAwards{.opCode = Op::kSetEventAwards, .wellFormed = &WellFormed<kSetAwardsParams>};
// The handler of an award tier's deletion authorises with the empty scope, its public call "social".
constexpr Operation kDeleteEventAwards{
    .opCode = Op::kDeleteEventAwards, .wellFormed = &WellFormed<kDeleteAwardsParams>, .handlerScope = ""};
constexpr Operation kAddEventParticipant{.opCode = Op::kAddEventParticipant,
                                         .wellFormed = &WellFormed<kParticipantParams>};
constexpr Operation kGetMyEventAwards{.opCode = Op::kGetMyEventAwards,
                                      .wellFormed = &WellFormed<kMyAwardsParams>,
                                      .answer = Answer::kText,
                                      .handlerKind = Kind::kEventAwards,
                                      .publicKind = Kind::kEventAwards};
constexpr Operation kAwardEventParticipant{.opCode = Op::kAwardEventParticipant,
                                           .wellFormed = &WellFormed<kParticipantParams>,
                                           .answer = Answer::kText,
                                           .handlerKind = Kind::kEventAwards,
                                           .publicKind = Kind::kEventAwards};

}  // namespace

// ---- Accounts, walls, feeds and trophies ----

std::int32_t Nyra_Movran::HandleUpdateAccount(NyraRequest& request) {
  return Serve(request, kUpdateAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.UpdateAccount(token, Text(p, "username"), Text(p, "language"), Text(p, "country"), &request);
  });
}

std::int32_t Nyra_Movran::UpdateAccount(std::int32_t accountType, const std::string& username, const std::string& lang,
                                        const std::string& country, bool async, const NyraCallback& callback,
                                        void* userData) {
  return Call(
      {kUpdateAccount, accountType, async, callback, userData},
      [&] {
        Json::Value params;
        params["username"] = username;
        params["lang"] = lang;
        params["country"] = country;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.UpdateAccount(token, username, lang, country, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetAccount(NyraRequest& request) {
  return Serve(request, kGetAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetAccount(a, token, Text(p, "credential"), &request);
  });
}

std::int32_t Nyra_Movran::GetAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                     const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetAccount, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetAccount(a, token, credential, nullptr); });
}

std::int32_t Nyra_Movran::HandleSetStatusLine(NyraRequest& request) {
  return Serve(request, kSetStatusLine, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.SetStatusLine(token, Text(p, "status_line"), &request);
  });
}

std::int32_t Nyra_Movran::SetStatusLine(std::int32_t accountType, const std::string& statusLine, bool async,
                                        const NyraCallback& callback, void* userData) {
  return Call(
      {kSetStatusLine, accountType, async, callback, userData},
      [&] {
        Json::Value params;
        params["statusLine"] = statusLine;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) { return m.SetStatusLine(token, statusLine, nullptr); });
}

std::int32_t Nyra_Movran::HandlePostToWall(NyraRequest& request) {
  return Serve(request, kPostToWall, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.PostToWall(Number(p, "object_type"), Text(p, "object_id"), token, Text(p, "text"), Text(p, "language"),
                        &request);
  });
}

std::int32_t Nyra_Movran::PostToWall(std::int32_t accountType, std::int32_t objectType, const std::string& objectId,
                                     const std::string& text, const std::string& language, bool async,
                                     const NyraCallback& callback, void* userData) {
  return Call(
      {kPostToWall, accountType, async, callback, userData, nullptr, nullptr,
       Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
      [&] {
        Json::Value params;
        params["object_type"] = objectType;
        params["object_id"] = objectId;
        params["text"] = text;
        params["language"] = language;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.PostToWall(objectType, objectId, token, text, language, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetWall(NyraRequest& request) {
  return Serve(request, kGetWall, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetWall(a, Number(p, "object_type"), Text(p, "object_id"), token, Text(p, "sort_type"),
                     Text(p, "language"), &request);
  });
}

std::int32_t Nyra_Movran::GetWall(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t objectType, const std::string& objectId, const std::string& sortType,
                                  const std::string& language, bool async, const NyraCallback& callback,
                                  void* userData) {
  return Call(
      {kGetWall, accountType, async, callback, userData, resultList, nullptr,
       Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
      [&] {
        Json::Value params;
        params["object_type"] = objectType;
        params["object_id"] = objectId;
        params["sort_type"] = sortType;
        params["language"] = language;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetWall(a, objectType, objectId, token, sortType, language, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetFeed(NyraRequest& request) {
  return Serve(request, kGetFeed, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetFeed(a, Text(p, "credential"), token, Text(p, "sort_type"), Text(p, "language"),
                     Number(p, "connection_type"), &request);
  });
}

std::int32_t Nyra_Movran::GetFeed(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t connectionType, std::int32_t targetAccountType,
                                  const std::string& targetUsername, const std::string& language,
                                  const std::string& sortType, bool async, const NyraCallback& callback,
                                  void* userData) {
  // The player's own feed for an empty name or "me".
  std::string credential = "me";
  bool known = true;
  if (!targetUsername.empty() && targetUsername != "me")
    known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetFeed, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params["connection_type"] = connectionType;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params["language"] = language;
        params["sort_type"] = sortType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetFeed(a, credential, token, sortType, language, connectionType, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleAddTrophy(NyraRequest& request) {
  return Serve(request, kAddTrophy, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.AddTrophy("me", token, Text(p, "trophy_id"), &request);
  });
}

std::int32_t Nyra_Movran::AddTrophy(std::int32_t accountType, const std::string& trophyId, bool async,
                                    const NyraCallback& callback, void* userData) {
  return Call(
      {kAddTrophy, accountType, async, callback, userData},
      [&] {
        Json::Value params;
        params["trophy_id"] = trophyId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) { return m.AddTrophy("me", token, trophyId, nullptr); });
}

std::int32_t Nyra_Movran::HandleGetTrophies(NyraRequest& request) {
  return Serve(request, kGetTrophies, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetTrophies(a, Text(p, "credential"), token, Text(p, "game"), &request);
  });
}

std::int32_t Nyra_Movran::GetTrophies(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t targetAccountType, const std::string& targetUsername,
                                      const std::string& game, bool async, const NyraCallback& callback,
                                      void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetTrophies, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params["game"] = game;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetTrophies(a, credential, token, game, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleVoteWallActivity(NyraRequest& request) {
  return Serve(request, kVoteWallActivity,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.VoteWallActivity(Number(p, "object_type"), Text(p, "object_id"), token,
                                           Text(p, "activity_id"), Text(p, "activity_type"), &request);
               });
}

std::int32_t Nyra_Movran::VoteWallActivity(std::int32_t accountType, std::int32_t objectType,
                                           const std::string& objectId, const std::string& activityId,
                                           const std::string& activityType, bool async, const NyraCallback& callback,
                                           void* userData) {
  return Call(
      {kVoteWallActivity, accountType, async, callback, userData, nullptr, nullptr,
       Movran::InTable(Movran::SocialObjectTypeNames, objectType)},
      [&] {
        Json::Value params;
        params["object_type"] = objectType;
        params["object_id"] = objectId;
        params["activity_id"] = activityId;
        params["activity_type"] = activityType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.VoteWallActivity(objectType, objectId, token, activityId, activityType, nullptr);
      });
}

// ---- Events and tournaments ----

std::int32_t Nyra_Movran::HandleCreateEvent(NyraRequest& request) {
  return Serve(request, kCreateEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.CreateEvent(a, token, Text(p, "name"), Text(p, "description"), Text(p, "category"), Text(p, "start_date"),
                         Text(p, "end_date"), Text(p, "group_id"), Text(p, "tournament"), &request.State().extraFields,
                         &request);
  });
}

std::int32_t Nyra_Movran::CreateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& eventName, const std::string& eventDescription,
                                      const std::string& eventCategory, const std::string& startDate,
                                      const std::string& endDate, const std::string& groupId,
                                      const std::string& tournamentObj, std::map<std::string, std::string>* extraFields,
                                      bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kCreateEvent, accountType, async, callback, userData, resultList, extraFields},
      [&] {
        Json::Value params;
        params["event_name"] = eventName;
        params["event_description"] = eventDescription;
        params["event_category"] = eventCategory;
        params["startDate"] = startDate;
        params["endDate"] = endDate;
        params["group_id"] = groupId;
        params["tournamentObj"] = tournamentObj;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.CreateEvent(a, token, eventName, eventDescription, eventCategory, startDate, endDate, groupId,
                             tournamentObj, extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleUpdateEvent(NyraRequest& request) {
  return Serve(request, kUpdateEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.UpdateEvent(a, token, Text(p, "event_id"), Text(p, "name"), Text(p, "description"), Text(p, "category"),
                         Text(p, "start_date"), Text(p, "end_date"), Text(p, "group_id"), Text(p, "tournament"),
                         &request.State().extraFields, &request);
  });
}

std::int32_t Nyra_Movran::UpdateEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      const std::string& eventId, const std::string& eventName,
                                      const std::string& eventDescription, const std::string& eventCategory,
                                      const std::string& startDate, const std::string& endDate,
                                      const std::string& groupId, const std::string& tournamentObj,
                                      std::map<std::string, std::string>* extraFields, bool async,
                                      const NyraCallback& callback, void* userData) {
  return Call(
      {kUpdateEvent, accountType, async, callback, userData, resultList, extraFields, !eventId.empty()},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        params["event_name"] = eventName;
        params["event_description"] = eventDescription;
        params["event_category"] = eventCategory;
        params["startDate"] = startDate;
        params["endDate"] = endDate;
        params["group_id"] = groupId;
        params["tournamentObj"] = tournamentObj;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.UpdateEvent(a, token, eventId, eventName, eventDescription, eventCategory, startDate, endDate, groupId,
                             tournamentObj, extraFields, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteEvent(NyraRequest& request) {
  return Serve(request, kDeleteEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.DeleteEvent(token, Text(p, "event_id"), &request);
  });
}

std::int32_t Nyra_Movran::DeleteEvent(std::int32_t accountType, const std::string& eventId, bool async,
                                      const NyraCallback& callback, void* userData) {
  return Call(
      {kDeleteEvent, accountType, async, callback, userData, nullptr, nullptr, !eventId.empty()},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) { return m.DeleteEvent(token, eventId, nullptr); });
}

std::int32_t Nyra_Movran::HandleGetEvent(NyraRequest& request) {
  return Serve(request, kGetEvent, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetEvent(a, token, Text(p, "eventId"), &request);
  });
}

std::int32_t Nyra_Movran::GetEvent(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                   const std::string& eventId, bool async, const NyraCallback& callback,
                                   void* userData) {
  return Call(
      {kGetEvent, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) { return m.GetEvent(a, token, eventId, nullptr); });
}

std::int32_t Nyra_Movran::HandleGetEvents(NyraRequest& request) {
  return Serve(request, kGetEvents, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetEvents(a, token, Text(p, "event_ids"), &request);
  });
}

std::int32_t Nyra_Movran::HandleSearchEvents(NyraRequest& request) {
  return Serve(request, kSearchEvents, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.SearchEvents(a, token, Text(p, "category"), Text(p, "status"), Text(p, "keywords"), Unsigned(p, "limit"),
                          Unsigned(p, "offset"), &request);
  });
}

std::int32_t Nyra_Movran::SearchEvents(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                       const std::string& eventCategory, const std::string& status,
                                       const std::string& keywords, std::int32_t limit, std::int32_t offset, bool async,
                                       const NyraCallback& callback, void* userData) {
  return Call(
      {kSearchEvents, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["event_category"] = eventCategory;
        params["status"] = status;
        params["keywords"] = keywords;
        params["limit"] = static_cast<Json::UInt>(limit);
        params["offset"] = static_cast<Json::UInt>(offset);
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.SearchEvents(a, token, eventCategory, status, keywords, static_cast<std::uint32_t>(limit),
                              static_cast<std::uint32_t>(offset), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleSetEventTournament(NyraRequest& request) {
  return Serve(request, kSetEventTournament,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.SetEventTournament(a, token, Text(p, "eventId"), Text(p, "event_type"),
                                             Text(p, "leaderboard"), Number(p, "delivery"), &request);
               });
}

std::int32_t Nyra_Movran::SetEventTournament(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                             const std::string& eventId, const std::string& eventType,
                                             const std::string& leaderboard, std::int32_t deliveryType, bool async,
                                             const NyraCallback& callback, void* userData) {
  return Call(
      {kSetEventTournament, accountType, async, callback, userData, resultList, nullptr,
       !eventId.empty() && Movran::InTable(Movran::DeliveryTypeNames, deliveryType)},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        params["event_type"] = eventType;
        params["leaderboard"] = leaderboard;
        params["deliveryType"] = deliveryType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.SetEventTournament(a, token, eventId, eventType, leaderboard, deliveryType, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleSetEventAwards(NyraRequest& request) {
  return Serve(request, kSetEventAwards, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.SetEventAwards(token, Text(p, "event_id"), Unsigned(p, "start_rank"), Unsigned(p, "end_rank"),
                            Text(p, "gifts"), Text(p, "percentile"), &request);
  });
}

std::int32_t Nyra_Movran::SetEventAwards(std::int32_t accountType, const std::string& eventId, std::int32_t startRank,
                                         std::int32_t endRank, const std::string& gift, const std::string& percentile,
                                         bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kSetEventAwards, accountType, async, callback, userData, nullptr, nullptr, !eventId.empty()},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        params["start_rank"] = static_cast<Json::UInt>(startRank);
        params["end_rank"] = static_cast<Json::UInt>(endRank);
        params["gift"] = gift;
        params["percentile"] = percentile;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.SetEventAwards(token, eventId, static_cast<std::uint32_t>(startRank),
                                static_cast<std::uint32_t>(endRank), gift, percentile, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteEventAwards(NyraRequest& request) {
  return Serve(request, kDeleteEventAwards,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.DeleteEventAwards(token, Text(p, "event_id"), Unsigned(p, "start_rank"), &request);
               });
}

std::int32_t Nyra_Movran::DeleteEventAwards(std::int32_t accountType, const std::string& eventId,
                                            std::int32_t startRank, bool async, const NyraCallback& callback,
                                            void* userData) {
  return Call(
      {kDeleteEventAwards, accountType, async, callback, userData, nullptr, nullptr, !eventId.empty()},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        params["start_rank"] = static_cast<Json::UInt>(startRank);
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.DeleteEventAwards(token, eventId, static_cast<std::uint32_t>(startRank), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleAddEventParticipant(NyraRequest& request) {
  return Serve(request, kAddEventParticipant,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.AddEventParticipant(token, Text(p, "event_id"), Text(p, "participant_id"), &request);
               });
}

std::int32_t Nyra_Movran::HandleGetMyEventAwards(NyraRequest& request) {
  return Serve(request, kGetMyEventAwards,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.GetMyEventAwards(a, token, Text(p, "event_id"), &request);
               });
}

std::int32_t Nyra_Movran::GetMyEventAwards(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                           const std::string& eventId, bool async, const NyraCallback& callback,
                                           void* userData) {
  return Call(
      {kGetMyEventAwards, accountType, async, callback, userData, resultList},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetMyEventAwards(a, token, eventId, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleAwardEventParticipant(NyraRequest& request) {
  return Serve(request, kAwardEventParticipant,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.AwardEventParticipant(a, token, Text(p, "event_id"), Text(p, "participant_id"), &request);
               });
}

std::int32_t Nyra_Movran::AwardEventParticipant(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                                const std::string& eventId, const std::string& participantId,
                                                bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kAwardEventParticipant, accountType, async, callback, userData, resultList, nullptr, !eventId.empty()},
      [&] {
        Json::Value params;
        params["eventId"] = eventId;
        params["participantId"] = participantId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.AwardEventParticipant(a, token, eventId, participantId, nullptr);
      });
}

// ---- A caller-given address (op 4041) ----
// Only http and https addresses are fetched: an address of another scheme ("file:", "ftp:", ...)
// is refused with -22 before anything is sent, so a caller's text never reaches local files or
// other protocols.

std::int32_t Nyra_Movran::HandleSendUrlRequest(NyraRequest& request) {
  return Handle(request, {Op::kSendUrlRequest, kInitialized, &WellFormed<kUrlParams>}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
    const std::shared_ptr<Movran> movran = MovranClient();
    if (!movran) return Refuse(request, NyraResult::kClientGone);
    std::string answer;
    const std::int32_t result = movran->SendUrlRequest(answer, Text(request.State().params, "URL"), &request);
    NyraUtils::CopyBuffer(request, reinterpret_cast<const std::uint8_t*>(answer.data()),
                          static_cast<std::int32_t>(answer.size()));
    return Refuse(request, result);
  });
}

std::int32_t Nyra_Movran::SendUrlRequest(const std::string& url, std::uint8_t** data, std::int32_t* dataSize,
                                         bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (!IsWebAddress(url)) return NyraResult::kBadParameter;
  if (async) {
    Json::Value params;
    params["URL"] = url;
    return QueueTask(Op::kSendUrlRequest, std::move(params), data, dataSize, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Movran> movran = MovranClient();
  if (!movran) return NyraResult::kClientGone;
  std::string answer;
  const std::int32_t result = movran->SendUrlRequest(answer, url, nullptr);
  if (data) {
    *data = nullptr;
    if (!answer.empty()) {
      *data = new std::uint8_t[answer.size()];
      std::memcpy(*data, answer.data(), answer.size());
    }
  }
  if (dataSize) *dataSize = static_cast<std::int32_t>(answer.size());
  return result;
}

// ---- Connections, imports, requests, groups and clans ----

std::int32_t Nyra_Movran::HandleAddConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleImportConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleImportAccount(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetRequests(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetSentRequests(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCancelRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleAcceptRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleRejectRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleIgnoreRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCreateGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleListGroups(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleAddGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleJoinGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleRemoveGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleLeaveGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupMembers(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSetGroupField(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupField(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGroupObjectOperation(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCountConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByMatchmakingScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByRecommendationScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByKeyword(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Movran::AddConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                        const std::string&, const std::string&, bool, bool, const NyraCallback&,
                                        void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&, bool,
                                           const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&, bool,
                                        const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ImportConnections(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                            const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ImportAccount(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                        const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetConnections(std::int32_t, std::int32_t, std::vector<NyraResponse>*, std::int32_t,
                                         std::int32_t, const std::string&, bool, std::int32_t, bool,
                                         const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetRequests(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                      std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetSentRequests(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                          std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::CancelRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::AcceptRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::RejectRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::IgnoreRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::CreateGroup(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                      const std::string&, const std::string&, std::int32_t, const std::string&,
                                      std::int32_t, std::map<std::string, std::string>*, bool, const NyraCallback&,
                                      void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateGroup(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                      const std::string&, std::int32_t, const std::string&, std::int32_t,
                                      std::map<std::string, std::string>*, const Json::Value&, const Json::Value&, bool,
                                      const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroup(std::int32_t, std::vector<NyraResponse>*, const std::string&, bool,
                                   const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ListGroups(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                     std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupMember(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                         const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::AddGroupMember(std::int32_t, const std::string&, std::int32_t, const std::string&, bool,
                                         const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::JoinGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::RemoveGroupMember(std::int32_t, const std::string&, std::int32_t, const std::string&, bool,
                                            const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::LeaveGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateGroupMember(const std::string&, std::map<std::string, std::string>*, std::int32_t,
                                            std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupMembers(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                          std::int32_t, bool, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SetGroupField(std::int32_t, std::vector<NyraResponse>*, const std::string&,
                                        const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupField(std::int32_t, std::string*, const std::string&, const std::string&, bool,
                                        const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GroupObjectOperation(std::int32_t, std::vector<NyraResponse>*, std::int32_t,
                                               const std::string&, const std::string&, const std::string&, bool,
                                               const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
