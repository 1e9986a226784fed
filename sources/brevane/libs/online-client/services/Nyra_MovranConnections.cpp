// The social front-end's connection, import and request operations, and the connection count.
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
#include "vtwebtools/Json.h"

using NyraMovranFrame::CredentialOf;
using NyraMovranFrame::Flag;
using NyraMovranFrame::ListRead;
using NyraMovranFrame::Need;
using NyraMovranFrame::Number;
using NyraMovranFrame::NumberOr;
using NyraMovranFrame::Param;
using NyraMovranFrame::Text;
using NyraMovranFrame::Type;
using NyraMovranFrame::Unsigned;
using NyraMovranFrame::WellFormed;

namespace {

namespace Op = NyraOpCodes;

// Both bounds are taken from Movran's name tables, which the public calls consult through InTable.
// A type added to a table therefore widens the handlers' check and the public check together.
constexpr std::size_t kConnectionTypes = Movran::ConnectionTypeNames.size();
constexpr std::size_t kRequestTypes = Movran::RequestTypeNames.size();
// One entry serves every table below that needs a connection type, so the operations cannot drift
// apart in key, JSON type or bound.
constexpr Param kConnectionType{NyraParameterNames::kConnectionType, Type::kInteger, Need::kRequired, kConnectionTypes};
// Only the type and the target are required. required_approval does more than travel along:
// HandleAddConnection chooses the operation, and with it the scope, by whether this text is empty.
constexpr Param kAddConnectionParams[] = {kConnectionType,
                                          {"target_credential", Type::kString, Need::kRequired},
                                          {"requester_credential", Type::kString, Need::kOptional},
                                          {"required_approval", Type::kString, Need::kOptional},
                                          {"alert_lumet", Type::kBoolean, Need::kOptional}};
constexpr Param kDeleteConnectionParams[] = {{"target_credential", Type::kString, Need::kNamed}, kConnectionType};
constexpr Param kGetConnectionParams[] = {kConnectionType, {"target_credential", Type::kString, Need::kRequired}};
// The handler is given a finished credential under from_credential, while the public
// ImportConnections has to build one from an account type and a user name first.
constexpr Param kImportConnectionsParams[] = {{"from_credential", Type::kString, Need::kRequired},
                                              {Nyra_Movran::kSecretKey, Type::kString, Need::kRequired},
                                              kConnectionType};
constexpr Param kImportAccountParams[] = {{"from_credential", Type::kString, Need::kRequired},
                                          {Nyra_Movran::kSecretKey, Type::kString, Need::kRequired},
                                          {"import_type", Type::kString, Need::kOptional}};
// "online" takes any JSON type: it is read as a truth value.
constexpr Param kGetConnectionsParams[] = {
    kConnectionType,
    {NyraParameterNames::kGame, Type::kString, Need::kRequired},
    {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kSecondsSinceLastLogin, Type::kUnsigned, Need::kOptional}};
// Callers of the handlers may leave the type out and get kAllRequestTypes. The public calls take
// it as an argument, have no such fallback and refuse a number outside the table.
constexpr Param kRequestType{"request_type", Type::kInteger, Need::kOptional, kRequestTypes};
// Only this list can be narrowed by a status; the list of sent requests has no such parameter,
// neither here nor in its public call.
constexpr Param kGetRequestsParams[] = {kRequestType,
                                        {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                        {Nyra_Movran::kStatusKey, Type::kString, Need::kOptional},
                                        {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
constexpr Param kGetSentRequestsParams[] = {kRequestType,
                                            {NyraParameterNames::kLimit, Type::kUnsigned, Need::kOptional},
                                            {NyraParameterNames::kOffset, Type::kUnsigned, Need::kOptional}};
// Cancel, accept, reject and ignore share this table, so a change here alters all four. The public
// route has its own test for the same parameter in CallRequestAnswer, which turns down an empty
// id.
constexpr Param kRequestIdParams[] = {{NyraParameterNames::kRequestId, Type::kString, Need::kNamed}};
// "online" is a string here and is passed on as text, whereas HandleGetConnections reduces the
// same key to a flag. The two are not interchangeable.
constexpr Param kCountConnectionsParams[] = {
    kConnectionType,
    {NyraParameterNames::kGame, Type::kString, Need::kOptional},
    {NyraParameterNames::kSecondsSinceLastLogin, Type::kUnsigned, Need::kOptional},
    {NyraParameterNames::kOnline, Type::kString, Need::kOptional}};

// Two scope names in one string, separated by a space. The operation with approval uses it for its
// handler and its public call alike, so both routes ask for the same rights.
constexpr char kConnectionOverride[] = "social social_connection_override";
// Given to NumberOr by both request list handlers as the value for a request without
// "request_type". It has to remain a number that Movran takes as a request type.
constexpr std::int32_t kAllRequestTypes = 3;

// The two add operations share op code and parameter table and differ in scope alone. A scope that
// is not named in an initialiser keeps the default of Operation.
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
// ListRead ties an op code and its parameter check to the kind of entry the answer holds. Both
// imports give accounts, the connection list gives connections, and both request lists give
// requests.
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

}  // namespace

// ---- Connections and imports ----

std::int32_t Nyra_Movran::HandleAddConnection(NyraRequest& request) {
  // The approval is read before Serve because the choice of operation, and so the scope of the
  // token, depends on it. At this point the parameters have not yet been checked against the
  // table.
  const bool approval = !Text(request.State().params, "required_approval").empty();
  return Serve(request, approval ? kAddConnectionWithApproval : kAddConnection,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 // The unnamed string parameter is the place for an answer text. It stays unused
                 // here because Movran::AddConnection yields only a result code.
                 return m.AddConnection(token, Number(p, NyraParameterNames::kConnectionType),
                                        Text(p, "target_credential"), Text(p, "requester_credential"),
                                        Text(p, "required_approval"), Flag(p, "alert_lumet"), &request);
               });
}

// Gives Call the same work in two forms: args, which holds the plain values, and a lambda that
// makes the direct call once a token is there. The two have to describe the same operation, so a
// new parameter belongs in both, and in the handler and its table as well.
std::int32_t Nyra_Movran::AddConnection(std::int32_t accountType, std::int32_t connectionType,
                                        std::int32_t targetAccountType, const std::string& targetUsername,
                                        const std::string& requesterCredential, const std::string& requiredApproval,
                                        bool alert, bool async, const NyraCallback& callback, void* userData) {
  // The braces follow the nesting of the argument types: the target account innermost, then the
  // connection type, then what only this operation has. Values are matched by position, so two
  // swapped integers or strings would still compile.
  const AddConnectionArgs args{
      {{accountType, targetAccountType, targetUsername}, connectionType}, requesterCredential, requiredApproval, alert};
  std::string credential;
  // The list holds, in order, the operation, async, callback, user data, result list, extra fields
  // and the outcome of the parameter check. CredentialOf fills credential while this list is
  // evaluated, before Call is entered, so the lambda finds the finished text through its
  // reference. If it fails, && skips the table test and the check is false.
  return Call(
      {requiredApproval.empty() ? kAddConnection : kAddConnectionWithApproval, async, callback, userData, nullptr,
       nullptr, CredentialOf(args, credential) && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
      args, [&](Movran& m, const std::string& token, std::string&) {
        // The null last argument marks a direct call with no request behind it; the handlers pass
        // &request in the same place. requiredApproval is sent on besides having chosen the scope
        // above.
        return m.AddConnection(token, connectionType, credential, requesterCredential, requiredApproval, alert,
                               nullptr);
      });
}

std::int32_t Nyra_Movran::HandleDeleteConnection(NyraRequest& request) {
  // The connection type comes before the credential in the Movran call although the table lists
  // them the other way round. Parameters are found by key, so the order in the table does not
  // carry over to the call.
  return Serve(request, kDeleteConnection,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
                 return m.DeleteConnection(token, Number(p, NyraParameterNames::kConnectionType),
                                           Text(p, "target_credential"), &request);
               });
}

// The target is given as account type and user name and turned into one credential here, while
// accountType is the caller's own account. Confusing the two integers would name the wrong account
// without a compile error.
std::int32_t Nyra_Movran::DeleteConnection(std::int32_t accountType, std::int32_t connectionType,
                                           std::int32_t targetAccountType, const std::string& targetUsername,
                                           bool async, const NyraCallback& callback, void* userData) {
  const ConnectionArgs args{{accountType, targetAccountType, targetUsername}, connectionType};
  std::string credential;
  // Both null pointers stand for things a deletion lacks: a list for results and extra fields.
  return Call({kDeleteConnection, async, callback, userData, nullptr, nullptr,
               CredentialOf(args, credential) && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
              args, [&](Movran& m, const std::string& token, std::string&) {
                return m.DeleteConnection(token, connectionType, credential, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetConnection(NyraRequest& request) {
  return Serve(request, kGetConnection, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    // No answer text is taken from this call, so whether the connection exists can show only in
    // the result code.
    return m.GetConnection(token, Number(p, NyraParameterNames::kConnectionType), Text(p, "target_credential"),
                           &request);
  });
}

// Works as DeleteConnection does, with the same arguments and the same check of credential and
// type. There is no result list, and the caller learns the outcome from the returned code.
std::int32_t Nyra_Movran::GetConnection(std::int32_t accountType, std::int32_t connectionType,
                                        std::int32_t targetAccountType, const std::string& targetUsername, bool async,
                                        const NyraCallback& callback, void* userData) {
  const ConnectionArgs args{{accountType, targetAccountType, targetUsername}, connectionType};
  std::string credential;
  return Call({kGetConnection, async, callback, userData, nullptr, nullptr,
               CredentialOf(args, credential) && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
              args, [&](Movran& m, const std::string& token, std::string&) {
                return m.GetConnection(token, connectionType, credential, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleImportConnections(NyraRequest& request) {
  return Serve(request, kImportConnections,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // Here the last lambda parameter is named, because Movran writes the answer into
                 // it. The kind in kImportConnections says what entries that text is read as.
                 return m.ImportConnections(a, token, Number(p, NyraParameterNames::kConnectionType),
                                            Text(p, "from_credential"), Text(p, kSecretKey), &request);
               });
}

std::int32_t Nyra_Movran::ImportConnections(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                            std::int32_t connectionType, std::int32_t targetAccountType,
                                            const std::string& targetUsername, const std::string& secret, bool async,
                                            const NyraCallback& callback, void* userData) {
  // The secret sits outside the inner braces, since they hold only the target and the connection
  // type that the other connection operations use too.
  const ImportConnectionsArgs args{{{accountType, targetAccountType, targetUsername}, connectionType}, secret};
  std::string credential;
  // resultList takes the place that is null in the add and delete calls: this operation has
  // accounts to return.
  return Call({kImportConnections, async, callback, userData, resultList, nullptr,
               CredentialOf(args, credential) && Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
              args, [&](Movran& m, const std::string& token, std::string& a) {
                return m.ImportConnections(a, token, connectionType, credential, secret, nullptr);
              });
}

// Unlike the import of connections there is no connection type. "import_type" is an optional text
// and is passed on without being compared with a table.
std::int32_t Nyra_Movran::HandleImportAccount(NyraRequest& request) {
  return Serve(request, kImportAccount, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    return m.ImportAccount(a, token, Text(p, "from_credential"), Text(p, kSecretKey), Text(p, "import_type"), &request);
  });
}

std::int32_t Nyra_Movran::ImportAccount(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                        std::int32_t targetAccountType, const std::string& targetUsername,
                                        const std::string& secret, const std::string& importType, bool async,
                                        const NyraCallback& callback, void* userData) {
  const ImportAccountArgs args{{accountType, targetAccountType, targetUsername}, secret, importType};
  std::string credential;
  // The credential is the whole check, as no numbered type is involved. secret and importType go
  // to Movran as they were given, empty strings included.
  return Call({kImportAccount, async, callback, userData, resultList, nullptr, CredentialOf(args, credential)}, args,
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.ImportAccount(a, token, credential, secret, importType, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetConnections(NyraRequest& request) {
  return Serve(request, kGetConnections,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // Limit and offset are neighbours of the same type, so the compiler would not
                 // notice a swap. The "online" value is read directly from the JSON and made a
                 // flag, which is why it has no entry in the parameter table.
                 return m.GetConnections(a, token, Number(p, NyraParameterNames::kConnectionType),
                                         Unsigned(p, NyraParameterNames::kLimit),
                                         Unsigned(p, NyraParameterNames::kOffset), Text(p, NyraParameterNames::kGame),
                                         NyraUtils::ParameterAsFlag(p[NyraParameterNames::kOnline]),
                                         Unsigned(p, NyraParameterNames::kSecondsSinceLastLogin), &request);
               });
}

// No credential is built, because the list concerns the caller's own account. accountType goes
// into the argument block and not into the lambda, which gets a token instead.
std::int32_t Nyra_Movran::GetConnections(std::int32_t accountType, std::int32_t connectionType,
                                         std::vector<NyraResponse>* resultList, std::int32_t limit, std::int32_t offset,
                                         const std::string& gameName, bool online, std::int32_t secondsSinceLastLogin,
                                         bool async, const NyraCallback& callback, void* userData) {
  return Call({kGetConnections, async, callback, userData, resultList, nullptr,
               Movran::InTable(Movran::ConnectionTypeNames, connectionType)},
              ConnectionsArgs{accountType, connectionType, limit, offset, gameName, online, secondsSinceLastLogin},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetConnections(a, token, connectionType, static_cast<std::uint32_t>(limit),
                                        static_cast<std::uint32_t>(offset), gameName, online,
                                        static_cast<std::uint32_t>(secondsSinceLastLogin), nullptr);
              });
}

// ---- Connection counts (op 4048) ----

std::int32_t Nyra_Movran::ReadConnectionCount(std::string_view answer, std::int64_t& count) {
  // Set first, so that each failing return below leaves -1 behind. A caller can tell that apart
  // from a true count of 0.
  count = -1;
  Json::Value document;
  // The order matters: an empty text is never parsed, and the type is asked only of a document
  // that parsed. The object test has to precede the lookup below, because JsonCpp finds members by
  // name only in an object or a null value.
  if (answer.empty() || vtwebtools::JsonReader::Parse(document, answer) != 0 || !document.isObject())
    return NyraResult::kNoResult;
  // A missing member is seen as a null value, so an object without a count takes the null case
  // below and gives 0, the same as an explicit null.
  const Json::Value& value = document[NyraParameterNames::kCount];
  // The largest count accepted is 4294967295, the top of an unsigned 32-bit number. It does not
  // fit a signed 32-bit one, hence the 64-bit count.
  constexpr std::uint64_t kMost = 0xFFFFFFFFu;
  switch (value.type()) {
    case Json::nullValue:
      count = 0;
      return 0;
    case Json::booleanValue:
      count = value.asBool() ? 1 : 0;
      return 0;
    case Json::intValue:
      // The sign is tested before the cast; a negative number cast to unsigned would turn into a
      // huge one. So -1 is refused by the first test and 4294967296 by the second.
      if (value.asInt64() < 0 || static_cast<std::uint64_t>(value.asInt64()) > kMost) return NyraResult::kNoResult;
      count = value.asInt64();
      return 0;
    case Json::uintValue:
      if (value.asUInt64() > kMost) return NyraResult::kNoResult;
      count = static_cast<std::int64_t>(value.asUInt64());
      return 0;
    case Json::realValue: {
      const double real = value.asDouble();
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too. -0.5 and 4294967295.5 also fall outside.
      if (!(real >= 0.0 && real <= static_cast<double>(kMost))) return NyraResult::kNoResult;
      // The range test makes this cast well defined; the fraction is dropped, so 2.9 counts as 2.
      count = static_cast<std::int64_t>(real);
      return 0;
    }
    default:
      // Strings, arrays and nested objects end here with count still -1. A number in quotes, such
      // as "12", is not converted.
      return NyraResult::kNoResult;
  }
}

std::int32_t Nyra_Movran::HandleCountConnections(NyraRequest& request) {
  // The parameters are checked before the client's state, and an asynchronous request is queued
  // whatever that state: its run then fails in the authorisation (-21).
  return Handle(request, {Op::kCountConnections, kAnyState, &WellFormed<kCountConnectionsParams>},
                [&](NyraContext&) -> std::int32_t {
                  // AuthorizeRequest fills both variables. fromStore is needed after the call, to
                  // decide whether a refused token is worth forgetting.
                  std::string token;
                  bool fromStore = false;
                  if (const std::int32_t authorised =
                          AuthorizeRequest(request, NyraParameterNames::kSocial, token, fromStore, true);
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
                  // Only a token that came from the store is dropped, never one the request
                  // brought itself. This has to see the service's own result, so it comes before
                  // the reading of the answer, which may replace a 0 with kNoResult.
                  if (fromStore && !token.empty())
                    ForgetRefusedToken(Number(p, NyraParameterNames::kAccountType), result);
                  std::int64_t count = -1;
                  if (result == 0) result = ReadConnectionCount(answer, count);
                  // The number is assigned on failure as well, and is then -1. With a service
                  // result other than 0 the answer is not read at all.
                  NyraUtils::AssignNumber(request, count);
                  return Refuse(request, result);
                });
}

// ---- Requests ----

std::int32_t Nyra_Movran::HandleGetRequests(NyraRequest& request) {
  return Serve(request, kGetRequests, [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
    // NumberOr supplies 3 when "request_type" is absent, so a bare request asks for all types.
    return m.GetRequests(a, token, NumberOr(p, "request_type", kAllRequestTypes),
                         Unsigned(p, NyraParameterNames::kLimit), Unsigned(p, NyraParameterNames::kOffset),
                         Text(p, kStatusKey), &request);
  });
}

std::int32_t Nyra_Movran::GetRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                      std::int32_t requestType, std::int32_t limit, std::int32_t offset,
                                      const std::string& status, bool async, const NyraCallback& callback,
                                      void* userData) {
  // The type is checked before anything else can happen to the call; an empty status is let
  // through, in line with its being optional for the handler.
  return Call({kGetRequests, async, callback, userData, resultList, nullptr,
               Movran::InTable(Movran::RequestTypeNames, requestType)},
              RequestsArgs{{accountType, requestType, limit, offset}, status},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetRequests(a, token, requestType, static_cast<std::uint32_t>(limit),
                                     static_cast<std::uint32_t>(offset), status, nullptr);
              });
}

std::int32_t Nyra_Movran::HandleGetSentRequests(NyraRequest& request) {
  return Serve(request, kGetSentRequests,
               [&](Movran& m, const std::string& token, const Json::Value& p, std::string& a) {
                 // The same fallback as in HandleGetRequests. Changing it in one of the two would
                 // make a request without a type mean different things for received and sent
                 // requests.
                 return m.GetSentRequests(a, token, NumberOr(p, "request_type", kAllRequestTypes),
                                          Unsigned(p, NyraParameterNames::kLimit),
                                          Unsigned(p, NyraParameterNames::kOffset), &request);
               });
}

std::int32_t Nyra_Movran::GetSentRequests(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                          std::int32_t requestType, std::int32_t limit, std::int32_t offset, bool async,
                                          const NyraCallback& callback, void* userData) {
  return Call({kGetSentRequests, async, callback, userData, resultList, nullptr,
               Movran::InTable(Movran::RequestTypeNames, requestType)},
              SentRequestsArgs{accountType, requestType, limit, offset},
              [&](Movran& m, const std::string& token, std::string& a) {
                return m.GetSentRequests(a, token, requestType, static_cast<std::uint32_t>(limit),
                                         static_cast<std::uint32_t>(offset), nullptr);
              });
}

// Common body of the four handlers below. They differ only in the operation, which sets op code
// and scope, and in send, a pointer to the Movran method to run. Both come from the same wrapper
// and must name the same action, as nothing here compares them.
std::int32_t Nyra_Movran::HandleRequestAnswer(NyraRequest& request, const Operation& operation, RequestAnswer send) {
  return Serve(request, operation, [&](Movran& m, const std::string& token, const Json::Value& p, std::string&) {
    // The parentheses around m.*send are required, because a call binds more tightly than the
    // member pointer operator.
    return (m.*send)(token, Text(p, NyraParameterNames::kRequestId), &request);
  });
}

// Public counterpart of HandleRequestAnswer, with the same pairing of operation and method. An
// empty request id makes the check false, whichever of the four actions is wanted.
std::int32_t Nyra_Movran::CallRequestAnswer(const Operation& operation, std::int32_t accountType,
                                            const std::string& requestId, bool async, const NyraCallback& callback,
                                            void* userData, RequestAnswer send) {
  return Call({operation, async, callback, userData, nullptr, nullptr, !requestId.empty()},
              RequestIdArgs{accountType, requestId},
              [&](Movran& m, const std::string& token, std::string&) { return (m.*send)(token, requestId, nullptr); });
}

std::int32_t Nyra_Movran::HandleCancelRequest(NyraRequest& request) {
  // The operation differs from those of the next three handlers by its empty handler scope as well
  // as its op code, so it cannot be replaced by one of them.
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
  // Uses the same Operation object as the handler. That object carries both scopes, and Cancel is
  // the one answer where they differ.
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
