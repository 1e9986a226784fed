// The authentication front-end's account operations: the user record, device registration,
// accounts, credentials, permissions, token encipherment, aliases, approvals, password change and
// transfer codes; and the operations built on the user record: the credentials list of the
// logged-in accounts, the merge check of two accounts and the credential switch.
//
// The logins are copied out under the client's lock and no lock is held while a request is sent.
// Nothing here logs: the values are passwords, tokens and account names.
#include <map>
#include <memory>
#include <utility>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Keld.h"
#include "online-client/services/Nyra_Keld.h"
#include "vtwebtools/Json.h"

namespace {

// The scope used by most operations here that need a token; the approval and the password change
// ask for scopes of their own.
constexpr char kAuthScope[] = "auth";
// The account-change event and its argument.
constexpr std::int32_t kAccountChangedEvent = 0;
constexpr std::uintptr_t kAccountChangedArgument = 1;
// No token record to forget after the send (the token came with the request).
constexpr std::int32_t kNoStoreType = -1;

// ---- Parameter checks: a required parameter in its exact JSON kind, an optional one when present ----

bool Absent(const Json::Value& params, const char* name) { return !params.isMember(name) || params[name].isNull(); }
// A missing member reads as null through the const lookup, and null is no string, so this check
// also refuses an absent parameter. The params must already be known to be an object.
bool Text(const Json::Value& params, const char* name) { return params[name].isString(); }
bool Integer(const Json::Value& params, const char* name) { return NyraServiceFrontEnd::IsSignedInteger(params[name]); }
bool OptionalText(const Json::Value& params, const char* name) { return Absent(params, name) || Text(params, name); }
bool OptionalUnsigned(const Json::Value& params, const char* name) {
  // Both tests count: type() refuses a number stored as signed, even a positive one, and isUInt()
  // refuses an unsigned one too large for 32 bits, so the later asUInt() cannot fail on a value
  // that passed.
  return Absent(params, name) || (params[name].type() == Json::uintValue && params[name].isUInt());
}
// Unlike a text or a number, a flag has no conversion here: 0, 1 or "true" is refused, and a null
// counts as absent.
bool OptionalFlag(const Json::Value& params, const char* name) { return Absent(params, name) || params[name].isBool(); }

// 2509: every parameter is optional; "accountType" is the authorisation's to check.
bool RegisterDeviceWellFormed(const Json::Value& p) {
  // A request without parameters passes, so the readers after this check must cope with a null
  // value; TextOf and IntegerOf do so through their isObject() test.
  if (p.isNull()) return true;
  if (!p.isObject()) return false;
  bool ok = true;
  // The order of "OptionalText(...) && ok" keeps an earlier failure: once ok is false, a later
  // good name cannot make it true again.
  for (const char* name : {"model", "carrier", NyraParameterNames::kCountry, "language", "firmware", "download_code"})
    ok = OptionalText(p, name) && ok;
  // Width and height are checked one by one here; that they count only as a pair is settled later,
  // in the handler.
  return OptionalUnsigned(p, "width") && OptionalUnsigned(p, "height") && ok;
}
bool CreateAccountWellFormed(const Json::Value& p) {
  // isObject() has to come first in these checks: a member lookup by name on an array or a plain
  // value is an error in JsonCpp, not a null.
  return p.isObject() && Text(p, NyraParameterNames::kUsername) && Text(p, NyraParameterNames::kPassword) &&
         Text(p, "contact_address") && Text(p, "language") && Integer(p, NyraParameterNames::kCredentialType);
}
bool ResetPasswordWellFormed(const Json::Value& p) {
  // Both parameters are required, since the reset has no token that could tell the server which
  // account is meant.
  return p.isObject() && Text(p, NyraParameterNames::kUsername) && Integer(p, NyraParameterNames::kAccountType);
}
// 2513 and 2514.
bool AddCredentialWellFormed(const Json::Value& p) {
  // The two type numbers have separate roles: the credential type describes the credential to add,
  // the other names the logged-in account it joins.
  return p.isObject() && Text(p, NyraParameterNames::kUsername) && Text(p, NyraParameterNames::kPassword) &&
         Integer(p, NyraParameterNames::kCredentialType) && Integer(p, NyraParameterNames::kCredentialsToLinkTo) &&
         Text(p, NyraParameterNames::kIfExists) && OptionalFlag(p, NyraParameterNames::kResolveConflicts);
}
bool UnlinkCredentialWellFormed(const Json::Value& p) {
  // The account's type arrives here as "account_type". The authorisation reads another name, so
  // the handler copies the value over before it asks for a token.
  return p.isObject() && Integer(p, "account_type") && Text(p, "credential_username") &&
         Integer(p, NyraParameterNames::kCredentialType);
}
bool GetPermissionsWellFormed(const Json::Value& p) {
  // No account type is required here, because the handler fills that parameter itself from the
  // account to link to.
  return p.isObject() && Text(p, NyraParameterNames::kUsername) && Text(p, "scope") &&
         Integer(p, NyraParameterNames::kCredentialType) && Integer(p, NyraParameterNames::kCredentialsToLinkTo);
}
bool EncryptTokenWellFormed(const Json::Value& p) {
  // The token comes in the parameters, so this operation needs neither an account type nor an
  // authorisation.
  return p.isObject() && Text(p, NyraParameterNames::kAccessToken) && OptionalText(p, "nonce");
}
// 2520 and 2521.
bool AccountTypeWellFormed(const Json::Value& p) {
  // The account type is the one input of both operations: it picks whose token is sent, and
  // through it whose alias is asked for.
  return p.isObject() && Integer(p, NyraParameterNames::kAccountType);
}
bool FindAliasWellFormed(const Json::Value& p) {
  // The account type picks the token that is sent; the alias is what the search looks for.
  return p.isObject() && Integer(p, NyraParameterNames::kAccountType) && Text(p, "alias");
}
bool SetApprovalWellFormed(const Json::Value& p) {
  // The type text is the approval's own argument and has nothing to do with the integer account
  // type beside it.
  return p.isObject() && Integer(p, NyraParameterNames::kAccountType) && Text(p, NyraParameterNames::kType);
}
bool ChangePasswordWellFormed(const Json::Value& p) {
  // The old password is needed as well as the new one, since the handler gets its token by
  // authorising with it. A missing gamespace goes on as the empty text.
  return p.isObject() && Integer(p, NyraParameterNames::kAccountType) && Text(p, NyraParameterNames::kUsername) &&
         Text(p, "old_password") && Text(p, "new_password") && OptionalText(p, NyraParameterNames::kGamespace);
}

// A parameter the checks passed, or the empty text / 0 when it is absent.
std::string TextOf(const Json::Value& params, const char* name) {
  // Returns a copy, so the value outlives later changes to the parameters. The isObject() test
  // covers a request whose parameters are null.
  return params.isObject() && params[name].isString() ? params[name].asString() : std::string();
}
std::int32_t IntegerOf(const Json::Value& params, const char* name) {
  // The isObject() test matters for requests that may come without parameters; those read as 0,
  // which is also a valid account type, so the result alone does not tell the two cases apart.
  return params.isObject() ? NyraUtils::ParameterAsInteger(params[name]) : 0;
}

// Writes the code into the request's state and gives the same code back, so that a handler can end
// with "return Store(...)" and the two cannot differ. Every way out of a handler's lambda has to
// pass through it.
std::int32_t Store(NyraRequest& request, std::int32_t result) {
  request.State().error = result;
  return result;
}

// An element of "credentials" as the credentials list reads it: false for an element of neither form.
bool CredentialOfElement(const Json::Value& element, std::string& text) {
  // A text element is taken whole, without a check that it contains a ':'.
  if (element.isString()) {
    text = element.asString();
    return true;
  }
  if (!element.isObject()) return false;
  const Json::Value& type = element[NyraParameterNames::kType];
  const Json::Value& username = element[NyraParameterNames::kUsername];
  // For example {"type":"t","username":"u"} gives "t:u". When either member is missing or no text,
  // the result is the empty text and still counts as read, so one incomplete object does not spoil
  // the whole list.
  text = type.isString() && username.isString() ? type.asString() + ":" + username.asString() : std::string();
  return true;
}

// An element as the merge check compares it: its credential text and its credential type (the text
// before the first ':'; an object's "type"). An element of neither form has the empty type and its
// JSON text.
void MergeFormOf(const Json::Value& element, std::string& text, std::string& type) {
  // Shares the reading of the text with the credentials list, so both operations see the same text
  // for the same element; just the type is worked out separately here.
  if (CredentialOfElement(element, text)) {
    // The type is taken from the object itself and not cut out of the joined text. A type that
    // contains a ':' stays whole, and an object without a username keeps its type although its
    // text is empty.
    if (element.isObject()) {
      type =
          element[NyraParameterNames::kType].isString() ? element[NyraParameterNames::kType].asString() : std::string();
    } else {
      // "t:u:v" gives the type "t". Without a ':' find() returns npos, and substr(0, npos) makes
      // the whole text the type.
      type = text.substr(0, text.find(':'));
    }
    return;
  }
  // The element's JSON text lets a conflict record still show what the server sent; the line ends
  // at its end are cut off so that they do not reach the record.
  text = vtwebtools::JsonWriter::CompactText(element);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // All elements of neither form share the empty type, so one on each side counts as a match in
  // the merge check.
  type.clear();
}

// The user record of a read: the first record when it is an object with a "credentials" array.
const Json::Value* CredentialsOf(const std::vector<NyraResponse>& records) {
  // The pointer returned aims into the given vector's first record. It stays valid as long as that
  // vector lives and is not changed, and null tells the caller that there is no list to walk.
  if (records.empty()) return nullptr;
  const Json::Value& record = records.front().value;
  if (!record.isObject() || !record["credentials"].isArray()) return nullptr;
  return &record["credentials"];
}

}  // namespace

