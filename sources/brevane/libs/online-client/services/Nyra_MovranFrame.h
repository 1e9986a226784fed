#pragma once
// The frame the social front-end's sources share (Nyra_Movran.cpp and its group files): the exact
// checks of a request's parameters, the readers of checked parameters and answers, an operation's
// description and a public call's arguments, and the two forms' common work (Serve, Call). Only
// those sources include it.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Movran.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "vtwebtools/UrlRequest.h"

namespace NyraMovranFrame {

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

inline bool Indexes(std::int64_t value, const Param& param) {
  if (param.tableSize == 0) return true;
  const std::uint64_t size = param.tableSize + (param.onePastTable ? 1 : 0);
  return value >= 0 && static_cast<std::uint64_t>(value) < size;
}

inline bool IsWebAddress(const std::string& url) {
  return url.size() >= 7 &&
         (strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0);
}

inline bool Present(const Json::Value& params, const char* name) {
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

inline bool Conforms(const Json::Value& params, const Param& param) {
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
inline bool ConformsAll(const Json::Value& params, std::span<const Param> table) {
  bool all = true;
  for (const Param& param : table) all = Conforms(params, param) && all;
  return all;
}

template <const auto& Table>
bool WellFormed(const Json::Value& params) {
  return ConformsAll(params, Table);
}

// ---- Reading checked parameters ----

inline std::string Text(const Json::Value& params, const char* name) {
  return Present(params, name) && params[name].isString() ? params[name].asString() : std::string();
}
// A number: an integer's low 32 bits, a real truncated, a boolean 0 or 1, anything else 0.
inline std::int32_t Number(const Json::Value& params, const char* name) {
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
inline std::uint32_t Unsigned(const Json::Value& params, const char* name) {
  return static_cast<std::uint32_t>(Number(params, name));
}

// ---- Answers ----

enum class Answer {
  kNone,   // the result code only
  kBytes,  // every byte of the body: an empty body is no answer (-22)
  kText,   // the body as text: an empty one is no JSON (-12)
  kField,  // a group field's: the handler keeps it with KeepGroupFieldAnswer, a public write reads it as text
};

inline std::int32_t ReadRecords(const std::string& answer, Answer form, std::int32_t kind,
                                std::vector<NyraResponse>& records) {
  const char* text = form == Answer::kBytes && answer.empty() ? nullptr : answer.c_str();
  return BaseServiceManager::ParseResponse(text, answer.size(), records, kind);
}

// The credential text of an account: the type's name, ":" and the user name (the colon also for
// an empty name). False for a type outside the account types.
inline bool CredentialOf(std::int32_t accountType, const std::string& username, std::string& credential) {
  const std::string typeName = NyraUtils::MakeAnonymousName(accountType);
  if (typeName.empty()) return false;
  credential = typeName + ":" + username;
  return true;
}

// The same for the other account that a public call's arguments name.
template <typename Args>
bool CredentialOf(const Args& args, std::string& credential) {
  return CredentialOf(args.targetAccountType, args.targetUsername, credential);
}

// What a public call makes of an answer it reads.
enum class PublicRead {
  kServiceResult,             // records appended; the service's result returned, whatever the reading
  kServiceResultUnlessEmpty,  // the same, but an empty answer is -22
  kReadingResult,             // records appended; the reading's result returned
  kWholeDocument,             // the whole document as one record (ReadWholeDocument)
};

inline bool Flag(const Json::Value& params, const char* name) { return Present(params, name) && params[name].asBool(); }
inline std::int32_t NumberOr(const Json::Value& params, const char* name, std::int32_t absent) {
  return Present(params, name) ? Number(params, name) : absent;
}

}  // namespace NyraMovranFrame

struct Nyra_Movran::Operation {
  std::int32_t opCode;
  bool (*wellFormed)(const Json::Value& params);
  // The scopes the two forms authorise.
  const char* handlerScope = NyraParameterNames::kSocial;
  const char* publicScope = NyraParameterNames::kSocial;
  NyraMovranFrame::Answer answer = NyraMovranFrame::Answer::kNone;
  std::int32_t handlerKind = 0;
  NyraMovranFrame::PublicRead publicRead = NyraMovranFrame::PublicRead::kReadingResult;
  std::int32_t publicKind = 0;
};

struct Nyra_Movran::PublicCall {
  const Operation& operation;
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

namespace NyraMovranFrame {

// An operation that reads its answer into records of one kind in both forms.
constexpr Nyra_Movran::Operation ReadOf(std::int32_t opCode, bool (*wellFormed)(const Json::Value&), Answer answer,
                                        PublicRead publicRead, std::int32_t kind) {
  return {.opCode = opCode,
          .wellFormed = wellFormed,
          .answer = answer,
          .handlerKind = kind,
          .publicRead = publicRead,
          .publicKind = kind};
}
// Reads that give lists: the public call answers the service's result.
constexpr Nyra_Movran::Operation ListRead(std::int32_t opCode, bool (*wellFormed)(const Json::Value&),
                                          std::int32_t kind) {
  return ReadOf(opCode, wellFormed, Answer::kBytes, PublicRead::kServiceResult, kind);
}
// Reads of one document: the public call keeps it whole as one record.
constexpr Nyra_Movran::Operation DocumentRead(std::int32_t opCode, bool (*wellFormed)(const Json::Value&),
                                              std::int32_t kind) {
  return ReadOf(opCode, wellFormed, Answer::kBytes, PublicRead::kWholeDocument, kind);
}
// Writes that answer with records read from the body as text: the public call answers the reading's result.
constexpr Nyra_Movran::Operation TextRead(std::int32_t opCode, bool (*wellFormed)(const Json::Value&),
                                          std::int32_t kind) {
  return ReadOf(opCode, wellFormed, Answer::kText, PublicRead::kReadingResult, kind);
}
// The operation with the scopes its two forms authorise.
constexpr Nyra_Movran::Operation Scoped(Nyra_Movran::Operation operation, const char* handlerScope,
                                        const char* publicScope) {
  operation.handlerScope = handlerScope;
  operation.publicScope = publicScope;
  return operation;
}

}  // namespace NyraMovranFrame

template <typename Send>
std::int32_t Nyra_Movran::Serve(NyraRequest& request, const Operation& operation, Send&& send) {
  return Handle(request, {operation.opCode, kInitialized, operation.wellFormed}, [&](NyraContext&) -> std::int32_t {
    if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised =
            AuthorizeRequest(request, operation.handlerScope, token, fromStore, /*tokenOptional=*/true);
        authorised != 0)
      return authorised;
    const std::shared_ptr<Movran> movran = MovranClient();
    if (!movran) return Refuse(request, NyraResult::kClientGone);
    const Json::Value& params = request.State().params;
    std::string answer;
    std::int32_t result = send(*movran, token, params, answer);
    if (fromStore && !token.empty())
      ForgetRefusedToken(NyraMovranFrame::Number(params, NyraParameterNames::kAccountType), result);
    if (operation.answer == NyraMovranFrame::Answer::kField) {
      result = KeepGroupFieldAnswer(request, operation.opCode, result, answer);
    } else if (operation.answer != NyraMovranFrame::Answer::kNone) {
      std::vector<NyraResponse> records;
      if (result == 0) result = NyraMovranFrame::ReadRecords(answer, operation.answer, operation.handlerKind, records);
      request.SetResponses(records);
    }
    return Refuse(request, result);
  });
}

template <typename Args, typename Send>
std::int32_t Nyra_Movran::Call(const PublicCall& call, const Args& args, Send&& send) {
  const Operation& operation = call.operation;
  const std::int32_t accountType = args.accountType;
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (!call.valid) return NyraResult::kBadParameter;
  if (call.async) {
    return QueueTask(operation.opCode, NyraTaskArgs::ToTask(args), call.text, nullptr, call.callback, call.userData,
                     call.list, call.extraFields);
  }
  if (const std::int32_t authorised = Authorize(accountType, operation.publicScope); authorised != 0) return authorised;
  // Without a stored token the request goes without "access_token=".
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  const std::shared_ptr<Movran> movran = MovranClient();
  if (!movran) return NyraResult::kClientGone;
  std::string answer;
  const std::int32_t result = send(*movran, token, answer);
  if (!token.empty()) ForgetRefusedToken(accountType, result);
  // A group field's read: the caller's text takes the body as it came, whatever the result.
  if (call.text) {
    *call.text = answer;
    return result;
  }
  if (result != 0 || operation.answer == NyraMovranFrame::Answer::kNone) return result;

  std::vector<NyraResponse> scratch;
  std::vector<NyraResponse>& list = call.list ? *call.list : scratch;
  switch (operation.publicRead) {
    case NyraMovranFrame::PublicRead::kServiceResult:
      NyraMovranFrame::ReadRecords(answer, operation.answer, operation.publicKind, list);
      return result;
    case NyraMovranFrame::PublicRead::kServiceResultUnlessEmpty:
      if (answer.empty()) return NyraResult::kBadParameter;
      NyraMovranFrame::ReadRecords(answer, operation.answer, operation.publicKind, list);
      return result;
    case NyraMovranFrame::PublicRead::kReadingResult:
      return NyraMovranFrame::ReadRecords(answer, operation.answer, operation.publicKind, list);
    case NyraMovranFrame::PublicRead::kWholeDocument:
      return ReadWholeDocument(answer, operation.publicKind, list);
  }
  return result;
}
