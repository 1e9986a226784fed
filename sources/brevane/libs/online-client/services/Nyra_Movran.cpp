#include "online-client/services/Nyra_Movran.h"

#include <cstring>
#include <span>
#include <strings.h>
#include <utility>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/UrlRequest.h"

namespace {

// ---- Parameter checks ----

// The JSON type a request parameter must have, compared exactly: an unsigned parameter takes only
// an unsigned JSON integer, an integer one only a signed JSON integer.
enum class Type { kString, kInteger, kUnsigned, kBoolean };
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
  // For a string: the value can go out as an HTTP header's value (no CR, LF or NUL).
  bool headerValue = false;
  // For an integer or unsigned that indexes a table: a value one past the table that is taken too
  // (the membership of a group's update, 4: unchanged).
  bool onePastTable = false;
};

bool Indexes(std::int64_t value, const Param& param) {
  if (param.tableSize == 0) return true;
  const std::uint64_t size = param.tableSize + (param.onePastTable ? 1 : 0);
  return value >= 0 && static_cast<std::uint64_t>(value) < size;
}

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
      if (param.headerValue && !vtwebtools::IsHeaderValue(value.asString())) return false;
      return !param.webAddress || IsWebAddress(value.asString());
    case Type::kInteger:
      return value.type() == Json::intValue && Indexes(value.asLargestInt(), param);
    case Type::kUnsigned:
      return value.type() == Json::uintValue &&
             (param.tableSize == 0 || value.asLargestUInt() < param.tableSize + (param.onePastTable ? 1 : 0));
    case Type::kBoolean:
      return value.type() == Json::booleanValue;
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

constexpr Param kUpdateAccountParams[] = {{NyraParameterNames::kUsername, Type::kString, Need::kOptional},
                                          {"language", Type::kString, Need::kOptional},
                                          {NyraParameterNames::kCountry, Type::kString, Need::kOptional}};
constexpr Param kCredentialParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired}};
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
constexpr Param kGetFeedParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired},
                                    {"sort_type", Type::kString, Need::kOptional},
                                    {"language", Type::kString, Need::kOptional},
                                    {NyraParameterNames::kConnectionType, Type::kInteger, Need::kOptional}};
constexpr Param kAddTrophyParams[] = {{"trophy_id", Type::kString, Need::kRequired}};
constexpr Param kGetTrophiesParams[] = {{NyraParameterNames::kCredential, Type::kString, Need::kRequired},
                                        {NyraParameterNames::kGame, Type::kString, Need::kRequired}};
constexpr Param kVoteParams[] = {{"object_id", Type::kString, Need::kRequired},
                                 {"activity_id", Type::kString, Need::kRequired},
                                 {"object_type", Type::kInteger, Need::kRequired, kObjectTypes},
                                 {"activity_type", Type::kString, Need::kOptional}};
constexpr Param kCreateEventParams[] = {{NyraParameterNames::kName, Type::kString, Need::kRequired},
                                        {"description", Type::kString, Need::kRequired},
                                        {"category", Type::kString, Need::kRequired},
                                        {"start_date", Type::kString, Need::kRequired},
                                        {"end_date", Type::kString, Need::kRequired},
                                        {"group_id", Type::kString, Need::kOptional},
                                        {"tournament", Type::kString, Need::kRequired}};
constexpr Param kUpdateEventParams[] = {{NyraParameterNames::kName, Type::kString, Need::kRequired},
                                        {"description", Type::kString, Need::kRequired},
                                        {"category", Type::kString, Need::kRequired},
                                        {"start_date", Type::kString, Need::kRequired},
                                        {"end_date", Type::kString, Need::kRequired},
                                        {"event_id", Type::kString, Need::kNamed},
                                        {"group_id", Type::kString, Need::kOptional},
                                        {"tournament", Type::kString, Need::kOptional}};