// ---- Readers ----

std::int32_t Nyra_Keld::ReadCredentials(const Json::Value& userRecord, std::vector<std::string>& texts) {
  // Tested before the loop, so a record without the array is a bad answer, whereas an empty array
  // is a good one that adds no texts.
  if (!userRecord.isObject() || !userRecord["credentials"].isArray()) return NyraResult::kBadAnswer;
  // The texts gather in a local list first, so a bad element in the middle leaves the caller's
  // list as it was.
  std::vector<std::string> read;
  for (const Json::Value& element : userRecord["credentials"]) {
    std::string text;
    if (!CredentialOfElement(element, text)) return NyraResult::kBadAnswer;
    read.push_back(std::move(text));
  }
  // Appends and does not replace: what the caller's list already held stays in front.
  texts.insert(texts.end(), read.begin(), read.end());
  return 0;
}

std::int32_t Nyra_Keld::ReadAlias(const std::string& answer, std::string& alias) {
  Json::Value root;
  // Two cases end here: text that does not parse, and text that parses to something else, such as
  // "[]". Emptying the alias keeps an old value from passing for the answer's.
  if (vtwebtools::JsonReader::Parse(root, answer) != 0 || !root.isObject()) {
    alias.clear();
    return NyraResult::kNoRecord;
  }
  const std::string text = root.isMember("alias") ? NyraUtils::ParameterAsText(root["alias"]) : std::string();
  // CopyString does the advance by kAliasSteps, so what the caller gets differs from the answer's
  // own text. CreateAlias hands back the raw answer instead, without this step.
  alias = NyraUtils::CopyString(text, kAliasSteps);
  return 0;
}

// ---- Shared steps ----

std::int32_t Nyra_Keld::RequestToken(NyraRequest& request, const std::string& scope, std::string& token,
                                     std::int32_t& storeType) {
  // AuthorizeRequest sets fromStore when the token came from the client's store and not with the
  // request; this decides whether a refusal after the send has a record to drop.
  bool fromStore = false;
  const std::int32_t result = AuthorizeRequest(request, scope, token, fromStore);
  // The type is read after the authorisation, from the parameter it worked on. Handlers that act
  // on another parameter's account must therefore have written it to the account type before they
  // call this.
  storeType = fromStore ? IntegerOf(request.State().params, NyraParameterNames::kAccountType) : kNoStoreType;
  return result;
}

std::int32_t Nyra_Keld::CallToken(std::int32_t accountType, std::string& token) {
  // The authorisation runs synchronously, with async false and an empty callback, because the
  // token is read right after it. GetAccessToken authorises nothing itself, so this order is
  // needed.
  if (const std::int32_t authorised = Authorize(kAuthScope, accountType, false, NyraCallback(), nullptr);
      authorised != 0)
    return authorised;
  // The client is held weakly and may have gone while the authorisation was under way.
  if (client.expired()) return NyraResult::kClientGone;
  return GetAccessToken(accountType, token);
}

std::int32_t Nyra_Keld::AfterSend(std::int32_t storeType, std::int32_t result) {
  // The marker is -1 and not 0 because 0 is an account type of its own. The send's result passes
  // through unchanged; dropping the record means that the next authorisation of the type has to
  // get a new token.
  if (storeType != kNoStoreType) ForgetRefusedToken(storeType, result);
  return result;
}

// Private to the class and defined in this file: a call from another source file would find no
// definition to instantiate and would fail to link.
template <typename Send>
std::int32_t Nyra_Keld::SendWithRequestToken(NyraRequest& request, const std::string& scope, Send&& send) {
  std::string token;
  std::int32_t storeType = kNoStoreType;
  if (const std::int32_t found = RequestToken(request, scope, token, storeType); found != 0) return found;
  // Fetched after the token and held as a shared pointer for the whole statement below, so the
  // client object cannot be destroyed in the middle of the send.
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  // The send is AfterSend's argument, so it has finished before AfterSend runs. The caller's
  // lambda must return the send's own code, or a refused token would stay in the store.
  return AfterSend(storeType, std::forward<Send>(send)(*keld, token));
}

// The form for public calls. CallToken reads the token from the store, so the account type itself
// is passed to AfterSend and the marker for "no record" is not needed.
template <typename Send>
std::int32_t Nyra_Keld::SendWithCallToken(std::int32_t accountType, Send&& send) {
  std::string token;
  if (const std::int32_t found = CallToken(accountType, token); found != 0) return found;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  return AfterSend(accountType, std::forward<Send>(send)(*keld, token));
}

void Nyra_Keld::NotifyAccountChanged() {
  // The notifier may not exist; the event is then dropped and the operation's result is
  // unaffected.
  if (NyraEventNotifier* notifier = NyraEventNotifier::GetInstance())
    notifier->Raise(kAccountChangedEvent, kAccountChangedArgument);
}

// ---- 2507: the user record ----

std::int32_t Nyra_Keld::GetUserInfo(std::int32_t accountType, const std::string& username, const std::string& password,
                                    std::vector<NyraResponse>* resultList, bool async, const NyraCallback& callback,
                                    void* userData) {
  // The public calls share this order: the initialisation test, then the queue for an asynchronous
  // call, then the lazy start. A queued call thus returns without starting the service on the
  // caller's thread.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    // The task receives resultList as a plain pointer and not a copy, so the caller's list has to
    // outlive the task.
    return QueueTask(NyraOpCodes::kGetUserInfo, NyraTaskArgs::ToTask(LoginArgs{accountType, username, password}),
                     nullptr, nullptr, callback, userData, resultList);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  // The stored login answers from the token store; any other user name authorises with the password
  // given.
  std::string token;
  // The stored user name is fetched for comparison; a type without a login fails the lookup and
  // takes the same branch as a different name.
  std::string stored;
  std::int32_t storeType = kNoStoreType;
  std::int32_t result = 0;
  // A match sets storeType, so a 401 to this token drops the type's record. In the other branch
  // storeType stays at kNoStoreType: a refusal of some other user's token must not cost the
  // logged-in account its own record.
  if (held->GetCredentialInfo(accountType, NyraContext::kCredentialUsername, stored) == 0 && stored == username) {
    result = CallToken(accountType, token);
    storeType = accountType;
  } else {
    result = AuthorizeWithPassword(&token, kAuthScope, accountType, username, password, false, NyraCallback(), nullptr);
  }
  if (result != 0) return result;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  result = AfterSend(storeType, keld->GetUserInfo(data, size, token, nullptr));
  // Takes over the buffer straight after the send and before the first return, so it is freed on a
  // failure too. The delete[] form matches an array made with new[].
  const std::unique_ptr<std::uint8_t[]> body(data);
  if (result != 0) return result;
  // Stands in for a null resultList: the answer is still parsed, and the caller still learns from
  // the code whether it was well formed.
  std::vector<NyraResponse> unused;
  return BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body.get()), static_cast<std::size_t>(size),
                                           resultList ? *resultList : unused, kUserRecordKind);
}