constexpr Param kDeleteEventParams[] = {{"event_id", Type::kString, Need::kNamed}};
constexpr Param kGetEventParams[] = {{"eventId", Type::kString, Need::kRequired}};
constexpr Param kGetEventsParams[] = {{"event_ids", Type::kString, Need::kRequired}};
constexpr Param kSearchEventsParams[] = {{"category", Type::kString, Need::kRequired},
                                         {NyraParameterNames::kLimit, Type::kUnsigned, Need::kRequired},
                                         {"status", Type::kString, Need::kOptional},
                                         {"keywords", Type::kString, Need::kOptional},
                                         {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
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
  kField,  // a group field's: the handler keeps it with KeepGroupFieldAnswer, a public write reads it as text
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
  const char* handlerScope = NyraParameterNames::kSocial;
  const char* publicScope = NyraParameterNames::kSocial;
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
  // The caller's text that receives the answer (a group field's read), queued with the task.
  std::string* text = nullptr;
};

namespace {

namespace Op = NyraOpCodes;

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
  if (vtwebtools::JsonReader::Parse(document, answer) != 0) return NyraResult::kBadAnswer;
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
    if (from_store && !token.empty()) ForgetRefusedToken(Number(params, NyraParameterNames::kAccountType), result);
    if (operation.answer == Answer::kField) {
      result = KeepGroupFieldAnswer(request, operation.opCode, result, answer);
    } else if (operation.answer != Answer::kNone) {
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
    params[NyraParameterNames::kAccountType] = call.accountType;
    return QueueTask(operation.opCode, std::move(params), call.text, nullptr, call.callback, call.userData, call.list,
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
  // A group field's read: the caller's text takes the body as it came, whatever the result.
  if (call.text) {
    *call.text = answer;
    return result;
  }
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

constexpr Nyra_Movran::Operation kUpdateAccount{.opCode = Op::kUpdateAccount,
                                                .wellFormed = &WellFormed<kUpdateAccountParams>};
constexpr Nyra_Movran::Operation kGetAccount{.opCode = Op::kGetAccount,
                                             .wellFormed = &WellFormed<kCredentialParams>,
                                             .answer = Answer::kBytes,
                                             .handlerKind = Nyra_Movran::ResponseKind::kAccount,
                                             .publicRead = PublicRead::kWholeDocument,
                                             .publicKind = Nyra_Movran::ResponseKind::kAccounts};
constexpr Nyra_Movran::Operation kSetStatusLine{.opCode = Op::kSetStatusLine,
                                                .wellFormed = &WellFormed<kStatusLineParams>};
constexpr Nyra_Movran::Operation kPostToWall{.opCode = Op::kPostToWall, .wellFormed = &WellFormed<kPostToWallParams>};
constexpr Nyra_Movran::Operation kGetWall{.opCode = Op::kGetWall,
                                          .wellFormed = &WellFormed<kGetWallParams>,
                                          .answer = Answer::kBytes,
                                          .handlerKind = Nyra_Movran::ResponseKind::kActivities,
                                          .publicRead = PublicRead::kServiceResult,
                                          .publicKind = Nyra_Movran::ResponseKind::kActivities};
constexpr Nyra_Movran::Operation kGetFeed{.opCode = Op::kGetFeed,
                                          .wellFormed = &WellFormed<kGetFeedParams>,
                                          .answer = Answer::kBytes,
                                          .handlerKind = Nyra_Movran::ResponseKind::kActivities,
                                          .publicRead = PublicRead::kServiceResult,
                                          .publicKind = Nyra_Movran::ResponseKind::kActivities};
constexpr Nyra_Movran::Operation kAddTrophy{.opCode = Op::kAddTrophy,
                                            .wellFormed = &WellFormed<kAddTrophyParams>,
                                            .handlerScope = kSocialTrophies,
                                            .publicScope = kSocialTrophies};
constexpr Nyra_Movran::Operation kGetTrophies{.opCode = Op::kGetTrophies,
                                              .wellFormed = &WellFormed<kGetTrophiesParams>,
                                              .answer = Answer::kBytes,
                                              .handlerKind = Nyra_Movran::ResponseKind::kTrophies,
                                              .publicRead = PublicRead::kServiceResult,
                                              .publicKind = Nyra_Movran::ResponseKind::kTrophies};
constexpr Nyra_Movran::Operation kVoteWallActivity{.opCode = Op::kVoteWallActivity,
                                                   .wellFormed = &WellFormed<kVoteParams>};

constexpr Nyra_Movran::Operation kCreateEvent{.opCode = Op::kCreateEvent,
                                              .wellFormed = &WellFormed<kCreateEventParams>,
                                              .handlerScope = kSocialEvent,
                                              .publicScope = kSocialEvent,
                                              .answer = Answer::kText,
                                              .handlerKind = Nyra_Movran::ResponseKind::kEvents,
                                              .publicKind = Nyra_Movran::ResponseKind::kEvents};
// The public change of an event authorises "social", its handler "social_event".
constexpr Nyra_Movran::Operation kUpdateEvent{.opCode = Op::kUpdateEvent,
                                              .wellFormed = &WellFormed<kUpdateEventParams>,
                                              .handlerScope = kSocialEvent,
                                              .answer = Answer::kText,
                                              .handlerKind = Nyra_Movran::ResponseKind::kEvents,
                                              .publicKind = Nyra_Movran::ResponseKind::kEvents};
constexpr Nyra_Movran::Operation kDeleteEvent{.opCode = Op::kDeleteEvent,
                                              .wellFormed = &WellFormed<kDeleteEventParams>};
constexpr Nyra_Movran::Operation kGetEvent{.opCode = Op::kGetEvent,
                                           .wellFormed = &WellFormed<kGetEventParams>,
                                           .answer = Answer::kBytes,
                                           .handlerKind = Nyra_Movran::ResponseKind::kEvents,
                                           .publicRead = PublicRead::kWholeDocument,
                                           .publicKind = Nyra_Movran::ResponseKind::kEvents};
constexpr Nyra_Movran::Operation kGetEvents{.opCode = Op::kGetEvents,
                                            .wellFormed = &WellFormed<kGetEventsParams>,
                                            .answer = Answer::kText,
                                            .handlerKind = Nyra_Movran::ResponseKind::kEvents};
constexpr Nyra_Movran::Operation kSearchEvents{.opCode = Op::kSearchEvents,
                                               .wellFormed = &WellFormed<kSearchEventsParams>,
                                               .answer = Answer::kBytes,
                                               .handlerKind = Nyra_Movran::ResponseKind::kEvents,
                                               .publicRead = PublicRead::kServiceResultUnlessEmpty,
                                               .publicKind = Nyra_Movran::ResponseKind::kEvents};
constexpr Nyra_Movran::Operation kSetEventTournament{.opCode = Op::kSetEventTournament,
                                                     .wellFormed = &WellFormed<kTournamentParams>,
                                                     .answer = Answer::kText,
                                                     .handlerKind = Nyra_Movran::ResponseKind::kEvents,
                                                     .publicKind = Nyra_Movran::ResponseKind::kEvents};
constexpr Nyra_Movran::Operation kSetEventAwards{.opCode = Op::kSetEventAwards,
                                                 .wellFormed = &WellFormed<kSetAwardsParams>};
// The handler of an award tier's deletion authorises with the empty scope, its public call "social".
constexpr Nyra_Movran::Operation kDeleteEventAwards{
    .opCode = Op::kDeleteEventAwards, .wellFormed = &WellFormed<kDeleteAwardsParams>, .handlerScope = ""};
constexpr Nyra_Movran::Operation kAddEventParticipant{.opCode = Op::kAddEventParticipant,
                                                      .wellFormed = &WellFormed<kParticipantParams>};
constexpr Nyra_Movran::Operation kGetMyEventAwards{.opCode = Op::kGetMyEventAwards,
                                                   .wellFormed = &WellFormed<kMyAwardsParams>,
                                                   .answer = Answer::kText,
                                                   .handlerKind = Nyra_Movran::ResponseKind::kEventAwards,
                                                   .publicKind = Nyra_Movran::ResponseKind::kEventAwards};
constexpr Nyra_Movran::Operation kAwardEventParticipant{.opCode = Op::kAwardEventParticipant,
                                                        .wellFormed = &WellFormed<kParticipantParams>,
                                                        .answer = Answer::kText,
                                                        .handlerKind = Nyra_Movran::ResponseKind::kEventAwards,
                                                        .publicKind = Nyra_Movran::ResponseKind::kEventAwards};

}  // namespace

// ---- Accounts, walls, feeds and trophies ----

std::int32_t Nyra_Movran::HandleUpdateAccount(NyraRequest& request) {
  return Serve(request, kUpdateAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.UpdateAccount(token, Text(p, NyraParameterNames::kUsername), Text(p, "language"),
                           Text(p, NyraParameterNames::kCountry), &request);
  });
}

std::int32_t Nyra_Movran::UpdateAccount(std::int32_t accountType, const std::string& username, const std::string& lang,
                                        const std::string& country, bool async, const NyraCallback& callback,
                                        void* userData) {
  return Call(
      {kUpdateAccount, accountType, async, callback, userData},
      [&] {
        Json::Value params;
        params[NyraParameterNames::kUsername] = username;
        params["lang"] = lang;
        params[NyraParameterNames::kCountry] = country;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.UpdateAccount(token, username, lang, country, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetAccount(NyraRequest& request) {
  return Serve(request, kGetAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetAccount(a, token, Text(p, NyraParameterNames::kCredential), &request);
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
    return m.GetFeed(a, Text(p, NyraParameterNames::kCredential), token, Text(p, "sort_type"), Text(p, "language"),
                     Number(p, NyraParameterNames::kConnectionType), &request);
  });
}

std::int32_t Nyra_Movran::GetFeed(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                  std::int32_t connectionType, std::int32_t targetAccountType,
                                  const std::string& targetUsername, const std::string& language,
                                  const std::string& sortType, bool async, const NyraCallback& callback,
                                  void* userData) {
  // The player's own feed for an empty name or "me".
  std::string credential = NyraParameterNames::kMe;
  bool known = true;
  if (!targetUsername.empty() && targetUsername != NyraParameterNames::kMe)
    known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetFeed, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params[NyraParameterNames::kConnectionType] = connectionType;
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
    return m.AddTrophy(NyraParameterNames::kMe, token, Text(p, "trophy_id"), &request);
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
      [&](Movran& m, const std::string& token, std::string&) {
        return m.AddTrophy(NyraParameterNames::kMe, token, trophyId, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetTrophies(NyraRequest& request) {
  return Serve(request, kGetTrophies, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetTrophies(a, Text(p, NyraParameterNames::kCredential), token, Text(p, NyraParameterNames::kGame),
                         &request);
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
        params[NyraParameterNames::kGame] = game;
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
    return m.CreateEvent(a, token, Text(p, NyraParameterNames::kName), Text(p, "description"), Text(p, "category"),
                         Text(p, "start_date"), Text(p, "end_date"), Text(p, "group_id"), Text(p, "tournament"),
                         &request.State().extraFields, &request);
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
    return m.UpdateEvent(a, token, Text(p, "event_id"), Text(p, NyraParameterNames::kName), Text(p, "description"),
                         Text(p, "category"), Text(p, "start_date"), Text(p, "end_date"), Text(p, "group_id"),
                         Text(p, "tournament"), &request.State().extraFields, &request);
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
    return m.SearchEvents(a, token, Text(p, "category"), Text(p, "status"), Text(p, "keywords"),
                          Unsigned(p, NyraParameterNames::kLimit), Unsigned(p, NyraParameterNames::kOffset), &request);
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
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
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
        params[NyraParameterNames::kGift] = gift;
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

namespace {

constexpr std::size_t kConnectionTypes = Movran::ConnectionTypeNames.size();
constexpr std::size_t kRequestTypes = Movran::RequestTypeNames.size();
constexpr Param kConnectionType{NyraParameterNames::kConnectionType, Type::kInteger, Need::kRequired, kConnectionTypes};
constexpr Param kAddConnectionParams[] = {kConnectionType,
                                          {"target_credential", Type::kString, Need::kRequired},
                                          {"requester_credential", Type::kString, Need::kOptional},
                                          {"required_approval", Type::kString, Need::kOptional},
                                          {"alert_lumet", Type::kBoolean, Need::kOptional}};
constexpr Param kDeleteConnectionParams[] = {{"target_credential", Type::kString, Need::kNamed}, kConnectionType};
constexpr Param kGetConnectionParams[] = {kConnectionType, {"target_credential", Type::kString, Need::kRequired}};
constexpr Param kImportConnectionsParams[] = {
    {"from_credential", Type::kString, Need::kRequired}, {"secret", Type::kString, Need::kRequired}, kConnectionType};
constexpr Param kImportAccountParams[] = {{"from_credential", Type::kString, Need::kRequired},
                                          {"secret", Type::kString, Need::kRequired},
                                          {"import_type", Type::kString, Need::kOptional}};
// "online" takes any JSON type: it is read as a truth value.
constexpr Param kGetConnectionsParams[] = {
    kConnectionType,
    {NyraParameterNames::kGame, Type::kString, Need::kRequired},
    {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kSecondsSinceLastLogin, Type::kUnsigned, Need::kOptional}};
constexpr Param kRequestType{"request_type", Type::kInteger, Need::kOptional, kRequestTypes};
constexpr Param kGetRequestsParams[] = {kRequestType,
                                        {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                        {"status", Type::kString, Need::kOptional},
                                        {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
constexpr Param kGetSentRequestsParams[] = {kRequestType,
                                            {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                            {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
constexpr Param kRequestIdParams[] = {{NyraParameterNames::kRequestId, Type::kString, Need::kNamed}};
constexpr Param kCountConnectionsParams[] = {
    kConnectionType,
    {NyraParameterNames::kGame, Type::kString, Need::kOptional},
    {NyraParameterNames::kSecondsSinceLastLogin, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kOnline, Type::kString, Need::kOptional}};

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

constexpr char kConnectionOverride[] = "social social_connection_override";
constexpr char kSocialGroup[] = "social_group";
constexpr char kSocialClan[] = "social_clan";
constexpr std::int32_t kAllRequestTypes = 3;

// Reads that give lists: the public call answers the service's result.
constexpr Nyra_Movran::Operation ListRead(std::int32_t opCode, bool (*wellFormed)(const Json::Value&),
                                          std::int32_t kind) {
  return {.opCode = opCode,
          .wellFormed = wellFormed,
          .answer = Answer::kBytes,
          .handlerKind = kind,
          .publicRead = PublicRead::kServiceResult,
          .publicKind = kind};
}

constexpr Nyra_Movran::Operation kAddConnection{.opCode = Op::kAddConnection,
                                                .wellFormed = &WellFormed<kAddConnectionParams>};
// A connection that names the approval it requires overrides the usual one: its own scope.
constexpr Nyra_Movran::Operation kAddConnectionWithApproval{.opCode = Op::kAddConnection,
                                                            .wellFormed = &WellFormed<kAddConnectionParams>,
                                                            .handlerScope = kConnectionOverride,
                                                            .publicScope = kConnectionOverride};
constexpr Nyra_Movran::Operation kDeleteConnection{.opCode = Op::kDeleteConnection,
                                                   .wellFormed = &WellFormed<kDeleteConnectionParams>};
constexpr Nyra_Movran::Operation kGetConnection{.opCode = Op::kGetConnection,
                                                .wellFormed = &WellFormed<kGetConnectionParams>};
constexpr Nyra_Movran::Operation kImportConnections =
    ListRead(Op::kImportConnections, &WellFormed<kImportConnectionsParams>, Nyra_Movran::ResponseKind::kAccounts);
constexpr Nyra_Movran::Operation kImportAccount =
    ListRead(Op::kImportAccount, &WellFormed<kImportAccountParams>, Nyra_Movran::ResponseKind::kAccounts);
constexpr Nyra_Movran::Operation kGetConnections =
    ListRead(Op::kGetConnections, &WellFormed<kGetConnectionsParams>, Nyra_Movran::ResponseKind::kConnections);
constexpr Nyra_Movran::Operation kGetRequests =
    ListRead(Op::kGetRequests, &WellFormed<kGetRequestsParams>, Nyra_Movran::ResponseKind::kRequests);
constexpr Nyra_Movran::Operation kGetSentRequests =
    ListRead(Op::kGetSentRequests, &WellFormed<kGetSentRequestsParams>, Nyra_Movran::ResponseKind::kRequests);
// The handler of a request's cancellation authorises with the empty scope, its public call "social".
constexpr Nyra_Movran::Operation kCancelRequest{
    .opCode = Op::kCancelRequest, .wellFormed = &WellFormed<kRequestIdParams>, .handlerScope = ""};
constexpr Nyra_Movran::Operation kAcceptRequest{.opCode = Op::kAcceptRequest,
                                                .wellFormed = &WellFormed<kRequestIdParams>};
constexpr Nyra_Movran::Operation kRejectRequest{.opCode = Op::kRejectRequest,
                                                .wellFormed = &WellFormed<kRequestIdParams>};
constexpr Nyra_Movran::Operation kIgnoreRequest{.opCode = Op::kIgnoreRequest,
                                                .wellFormed = &WellFormed<kRequestIdParams>};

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

bool Flag(const Json::Value& params, const char* name) { return Present(params, name) && params[name].asBool(); }
std::int32_t NumberOr(const Json::Value& params, const char* name, std::int32_t absent) {
  return Present(params, name) ? Number(params, name) : absent;
}

}  // namespace

// ---- Connections and imports ----

std::int32_t Nyra_Movran::HandleAddConnection(NyraRequest& request) {
  const bool approval = !Text(request.State().params, "required_approval").empty();
  return Serve(request, approval ? kAddConnectionWithApproval : kAddConnection,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.AddConnection(token, Number(p, NyraParameterNames::kConnectionType),
                                        Text(p, "target_credential"), Text(p, "requester_credential"),
                                        Text(p, "required_approval"), Flag(p, "alert_lumet"), &request);
               });
}

std::int32_t Nyra_Movran::AddConnection(std::int32_t accountType, std::int32_t connectionType,
                                        std::int32_t targetAccountType, const std::string& targetUsername,
                                        const std::string& requesterCredential, const std::string& requiredApproval,
                                        bool alert, bool async, const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {requiredApproval.empty() ? kAddConnection : kAddConnectionWithApproval, accountType, async, callback, userData,
       nullptr, nullptr, known && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params[NyraParameterNames::kConnectionType] = connectionType;
        params["requester_credential"] = requesterCredential;
        params["required_approval"] = requiredApproval;
        if (alert) params["alert_lumet"] = "True";
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.AddConnection(token, connectionType, credential, requesterCredential, requiredApproval, alert,
                               nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteConnection(NyraRequest& request) {
  return Serve(request, kDeleteConnection,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.DeleteConnection(token, Number(p, NyraParameterNames::kConnectionType),
                                           Text(p, "target_credential"), &request);
               });
}

std::int32_t Nyra_Movran::DeleteConnection(std::int32_t accountType, std::int32_t connectionType,
                                           std::int32_t targetAccountType, const std::string& targetUsername,
                                           bool async, const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kDeleteConnection, accountType, async, callback, userData, nullptr, nullptr,
       known && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params[NyraParameterNames::kConnectionType] = connectionType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.DeleteConnection(token, connectionType, credential, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetConnection(NyraRequest& request) {
  return Serve(request, kGetConnection, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return m.GetConnection(token, Number(p, NyraParameterNames::kConnectionType), Text(p, "target_credential"),
                           &request);
  });
}

std::int32_t Nyra_Movran::GetConnection(std::int32_t accountType, std::int32_t connectionType,
                                        std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                        const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kGetConnection, accountType, async, callback, userData, nullptr, nullptr,
       known && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params[NyraParameterNames::kConnectionType] = connectionType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) {
        return m.GetConnection(token, connectionType, credential, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleImportConnections(NyraRequest& request) {
  return Serve(request, kImportConnections,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.ImportConnections(a, token, Number(p, NyraParameterNames::kConnectionType),
                                            Text(p, "from_credential"), Text(p, "secret"), &request);
               });
}

std::int32_t Nyra_Movran::ImportConnections(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                            std::int32_t connectionType, std::int32_t targetAccountType,
                                            const std::string& targetUsername, const std::string& secret, bool async,
                                            const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kImportConnections, accountType, async, callback, userData, resultList, nullptr,
       known && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params[NyraParameterNames::kConnectionType] = connectionType;
        params["secret"] = secret;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.ImportConnections(a, token, connectionType, credential, secret, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleImportAccount(NyraRequest& request) {
  return Serve(request, kImportAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.ImportAccount(a, token, Text(p, "from_credential"), Text(p, "secret"), Text(p, "import_type"), &request);
  });
}

std::int32_t Nyra_Movran::ImportAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                        std::int32_t targetAccountType, const std::string& targetUsername,
                                        const std::string& secret, const std::string& importType, bool async,
                                        const NyraCallback& callback, void* userData) {
  std::string credential;
  const bool known = CredentialOf(targetAccountType, targetUsername, credential);
  return Call(
      {kImportAccount, accountType, async, callback, userData, resultList, nullptr, known},
      [&] {
        Json::Value params;
        params["targetAccountType"] = targetAccountType;
        params["targetUsername"] = targetUsername;
        params["secret"] = secret;
        params["import_type"] = importType;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.ImportAccount(a, token, credential, secret, importType, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetConnections(NyraRequest& request) {
  return Serve(request, kGetConnections,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.GetConnections(a, token, Number(p, NyraParameterNames::kConnectionType),
                                         Unsigned(p, NyraParameterNames::kLimit),
                                         Unsigned(p, NyraParameterNames::kOffset), Text(p, NyraParameterNames::kGame),
                                         NyraUtils::ParameterAsFlag(p[NyraParameterNames::kOnline]),
                                         Unsigned(p, NyraParameterNames::kSecondsSinceLastLogin), &request);
               });
}

std::int32_t Nyra_Movran::GetConnections(std::int32_t accountType, std::int32_t connectionType,
                                         std::vector<NyraResponse>* resultList, std::int32_t limit, std::int32_t offset,
                                         const std::string& gameName, bool online, std::int32_t secondsSinceLastLogin,
                                         bool async, const NyraCallback& callback, void* userData) {
  return Call(
      {kGetConnections, accountType, async, callback, userData, resultList, nullptr,
       Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      [&] {
        Json::Value params;
        params[NyraParameterNames::kConnectionType] = connectionType;
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
        params["game_name"] = gameName;
        params[NyraParameterNames::kSecondsSinceLastLogin] = static_cast<Json::UInt>(secondsSinceLastLogin);
        params[NyraParameterNames::kOnline] = online;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetConnections(a, token, connectionType, static_cast<std::uint32_t>(limit),
                                static_cast<std::uint32_t>(offset), gameName, online,
                                static_cast<std::uint32_t>(secondsSinceLastLogin), nullptr);
      });
}

// ---- Connection counts (op 4048) ----

std::int32_t Nyra_Movran::ReadConnectionCount(std::string_view answer, std::int64_t& count) {
  count = -1;
  Json::Value document;
  if (answer.empty() || vtwebtools::JsonReader::Parse(document, answer) != 0 || !document.isObject())
    return NyraResult::kNoResult;
  const Json::Value& value = document[NyraParameterNames::kCount];
  constexpr std::uint64_t kMost = 0xFFFFFFFFu;
  switch (value.type()) {
    case Json::nullValue:
      count = 0;
      return 0;
    case Json::booleanValue:
      count = value.asBool() ? 1 : 0;
      return 0;
    case Json::intValue:
      if (value.asInt64() < 0 || static_cast<std::uint64_t>(value.asInt64()) > kMost) return NyraResult::kNoResult;
      count = value.asInt64();
      return 0;
    case Json::uintValue:
      if (value.asUInt64() > kMost) return NyraResult::kNoResult;
      count = static_cast<std::int64_t>(value.asUInt64());
      return 0;
    case Json::realValue: {
      const double real = value.asDouble();
      if (!(real >= 0.0 && real <= static_cast<double>(kMost))) return NyraResult::kNoResult;
      count = static_cast<std::int64_t>(real);
      return 0;
    }
    default:
      return NyraResult::kNoResult;
  }
}

std::int32_t Nyra_Movran::HandleCountConnections(NyraRequest& request) {
  // The parameters are checked before the client's state, and an asynchronous request is queued
  // whatever that state: its run then fails in the authorisation (-21).
  return Handle(request, {Op::kCountConnections, kAnyState, &WellFormed<kCountConnectionsParams>},
                [&](NyraContext&) -> std::int32_t {
                  std::string token;
                  bool from_store = false;
                  if (const std::int32_t authorised =
                          AuthorizeRequest(request, NyraParameterNames::kSocial, token, from_store, true);
                      authorised != 0)
                    return authorised;
                  const std::shared_ptr<Movran> movran = MovranClient();
                  if (!movran) return Refuse(request, NyraResult::kClientGone);
                  const Json::Value& p = request.State().params;
                  std::string answer;
                  std::int32_t result = movran->CountConnections(
                      answer, token, Number(p, NyraParameterNames::kConnectionType), Text(p, NyraParameterNames::kGame),
                      Unsigned(p, NyraParameterNames::kSecondsSinceLastLogin), Text(p, NyraParameterNames::kOnline),
                      &request);
                  if (from_store && !token.empty())
                    ForgetRefusedToken(Number(p, NyraParameterNames::kAccountType), result);
                  std::int64_t count = -1;
                  if (result == 0) result = ReadConnectionCount(answer, count);
                  NyraUtils::AssignNumber(request, count);
                  return Refuse(request, result);
                });
}

// ---- Requests ----

std::int32_t Nyra_Movran::HandleGetRequests(NyraRequest& request) {
  return Serve(request, kGetRequests, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.GetRequests(a, token, NumberOr(p, "request_type", kAllRequestTypes),
                         Unsigned(p, NyraParameterNames::kLimit), Unsigned(p, NyraParameterNames::kOffset),
                         Text(p, "status"), &request);
  });
}

std::int32_t Nyra_Movran::GetRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t requestType, std::int32_t limit, std::int32_t offset,
                                      const std::string& status, bool async, const NyraCallback& callback,
                                      void* userData) {
  return Call(
      {kGetRequests, accountType, async, callback, userData, resultList, nullptr,
       Movran::InTable(Movran::RequestTypeNames, requestType)},
      [&] {
        Json::Value params;
        params["request_type"] = requestType;
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
        params["status"] = status;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetRequests(a, token, requestType, static_cast<std::uint32_t>(limit),
                             static_cast<std::uint32_t>(offset), status, nullptr);
      });
}

std::int32_t Nyra_Movran::HandleGetSentRequests(NyraRequest& request) {
  return Serve(request, kGetSentRequests,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 return m.GetSentRequests(a, token, NumberOr(p, "request_type", kAllRequestTypes),
                                          Unsigned(p, NyraParameterNames::kLimit),
                                          Unsigned(p, NyraParameterNames::kOffset), &request);
               });
}

std::int32_t Nyra_Movran::GetSentRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                          std::int32_t requestType, std::int32_t limit, std::int32_t offset, bool async,
                                          const NyraCallback& callback, void* userData) {
  return Call(
      {kGetSentRequests, accountType, async, callback, userData, resultList, nullptr,
       Movran::InTable(Movran::RequestTypeNames, requestType)},
      [&] {
        Json::Value params;
        params["request_type"] = requestType;
        params[NyraParameterNames::kLimit] = static_cast<Json::UInt>(limit);
        params[NyraParameterNames::kOffset] = static_cast<Json::UInt>(offset);
        return params;
      },
      [&](Movran& m, const std::string& token, std::string& a) {
        return m.GetSentRequests(a, token, requestType, static_cast<std::uint32_t>(limit),
                                 static_cast<std::uint32_t>(offset), nullptr);
      });
}

std::int32_t Nyra_Movran::HandleRequestAnswer(NyraRequest& request, const Operation& operation, RequestAnswer send) {
  return Serve(request, operation, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    return (m.*send)(token, Text(p, NyraParameterNames::kRequestId), &request);
  });
}

std::int32_t Nyra_Movran::CallRequestAnswer(const Operation& operation, std::int32_t accountType,
                                            const std::string& requestId, bool async, const NyraCallback& callback,
                                            void* userData, RequestAnswer send) {
  return Call(
      {operation, accountType, async, callback, userData, nullptr, nullptr, !requestId.empty()},
      [&] {
        Json::Value params;
        params[NyraParameterNames::kRequestId] = requestId;
        return params;
      },
      [&](Movran& m, const std::string& token, std::string&) { return (m.*send)(token, requestId, nullptr); });
}

std::int32_t Nyra_Movran::HandleCancelRequest(NyraRequest& request) {
  return HandleRequestAnswer(request, kCancelRequest, &Movran::CancelRequest);
}
std::int32_t Nyra_Movran::HandleAcceptRequest(NyraRequest& request) {
  return HandleRequestAnswer(request, kAcceptRequest, &Movran::AcceptRequest);
}
std::int32_t Nyra_Movran::HandleRejectRequest(NyraRequest& request) {
  return HandleRequestAnswer(request, kRejectRequest, &Movran::RejectRequest);
}
std::int32_t Nyra_Movran::HandleIgnoreRequest(NyraRequest& request) {
  return HandleRequestAnswer(request, kIgnoreRequest, &Movran::IgnoreRequest);
}
std::int32_t Nyra_Movran::CancelRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                        const NyraCallback& callback, void* userData) {
  return CallRequestAnswer(kCancelRequest, accountType, requestId, async, callback, userData, &Movran::CancelRequest);
}
std::int32_t Nyra_Movran::AcceptRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                        const NyraCallback& callback, void* userData) {
  return CallRequestAnswer(kAcceptRequest, accountType, requestId, async, callback, userData, &Movran::AcceptRequest);
}
std::int32_t Nyra_Movran::RejectRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                        const NyraCallback& callback, void* userData) {
  return CallRequestAnswer(kRejectRequest, accountType, requestId, async, callback, userData, &Movran::RejectRequest);
}
std::int32_t Nyra_Movran::IgnoreRequest(std::int32_t accountType, const std::string& requestId, bool async,
                                        const NyraCallback& callback, void* userData) {
  return CallRequestAnswer(kIgnoreRequest, accountType, requestId, async, callback, userData, &Movran::IgnoreRequest);
}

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
  const bool membership_known =
      membership == Movran::kMembershipUnchanged || Movran::InTable(Movran::MembershipTypeNames, membership);
  return Call(
      {kUpdateGroup, accountType, async, callback, userData, resultList, extraFields,
       !groupId.empty() && membership_known},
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