// ---- 2509: device registration ----

std::int32_t Nyra_Keld::RegisterDevice(std::int32_t accountType, const std::string& model, const std::string& carrier,
                                       const std::string& country, const std::string& language,
                                       const std::string& firmware, const std::uint32_t* width,
                                       const std::uint32_t* height, bool async, const NyraCallback& callback,
                                       void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    // The task stores plain numbers, so a null width or height becomes 0 on this path, while the
    // direct call below hands the pointers on as they are.
    return QueueTask(NyraOpCodes::kRegisterDevice,
                     NyraTaskArgs::ToTask(RegisterDeviceArgs{accountType, model, carrier, country, language, firmware,
                                                             width ? *width : 0, height ? *height : 0}),
                     nullptr, nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  return SendWithCallToken(accountType, [&](Keld& keld, const std::string& token) {
    // The empty text is the download code, which the public call has no argument for; the request
    // handler can supply one.
    return keld.RegisterDevice(token, model, carrier, country, language, firmware, width, height, std::string(),
                               nullptr);
  });
}

std::int32_t Nyra_Keld::HandleRegisterDevice(NyraRequest& request) {
  // The braces give Handle the operation code, the required state and the parameter check; the
  // lambda is the work itself. The other handlers follow this pattern.
  return Handle(request, {NyraOpCodes::kRegisterDevice, kInitialized, &RegisterDeviceWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    // The values are copied out here because the authorisation inside SendWithRequestToken works
    // on the same parameters and may change them before the send.
    const Json::Value& params = request.State().params;
    const std::string model = TextOf(params, "model");
    const std::string carrier = TextOf(params, "carrier");
    const std::string country = TextOf(params, NyraParameterNames::kCountry);
    const std::string language = TextOf(params, "language");
    const std::string firmware = TextOf(params, "firmware");
    const std::string downloadCode = TextOf(params, "download_code");
    // The size only when both sides are given.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A lone side is dropped: a width of 640 without a height is sent as 0 by 0. The isObject()
    // test is needed because the check lets null parameters through.
    if (params.isObject() && !Absent(params, "width") && !Absent(params, "height")) {
      width = params["width"].asUInt();
      height = params["height"].asUInt();
    }
    return Store(request, SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
                   return keld.RegisterDevice(token, model, carrier, country, language, firmware, &width, &height,
                                              downloadCode, &request);
                 }));
  });
}

// ---- 2511 and 2512: account creation and password reset (no token) ----

std::int32_t Nyra_Keld::CreateAccount(const std::string& username, std::int32_t credentialType,
                                      const std::string& password, const std::string& contactAddress,
                                      const std::string& language, bool async, const NyraCallback& callback,
                                      void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    // The inner braces fill the base struct AuthenticateArgs, whose order is user name, password,
    // credential type. This is not the order of the function's own parameters.
    return QueueTask(
        NyraOpCodes::kCreateAccount,
        NyraTaskArgs::ToTask(CreateAccountArgs{{username, password, credentialType}, contactAddress, language}),
        nullptr, nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  // There is no account yet whose token could be sent, so the client is called directly, without
  // the token helpers or AfterSend. The null stands for "no request behind this call".
  return keld->CreateAccount(username, credentialType, password, contactAddress, language, nullptr);
}

std::int32_t Nyra_Keld::HandleCreateAccount(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kCreateAccount, kInitialized, &CreateAccountWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    // No test for an expired client is needed in the lambda as in the public call: Handle passes
    // it the client it works on.
    const std::shared_ptr<Keld> keld = KeldClient();
    if (!keld) return Store(request, NyraResult::kNoClient);
    const Json::Value& params = request.State().params;
    return Store(request, keld->CreateAccount(TextOf(params, NyraParameterNames::kUsername),
                                              IntegerOf(params, NyraParameterNames::kCredentialType),
                                              TextOf(params, NyraParameterNames::kPassword),
                                              TextOf(params, "contact_address"), TextOf(params, "language"), &request));
  });
}

std::int32_t Nyra_Keld::ResetPassword(const std::string& username, std::int32_t accountType, bool async,
                                      const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kResetPassword, NyraTaskArgs::ToTask(ResetPasswordArgs{username, accountType}),
                     nullptr, nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  // The account type just goes along with the user name; no login of that type is looked up, since
  // a user who needs a reset may have none.
  return keld->ResetPassword(username, accountType, nullptr);
}

std::int32_t Nyra_Keld::HandleResetPassword(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kResetPassword, kInitialized, &ResetPasswordWellFormed}, [&](NyraContext&) {
    // The start comes before KeldClient() here and elsewhere, because the client object is made by
    // it and KeldClient() gives null until then.
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    const std::shared_ptr<Keld> keld = KeldClient();
    if (!keld) return Store(request, NyraResult::kNoClient);
    const Json::Value& params = request.State().params;
    return Store(request, keld->ResetPassword(TextOf(params, NyraParameterNames::kUsername),
                                              IntegerOf(params, NyraParameterNames::kAccountType), &request));
  });
}

// ---- 2513 and 2514: adding a credential, and switching to it ----

std::int32_t Nyra_Keld::AddCredential(const std::string& username, const std::string& password,
                                      std::int32_t credentialType, std::int32_t credentialsToLinkTo,
                                      const std::string& ifExists, bool async, const NyraCallback& callback,
                                      void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    // IsAccountLoggedIn answers 0 for a logged-in account and an error code otherwise, so it must
    // not be read as a boolean. Checking before the queue tells an asynchronous caller at once,
    // and the block ends before any send, which releases the client.
    if (const std::int32_t loggedIn = held->IsAccountLoggedIn(credentialsToLinkTo); loggedIn != 0) return loggedIn;
  }
  if (async) {
    return QueueTask(
        NyraOpCodes::kAddCredential,
        NyraTaskArgs::ToTask(AddCredentialArgs{username, password, credentialType, credentialsToLinkTo, ifExists}),
        nullptr, nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  // The token belongs to the account being extended, credentialsToLinkTo; the new credential's own
  // type is just an argument of the send.
  const std::int32_t result = SendWithCallToken(credentialsToLinkTo, [&](Keld& keld, const std::string& token) {
    return keld.AddCredential(username, password, credentialType, token, ifExists, nullptr);
  });
  // Listeners hear of the change after the server has accepted it; a refused or unsent credential
  // raises nothing.
  if (result == 0) NotifyAccountChanged();
  return result;
}

std::int32_t Nyra_Keld::AddCredentialFor(NyraRequest& request, bool switchCredential) {
  if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
  NyraRequestState& state = request.State();
  // All values are copied before the account type is overwritten below and before the
  // authorisation works on the parameters.
  const std::string username = TextOf(state.params, NyraParameterNames::kUsername);
  const std::string password = TextOf(state.params, NyraParameterNames::kPassword);
  const std::string ifExists = TextOf(state.params, NyraParameterNames::kIfExists);
  const std::int32_t credentialType = IntegerOf(state.params, NyraParameterNames::kCredentialType);
  // The account the credential joins is the one authorised.
  state.params[NyraParameterNames::kAccountType] = IntegerOf(state.params, NyraParameterNames::kCredentialsToLinkTo);
  // The switch and the event sit inside the lambda because the client object is at hand there and
  // the send's own code is known. An authorisation that fails returns before the lambda runs, so
  // neither happens then.
  return Store(request, SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
                 const std::int32_t result =
                     keld.AddCredential(username, password, credentialType, token, ifExists, &request);
                 if (result == 0) {
                   // The record made with exactly this credential is stale now: the type's next
                   // authorisation asks the server. The logins stay as they are.
                   if (switchCredential) keld.RemoveTokenIfCredential(credentialType, username, password);
                   // Comes after the record has been removed, so a listener that asks for a token
                   // in response does not find the stale one.
                   NotifyAccountChanged();
                 }
                 return result;
               }));
}

std::int32_t Nyra_Keld::HandleAddCredential(NyraRequest& request) {
  // The false means that the credential type's token record is left alone; the 2514 handler passes
  // true. Otherwise the two share all their steps.
  return Handle(request, {NyraOpCodes::kAddCredential, kInitialized, &AddCredentialWellFormed},
                [&](NyraContext&) { return AddCredentialFor(request, false); });
}

std::int32_t Nyra_Keld::HandleAddCredentialAndSwitch(NyraRequest& request) {
  // The login of the account to link to is checked before the request is queued.
  if (!NyraContext::IsInitialized()) return Refuse(request, NyraResult::kNotInitialized);
  NyraRequestState& state = request.State();
  // The check runs here and not in Handle because the login test below already reads
  // credentialsToLinkTo and needs it to be a proper integer.
  if (!AddCredentialWellFormed(state.params)) {
    request.SetParamsValid(false);
    state.error = NyraResult::kBadParameter;
  }
  // Also catches a request that was marked invalid before it came here; its earlier error is then
  // returned.
  if (!request.IsParamsValid()) return state.error;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return Refuse(request, NyraResult::kClientGone);
    if (const std::int32_t loggedIn =
            held->IsAccountLoggedIn(IntegerOf(state.params, NyraParameterNames::kCredentialsToLinkTo));
        loggedIn != 0)
      return Refuse(request, loggedIn);
  }
  // The check is null because the parameters passed it above. By this point the block has ended
  // and the strong reference to the client is gone.
  return Handle(request, {NyraOpCodes::kAddCredentialAndSwitch, kInitialized, nullptr},
                [&](NyraContext&) { return AddCredentialFor(request, true); });
}

// ---- 2515 and 2516: unlinking a credential, permissions ----

std::int32_t Nyra_Keld::UnlinkCredential(std::int32_t accountType, std::int32_t credentialType,
                                         const std::string& credentialUsername, bool async,
                                         const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    // Refuses an account without a login before anything is queued or sent, with the code
    // IsAccountLoggedIn gave.
    if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  }
  if (async) {
    return QueueTask(NyraOpCodes::kUnlinkCredential,
                     NyraTaskArgs::ToTask(UnlinkCredentialArgs{accountType, credentialType, credentialUsername}),
                     nullptr, nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  // The account that loses the credential is the one whose token is sent; the credential is named
  // by its type and user name together.
  return SendWithCallToken(accountType, [&](Keld& keld, const std::string& token) {
    return keld.UnlinkCredential(credentialType, credentialUsername, token, nullptr);
  });
}

std::int32_t Nyra_Keld::HandleUnlinkCredential(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kUnlinkCredential, kInitialized, &UnlinkCredentialWellFormed}, [&](NyraContext&) {
        if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
        NyraRequestState& state = request.State();
        const std::string credentialUsername = TextOf(state.params, "credential_username");
        const std::int32_t credentialType = IntegerOf(state.params, NyraParameterNames::kCredentialType);
        // The authorisation looks for the account under the common parameter name, so the value of
        // "account_type" is copied there first. Without this it would not see which account is
        // meant.
        state.params[NyraParameterNames::kAccountType] = IntegerOf(state.params, "account_type");
        return Store(request, SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
                       return keld.UnlinkCredential(credentialType, credentialUsername, token, &request);
                     }));
      });
}

std::int32_t Nyra_Keld::GetPermissions(const std::string& username, std::int32_t accountType,
                                       std::int32_t credentialsToLinkTo, const std::string& scopes, bool async,
                                       const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  {
    // The credential's own type must be logged in, whatever the account to link to.
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  }
  if (async) {
    return QueueTask(NyraOpCodes::kGetPermissions,
                     NyraTaskArgs::ToTask(PermissionsArgs{username, accountType, credentialsToLinkTo, scopes}), nullptr,
                     nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  // Two accounts are involved: the token is that of credentialsToLinkTo, while accountType goes
  // into the send as the type of the credential asked about. The login test above covers just the
  // latter; a failure for the former comes from CallToken.
  return SendWithCallToken(credentialsToLinkTo, [&](Keld& keld, const std::string& token) {
    return keld.GetPermissions(username, accountType, token, scopes, nullptr);
  });
}

std::int32_t Nyra_Keld::HandleGetPermissions(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetPermissions, kInitialized, &GetPermissionsWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    NyraRequestState& state = request.State();
    // Read before the authorisation replaces "scope" with its own.
    const std::string username = TextOf(state.params, NyraParameterNames::kUsername);
    const std::string scope = TextOf(state.params, "scope");
    const std::int32_t credentialType = IntegerOf(state.params, NyraParameterNames::kCredentialType);
    // Makes the authorisation use the account to link to. The credential type was read on its own
    // above and is unaffected.
    state.params[NyraParameterNames::kAccountType] = IntegerOf(state.params, NyraParameterNames::kCredentialsToLinkTo);
    return Store(request, SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
                   return keld.GetPermissions(username, credentialType, token, scope, &request);
                 }));
  });
}

// ---- 2517: token encipherment (the token given is the one sent) ----

std::int32_t Nyra_Keld::EncryptToken(const std::string& token, const std::string& nonce, std::uint8_t** data,
                                     std::int32_t* dataSize, bool async, const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    return QueueTask(NyraOpCodes::kEncryptToken, NyraTaskArgs::ToTask(EncryptTokenArgs{token, nonce}), data, dataSize,
                     callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Keld> keld = KeldClient();
  if (!keld) return NyraResult::kNoClient;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  // The caller's token is sent as it is. No store record belongs to it, so the result skips
  // AfterSend and a refusal drops nothing.
  const std::int32_t result = keld->EncryptToken(token, nonce, bytes, size, nullptr);
  // With a data pointer the buffer passes to the caller, who must free it with delete[]; this
  // holds after a failed send too, when it may be null. Without one it is freed here, as nobody
  // else would own it.
  if (data) {
    *data = bytes;
  } else {
    delete[] bytes;
  }
  // The size is reported independently of data, so a caller may ask for the length alone.
  if (dataSize) *dataSize = size;
  return result;
}

std::int32_t Nyra_Keld::HandleEncryptToken(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kEncryptToken, kInitialized, &EncryptTokenWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    const std::shared_ptr<Keld> keld = KeldClient();
    if (!keld) return Store(request, NyraResult::kNoClient);
    const Json::Value& params = request.State().params;
    std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    const std::int32_t result = keld->EncryptToken(TextOf(params, NyraParameterNames::kAccessToken),
                                                   TextOf(params, "nonce"), bytes, size, &request);
    const std::unique_ptr<std::uint8_t[]> body(bytes);
    // The bytes must be handed to the request while body still owns them, since the buffer is
    // freed when the lambda ends. This happens whatever the result was.
    NyraUtils::CopyBuffer(request, body.get(), size);
    return Store(request, result);
  });
}

// ---- 2520, 2521 and 2522: aliases ----

std::int32_t Nyra_Keld::CreateAlias(std::int32_t accountType, std::string* alias, bool async,
                                    const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    // The alias pointer takes the task's first output slot and must stay valid until the task is
    // done.
    return QueueTask(NyraOpCodes::kCreateAlias, NyraTaskArgs::ToTask(NyraTaskArgs::AccountArgs{accountType}), alias,
                     nullptr, callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  std::string answer;
  const std::int32_t result = SendWithCallToken(
      accountType, [&](Keld& keld, const std::string& token) { return keld.CreateAlias(answer, token, nullptr); });
  // Written on failure as well: the caller's text becomes empty when nothing was sent, or whatever
  // the failed send left in the answer. The old content does not survive a synchronous call that
  // reached the start.
  if (alias) *alias = answer;
  return result;
}

std::int32_t Nyra_Keld::HandleCreateAlias(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kCreateAlias, kInitialized, &AccountTypeWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    std::string answer;
    const std::int32_t result = SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
      return keld.CreateAlias(answer, token, &request);
    });
    // The raw answer is attached before the code is stored, after a failure as well as after a
    // success.
    NyraUtils::AssignString(request, answer);
    return Store(request, result);
  });
}

std::int32_t Nyra_Keld::HandleObtainAlias(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kObtainAlias, kInitialized, &AccountTypeWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    std::string answer;
    // Sends the same call as 2520 and differs in what it does with the answer. A failed send
    // returns here, before any alias is assigned to the request.
    if (const std::int32_t sent = SendWithRequestToken(
            request, kAuthScope,
            [&](Keld& keld, const std::string& token) { return keld.CreateAlias(answer, token, &request); });
        sent != 0)
      return Store(request, sent);
    std::string alias;
    // An answer that is no JSON object still ends with an assignment, of the emptied alias,
    // together with the error code.
    const std::int32_t result = ReadAlias(answer, alias);
    NyraUtils::AssignString(request, alias);
    return Store(request, result);
  });
}

std::int32_t Nyra_Keld::FindAlias(std::int32_t accountType, std::string* found, const std::string& alias, bool async,
                                  const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    // The inner braces fill the base AccountArgs and the alias follows. The found pointer is the
    // output slot, while alias is the input that travels in the arguments.
    return QueueTask(NyraOpCodes::kFindAlias, NyraTaskArgs::ToTask(FindAliasArgs{{accountType}, alias}), found, nullptr,
                     callback, userData);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  std::string answer;
  const std::int32_t result = SendWithCallToken(
      accountType, [&](Keld& keld, const std::string& token) { return keld.FindAlias(answer, alias, token, nullptr); });
  // The raw answer is handed over unread, whatever the result, so the caller has to test the code
  // before using the text.
  if (found) *found = answer;
  return result;
}

std::int32_t Nyra_Keld::HandleFindAlias(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kFindAlias, kInitialized, &FindAliasWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    // Copied before the send, because the authorisation works on the same parameters.
    const std::string alias = TextOf(request.State().params, "alias");
    std::string answer;
    const std::int32_t result = SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
      return keld.FindAlias(answer, alias, token, &request);
    });
    NyraUtils::AssignString(request, answer);
    return Store(request, result);
  });
}

// ---- 2523, 2525 and 2526: approvals, password change, transfer code ----

std::int32_t Nyra_Keld::HandleSetApproval(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetApproval, kInitialized, &SetApprovalWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    const std::string type = TextOf(request.State().params, NyraParameterNames::kType);
    // This operation asks for its own scope in place of the common one, so the token must have
    // been granted for approvals.
    return Store(request, SendWithRequestToken(request, "approval_grant", [&](Keld& keld, const std::string& token) {
                   return keld.SetApproval(token, type, &request);
                 }));
  });
}

std::int32_t Nyra_Keld::HandleChangePassword(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kChangePassword, kInitialized, &ChangePasswordWellFormed}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    const Json::Value& params = request.State().params;
    const std::int32_t type = IntegerOf(params, NyraParameterNames::kAccountType);
    const std::string username = TextOf(params, NyraParameterNames::kUsername);
    const std::string oldPassword = TextOf(params, "old_password");
    const std::string newPassword = TextOf(params, "new_password");
    const std::string gamespace = TextOf(params, NyraParameterNames::kGamespace);
    // A token of the old password, for this change alone: the store keeps none of it.
    std::string token;
    // Authorising with the old password doubles as its check: if it is wrong, the change ends here
    // and the new password is not sent.
    if (const std::int32_t authorised = AuthorizeWithPassword(&token, "auth_change_password", type, username,
                                                              oldPassword, false, NyraCallback(), nullptr);
        authorised != 0)
      return Store(request, authorised);
    if (client.expired()) return Store(request, NyraResult::kClientGone);
    const std::shared_ptr<Keld> keld = KeldClient();
    if (!keld) return Store(request, NyraResult::kNoClient);
    // Called directly and not through SendWithRequestToken, as the token came from neither the
    // request nor the store. A refusal therefore has no record to drop.
    return Store(request, keld->ChangePassword(token, type, username, newPassword, gamespace, &request));
  });
}

std::int32_t Nyra_Keld::HandleGetTransferCode(NyraRequest& request) {
  // No parameter check is given, as the operation has no arguments of its own; the account type is
  // left to the authorisation.
  return Handle(request, {NyraOpCodes::kGetTransferCode, kInitialized, nullptr}, [&](NyraContext&) {
    if (const std::int32_t started = StartService(); started != 0) return Store(request, started);
    std::string answer;
    const std::int32_t result = SendWithRequestToken(request, kAuthScope, [&](Keld& keld, const std::string& token) {
      return keld.GetTransferCode(answer, token, &request);
    });
    NyraUtils::AssignString(request, answer);
    return Store(request, result);
  });
}

// ---- 2505: the credentials list ----

std::int32_t Nyra_Keld::GetCredentialsList(std::vector<NyraResponse>* resultList, bool async,
                                           const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async)
    return QueueTask(NyraOpCodes::kGetCredentialsList, Json::Value(), nullptr, nullptr, callback, userData, resultList);
  if (const std::int32_t started = StartService(); started != 0) return started;
  // A copy of the logins, so the client is released before the loop below sends its requests.
  // Logins that change meanwhile do not affect the walk.
  std::map<std::int32_t, NyraLoginInfo> logins;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    logins = held->CopyLogins();
  }
  // Credential text to account type, over the types 0 to 20 (20 always counts); a type whose text
  // is there already replaces the earlier one.
  std::map<std::string, std::int32_t> pending;
  for (std::int32_t type = kAccountFacebook; type <= kAccountAnonymous; ++type) {
    const auto login = logins.find(type);
    if (login == logins.end()) continue;
    // The key must have the form "type:username" that ReadCredentials yields for a user record,
    // because the erase further down matches the two texts exactly.
    pending[NyraUtils::MakeAnonymousName(type) + ":" + login->second.username] = type;
  }
  std::map<std::int32_t, std::string> accounts;
  // A single login can have no other login on the same account, so the answer is known without a
  // request.
  if (pending.size() == 1) {
    accounts[pending.begin()->second] = pending.begin()->first;
  } else {
    // One user record per account: the credentials it names are not read again.
    while (!pending.empty()) {
      // Copied before the erase, which destroys the map entry. The map is sorted by text, so an
      // account is represented by the smallest of its pending texts.
      const std::string text = pending.begin()->first;
      const std::int32_t type = pending.begin()->second;
      // Erased here and not left to the server's list: each round then removes at least one entry,
      // and the loop ends even if a record does not name its own credential.
      pending.erase(pending.begin());
      accounts[type] = text;
      const NyraLoginInfo& login = logins[type];
      std::vector<NyraResponse> records;
      // The copied name and password are passed. If the login was replaced since the copy, the
      // names differ and GetUserInfo authorises with this password instead of using the newer
      // login's token.
      if (const std::int32_t read =
              GetUserInfo(type, login.username, login.password, &records, false, NyraCallback(), nullptr);
          read != 0)
        return read;
      std::vector<std::string> heldTexts;
      if (records.empty() || ReadCredentials(records.front().value, heldTexts) != 0) return NyraResult::kBadAnswer;
      // With "a:1" (0), "b:2" (5) and "c:3" (20) pending, a record for "a:1" naming "b:2" removes
      // it, so the next read is for "c:3". The result is {"a:1":0,"c:3":20}. Texts that are not
      // pending are ignored.
      for (const std::string& held : heldTexts) pending.erase(held);
    }
  }
  Json::Value record(Json::objectValue);
  // Turns the map round, from type to text into text to type. Without any login the record is an
  // empty object and is still appended.
  for (const auto& [type, text] : accounts) record[text] = type;
  // Reached after every read has succeeded, so a failure part way leaves the caller's list
  // untouched.
  if (resultList) resultList->push_back(NyraResponse{record, kUserRecordKind});
  return 0;
}

// ---- 2506: the merge check ----

std::int32_t Nyra_Keld::GetMergeConflicts(std::int32_t accountType1, std::int32_t accountType2,
                                          const std::string& username2, const std::string& password2,
                                          std::vector<NyraResponse>* resultList, bool async,
                                          const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  NyraLoginInfo first;
  {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    const std::map<std::int32_t, NyraLoginInfo> logins = held->CopyLogins();
    const auto found = logins.find(accountType1);
    // Just the first account needs a login, as its name and password come from there; the caller
    // supplies those of the second. The test precedes the queue, so an asynchronous caller hears
    // of it at once.
    if (found == logins.end()) return NyraResult::kNotLoggedIn;
    first = found->second;
  }
  if (async) {
    return QueueTask(NyraOpCodes::kGetMergeConflicts,
                     NyraTaskArgs::ToTask(MergeConflictsArgs{accountType1, accountType2, username2, password2}),
                     nullptr, nullptr, callback, userData, resultList);
  }
  if (const std::int32_t started = StartService(); started != 0) return started;
  std::vector<NyraResponse> records1;
  std::vector<NyraResponse> records2;
  GetUserInfo(accountType1, first.username, first.password, &records1, false, NyraCallback(), nullptr);
  // The second read's code is the starting value of the result and is what the caller gets when no
  // credential types match.
  std::int32_t result = GetUserInfo(accountType2, username2, password2, &records2, false, NyraCallback(), nullptr);
  for (const std::vector<NyraResponse>* records : {&records1, &records2}) {
    // A read that produced no record shows up here as an empty list and ends the check with
    // kNoUserRecord.
    if (records->empty()) return NyraResult::kNoUserRecord;
    // Has to pass for both lists before the loops, which dereference CredentialsOf without a
    // further test.
    if (!CredentialsOf(*records)) return NyraResult::kNoCredentialsList;
  }
  std::vector<NyraResponse> conflicts;
  for (const Json::Value& element1 : *CredentialsOf(records1)) {
    std::string text1, type1;
    MergeFormOf(element1, text1, type1);
    for (const Json::Value& element2 : *CredentialsOf(records2)) {
      std::string text2, type2;
      MergeFormOf(element2, text2, type2);
      // The type alone decides, not the user name, so equal credentials on both sides also count.
      // Each matching pair gives a record: two credentials of a type against one of it give two
      // records.
      if (type1 != type2) continue;
      Json::Value conflict(Json::objectValue);
      // "t:x" against "t:y" becomes {"t":{"1":"t:x","2":"t:y"}}. The inner keys tell which account
      // holds the credential, in the order of the call's arguments.
      conflict[type1]["1"] = text1;
      conflict[type1]["2"] = text2;
      conflicts.push_back(NyraResponse{conflict, kUserRecordKind});
      // Replaces the second read's code, so a nonzero result here can come with useful records.
      result = NyraResult::kMergeConflicts;
    }
  }
  // The conflicts are appended although the result is then kMergeConflicts; a caller must read the
  // list on that code and not treat it as a plain failure.
  if (resultList) resultList->insert(resultList->end(), conflicts.begin(), conflicts.end());
  return result;
}
