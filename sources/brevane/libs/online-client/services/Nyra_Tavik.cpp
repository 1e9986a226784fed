/*
 * Carries out the storage operations: key-value data, profiles and their visibility, matchers and
 * statistics, each sent by a Tavik client. A request handler gives its parameter check and its
 * work to Handle, and the work goes on to the authorisation and the send, mostly through
 * SendForRequest. A public call checks its plain arguments, then either queues them as a task or
 * sends at once, mostly through SendAuthorized. The two sides meet in t_origin: a public call made
 * while an OriginScope lives passes that scope's request along with its send. Answers land in a
 * Body, which frees them unless HandOut gives them to the caller.
 */
#include "online-client/services/Nyra_Tavik.h"

#include <utility>

#include "online-client/core/NyraAccounts.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Tavik.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Json.h"

namespace {

constexpr char kStorage[] = "storage";
constexpr char kStorageAdmin[] = "storage_admin";
// Two scopes in one text, parted by a space. Asked for when a profile is stored with visibility 0;
// the other profile writes ask for kStorage alone.
constexpr char kStorageRestricted[] = "storage storage_restricted";
// Stands for a visibility the request did not give. It has to differ from 0, since 0 selects the
// restricted scope in HandleSetProfile.
constexpr std::int32_t kNoVisibility = 4;
// Kinds put on the records of an answer. This one marks profiles and also the answers about
// matches and matchers; kVisibilityRecord marks the visibility answers only.
constexpr std::int32_t kProfileRecord = 22;
constexpr std::int32_t kVisibilityRecord = 23;

// The originating request of the public calls made on this thread (OriginScope).
thread_local const NyraRequest* t_origin = nullptr;

// ---- Parameter checks of the request handlers ----

bool IsText(const Json::Value& params, const char* name) { return params[name].isString(); }
// A text that fills a required path piece of a write or a delete.
bool IsFilledText(const Json::Value& params, const char* name) {
  // Only the empty text is refused; a blank such as " " counts as filled. The type is tested first
  // because asString also converts numbers and flags, which would then pass for texts.
  return params[name].isString() && !params[name].asString().empty();
}
// The type test has to come first: asInt fails on a text or an object, and the range test needs a
// number. A text such as "2" is therefore refused here although it looks like an index.
bool IsVisibilityIndex(const Json::Value& params, const char* name) {
  return NyraServiceFrontEnd::IsSignedInteger(params[name]) && Tavik::IsVisibility(params[name].asInt());
}
// A member that is present but null counts as absent, so the code reading it later must treat null
// the same way. For an optional selector, null and "x" pass while the number 5 is refused.
bool IsAbsentOr(const Json::Value& params, const char* name, bool (*check)(const Json::Value&, const char*)) {
  return !params.isMember(name) || params[name].isNull() || check(params, name);
}

// Every check runs, as the handlers test all their parameters before refusing.
template <typename... Checks>
bool All(Checks... checks) {
  // The checks are arguments, so all of them have been evaluated, in no fixed order, before this
  // body runs; the fold only joins their results. For (true, false, true) ok goes true, false,
  // false. A check that relies on another one must be joined to it with && inside a single
  // argument, or stand before the call as the isObject tests do.
  bool ok = true;
  ((ok = checks && ok), ...);
  return ok;
}

// The isObject test stands outside All and ends the check early, because looking up a member by
// name in a JSON value that is neither an object nor null fails. The key must be filled, but an
// empty data text is accepted here, whereas the public SetData refuses it.
bool SetDataWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsFilledText(p, "key"), IsText(p, "data"), IsText(p, NyraParameterNames::kCredential),
                             IsVisibilityIndex(p, NyraParameterNames::kVisibility));
}
// The key only has to be a text: a read takes an empty key, a write or a delete does not.
bool GetDataWithTokenWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, "key"), IsText(p, NyraParameterNames::kCredential));
}
bool DeleteDataWellFormed(const Json::Value& p) { return p.isObject() && IsFilledText(p, "key"); }
bool SetDataWithEtagWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsFilledText(p, "key"), IsText(p, "data"), IsText(p, NyraParameterNames::kCredential),
                             IsText(p, "e-tag"), IsVisibilityIndex(p, NyraParameterNames::kVisibility));
}
// An empty e-tag and an empty key are both accepted, as in the public GetDataWithEtag; only their
// types are checked.
bool GetDataWithEtagWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, "key"), IsText(p, NyraParameterNames::kCredential), IsText(p, "e-tag"));
}
// The object is taken as a text and not parsed here, so one that is not valid JSON passes;
// HandleSetProfile then sends it unchanged. Selector, operation and visibility may be missing or
// null, but a visibility that is given must be an index Tavik knows.
bool SetProfileWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, "object"), IsText(p, NyraParameterNames::kCredential),
                             IsAbsentOr(p, NyraParameterNames::kSelector, &IsText), IsAbsentOr(p, "operation", &IsText),
                             IsAbsentOr(p, NyraParameterNames::kVisibility, &IsVisibilityIndex));
}
bool GetProfileWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, NyraParameterNames::kCredential), IsText(p, NyraParameterNames::kIncludeFields),
                             IsAbsentOr(p, NyraParameterNames::kSelector, &IsText));
}
// Here the visibility is a text, not the integer index that the data and profile writes read under
// the same parameter name.
bool VisibilityOperationWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, NyraParameterNames::kVisibility), IsText(p, "operation"));
}
bool CreateMatcherWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsFilledText(p, NyraParameterNames::kName), IsText(p, "condition"));
}
// The limit must be held as an unsigned JSON number of at most 32 bits: 4294967295 passes,
// 4294967296 does not, and a positive number stored as a signed value is refused too. The type
// test and the size test form one argument, so asUInt64 is reached only for an unsigned value. The
// size test is what makes the cast in HandleGetMatches lossless.
bool GetMatchesWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, NyraParameterNames::kName),
                             p[NyraParameterNames::kLimit].type() == Json::uintValue &&
                                 p[NyraParameterNames::kLimit].asUInt64() <= 0xFFFFFFFFu,
                             IsText(p, NyraParameterNames::kIncludeFields));
}
bool DeleteMatcherWellFormed(const Json::Value& p) {
  return p.isObject() && IsFilledText(p, NyraParameterNames::kName);
}
bool SetVisibilityWellFormed(const Json::Value& p) {
  return p.isObject() && IsText(p, NyraParameterNames::kVisibility);
}
bool SetSelectorVisibilityWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, NyraParameterNames::kSelector), IsText(p, NyraParameterNames::kVisibility));
}
// The credentials are one text, passed on as it is; nothing here splits it or looks at the single
// names.
bool GetProfilesWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, "credentials"), IsText(p, NyraParameterNames::kIncludeFields));
}
bool ByLocationWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsText(p, "profile_name"), IsText(p, NyraParameterNames::kCredential));
}
// Both texts must be filled, unlike in the other checks that take a credential, where an empty one
// is accepted.
bool PostStatsWellFormed(const Json::Value& p) {
  return p.isObject() && All(IsFilledText(p, "clusters"), IsFilledText(p, NyraParameterNames::kCredential));
}
// No parameter of their own: only the request's account type, which the authorisation checks.
bool NoParameters(const Json::Value&) { return true; }

// Gives an empty text for a member that is absent, null or not a text, so an optional parameter
// left out reaches Tavik as an empty argument. It reports no error: whatever must be present has
// to be refused by the WellFormed check beforehand.
std::string Text(const Json::Value& params, const char* name) {
  return params.isObject() && params[name].isString() ? params[name].asString() : std::string();
}

// ---- Answers ----

// An answer buffer of the client, freed with the holder.
struct Body {
  // Filled by the client through references to these two members and freed with delete[], so the
  // buffer must come from new[]. Pass a Body by reference only: a copy would hold the same
  // pointer, and both destructors would free it.
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  ~Body() { delete[] bytes; }
  // The bytes come with a length and no promise of a closing zero, so hand the size along with
  // this pointer.
  const char* Chars() const { return reinterpret_cast<const char*>(bytes); }
  // The null test matters: building a std::string from a null pointer is undefined. The length is
  // taken from size, so zero bytes inside the answer are kept.
  std::string String() const { return bytes ? std::string(Chars(), static_cast<std::size_t>(size)) : std::string(); }
};

// Hands the body to the caller's buffer and size (either may be absent).
void HandOut(Body& body, std::uint8_t** data, std::int32_t* size) {
  // With a data pointer the buffer changes owner: body.bytes is set to null so that the destructor
  // does not free what the caller now holds, and the caller has to release it with delete[].
  // Without one the Body keeps the buffer and frees it, while the size can still be reported.
  if (data) {
    *data = body.bytes;
    body.bytes = nullptr;
  }
  if (size) *size = body.size;
}

// Keeps the answer as a single record; the calls that want one record per entry use
// BaseServiceManager::ParseResponse instead.
std::int32_t AppendWholeDocument(const Body& body, std::int32_t kind, std::vector<NyraResponse>* list) {
  return Nyra_Tavik::ReadDocument(body.bytes, body.size, kind, list);
}

// The credential of a public call: "me", or the named player's.
std::string CredentialOf(std::int32_t forCredentials, const std::string& forUsername) {
  // For an empty name or "me" forCredentials is not looked at. Any other name gets the account
  // type's name and a colon in front, so a player "bob" becomes that name followed by ":bob". The
  // account type is not checked here; CredentialUsable has to accept the pair first.
  if (forUsername.empty() || forUsername == NyraParameterNames::kMe) return NyraParameterNames::kMe;
  return NyraUtils::MakeAnonymousName(forCredentials) + ":" + forUsername;
}
// A named credential needs an account type with a name.
bool CredentialUsable(std::int32_t forCredentials, const std::string& forUsername) {
  // The range test works on the numbers of the account types, both ends included. It applies only
  // to a named player, so a call for "me" passes with any forCredentials, even a negative one.
  return forUsername.empty() || forUsername == NyraParameterNames::kMe ||
         (forCredentials >= kAccountFacebook && forCredentials <= kAccountPhoneNumber);
}

// The text a JSON selector names: a text as it is, an integer in decimal, a flag "true" or "false",
// anything else empty.
std::string SelectorText(const Json::Value& selector) {
  // Worked cases: "a" stays "a", -5 gives "-5", true gives the text of kTrue. Null, a real number
  // such as 1.5, an array and an object all give an empty text. The largest integer types are read
  // so that a 64-bit number is not cut.
  switch (selector.type()) {
    case Json::stringValue:
      return selector.asString();
    case Json::intValue:
      return std::to_string(selector.asLargestInt());
    case Json::uintValue:
      return std::to_string(selector.asLargestUInt());
    case Json::booleanValue:
      return selector.asBool() ? NyraParameterNames::kTrue : NyraParameterNames::kFalse;
    default:
      return {};
  }
}

// Replaces a location the object already has. The value must be an object (or null, which becomes
// one), as setting a member on any other kind fails; both callers test isObject first.
void SetLocationMember(Json::Value& object, double latitude, double longitude) {
  Json::Value location(Json::objectValue);
  location[NyraParameterNames::kLat] = latitude;
  location[NyraParameterNames::kLon] = longitude;
  object[NyraParameterNames::kLocation] = std::move(location);
}

}  // namespace

// ---- Set-up ----

Nyra_Tavik::OriginScope::OriginScope(std::int32_t opCode) : previous_(t_origin) {
  // previous_ was taken in the initialiser list, before t_origin is overwritten here, so scopes
  // can nest. t_origin points into this object: the scope must stay where it was made and end on
  // the same thread, in reverse order of creation. The request holds the operation code for
  // whoever receives it as origin.
  request_.State().opCode = opCode;
  t_origin = &request_;
}

// Brings back the outer scope's request, or null for the outermost one; without it t_origin would
// point to a request that no longer exists.
Nyra_Tavik::OriginScope::~OriginScope() { t_origin = previous_; }

// The storage index ties this front-end to its entry in the service directory; the cast in
// TavikClient relies on that entry holding a Tavik.
Nyra_Tavik::Nyra_Tavik(std::weak_ptr<NyraContext> clientHandle)
    : NyraServiceFrontEnd(std::move(clientHandle), NyraServiceDirectory::kStorageIndex) {}

Nyra_Tavik::~Nyra_Tavik() = default;

std::shared_ptr<BaseServiceManager> Nyra_Tavik::MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                  const std::string& clientId) {
  // Whatever is made here is later cast back to Tavik without a check, so returning another type
  // would break TavikClient.
  return std::make_shared<Tavik>(http, host, clientId);
}

std::int32_t Nyra_Tavik::ReadDocument(const std::uint8_t* bytes, std::int32_t size, std::int32_t kind,
                                      std::vector<NyraResponse>* list) {
  // Parses the answer strictly as one JSON document and appends it as one record: an answer
  // holding an array of three gives one record, not three. Null bytes, a size of zero or less and
  // a text that does not parse give kBadAnswer and leave the list as it was. The parse runs even
  // for a null list, so the result does not depend on whether the caller wants the records.
  // Records already in the list stay.
  Json::Value document;
  if (!bytes || size <= 0 ||
      vtwebtools::JsonReader::ParseStrict(
          document, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))) != 0)
    return NyraResult::kBadAnswer;
  if (list) list->push_back(NyraResponse{std::move(document), kind});
  return 0;
}

std::shared_ptr<Tavik> Nyra_Tavik::TavikClient() {
  // The storage index only ever holds the storage client made here.
  return std::static_pointer_cast<Tavik>(ServiceClient());
}

// The sending half of the public calls. The scope is authorised before the token is fetched, so
// that the token is read after any change the authorisation made to it. The send runs at once on
// this thread, which is why the callers' lambdas may capture their locals by reference. As the
// template's body is in this source file, only code in this file can use it.
template <typename Send>
std::int32_t Nyra_Tavik::SendAuthorized(std::int32_t accountType, const char* scope, Send&& send) {
  if (const std::int32_t authorised = Authorize(accountType, scope); authorised != 0) return authorised;
  // Held until the return, so the context and the services reached through it stay alive during
  // the send.
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  const std::shared_ptr<Tavik> tavik = TavikClient();
  if (!tavik) return NyraResult::kClientGone;
  // t_origin is null unless an OriginScope is alive on this thread, so a plain direct call passes
  // no origin.
  const std::int32_t result = std::forward<Send>(send)(*tavik, token, t_origin);
  // Has to follow the send, since it works on the send's result; the result is then returned
  // unchanged.
  ForgetRefusedToken(accountType, result);
  return result;
}

// The handlers' road after their opening: the client started, the request authorised for the
// scope (its own token, or the account type's from the store), then the send and the reading of
// its answer; a 401 to a stored token drops it. The result is also the request's.
template <typename Send>
std::int32_t Nyra_Tavik::SendForRequest(NyraRequest& request, const char* scope, Send&& send) {
  // Each exit taken in this function itself goes through Refuse, so that the request carries the
  // same code as the return value. AuthorizeRequest is given the request and its code is returned
  // as it is.
  if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
  std::string token;
  bool fromStore = false;
  if (const std::int32_t authorised = AuthorizeRequest(request, scope, token, fromStore); authorised != 0)
    return authorised;
  const std::shared_ptr<Tavik> tavik = TavikClient();
  if (!tavik) return Refuse(request, NyraResult::kClientGone);
  const std::int32_t result = std::forward<Send>(send)(*tavik, token);
  // Only a token that came from the store is dropped; one the request brought along belongs to the
  // caller, and a 401 to it says nothing about the stored one.
  if (fromStore) ForgetRefusedToken(request.State().params[NyraParameterNames::kAccountType].asInt(), result);
  // Reached with 0 as well: Refuse is also the way a successful result gets into the request.
  return Refuse(request, result);
}

// Gives false, with both outputs untouched, when the context, the platform layer or the locator is
// missing, or when the locator is not running or has no position yet. Callers treat that as "send
// without a location", not as an error. The locator is a plain pointer owned by the platform
// layer, so platform must stay held until the position is read.
bool Nyra_Tavik::DeviceLocation(double& latitude, double& longitude) {
  const std::shared_ptr<NyraContext> held = client.lock();
  const std::shared_ptr<PlatformLayer> platform = held ? held->GetPlatform().lock() : nullptr;
  PlatformGeoLocator* locator = platform ? platform->geoLocator.get() : nullptr;
  if (!locator || !locator->IsRunning() || !locator->HasLocation()) return false;
  const GeoLocation location = locator->GetLocation();
  latitude = location.latitude;
  longitude = location.longitude;
  return true;
}

// ---- Op 1001 to 1006: key-value data ----

std::int32_t Nyra_Tavik::HandleSetData(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetData, kInitialized, &SetDataWellFormed}, [&](NyraContext&) {
    // A copy, not a reference: the send is given the request itself, and the values read in the
    // lambda must remain the ones the check accepted.
    const Json::Value params = request.State().params;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent =
          tavik.SetData(token, Text(params, "key"), Text(params, "data"), Text(params, NyraParameterNames::kCredential),
                        params[NyraParameterNames::kVisibility].asInt(), &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetDataWithToken(NyraRequest& request) {
  return Handle(
      request, {NyraOpCodes::kGetDataWithToken, kInitialized, &GetDataWithTokenWellFormed}, [&](NyraContext&) {
        const Json::Value params = request.State().params;
        // Declared outside the lambda, so it lives until SendForRequest has returned. If the send
        // never happens, it is still empty and nothing is freed.
        Body body;
        return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
          const std::int32_t sent = tavik.GetDataWithToken(token, Text(params, "key"), body.bytes, body.size,
                                                           Text(params, NyraParameterNames::kCredential), &request);
          // Stored whatever the send gave: without any bytes the request gets an empty text, so no
          // older answer is left in it.
          NyraUtils::AssignString(request, body.String());
          return sent;
        });
      });
}

std::int32_t Nyra_Tavik::HandleDeleteData(NyraRequest& request) {
  // The key is the only parameter checked here; the account type is left to the authorisation. An
  // empty key is refused because it fills a piece of the path to delete.
  return Handle(request, {NyraOpCodes::kDeleteData, kInitialized, &DeleteDataWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.DeleteData(token, Text(params, "key"), &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::HandleSetDataWithEtag(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetDataWithEtag, kInitialized, &SetDataWithEtagWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      // Key, e-tag and data are three texts in a row, so a swap would still compile; the order is
      // key, e-tag, data.
      const std::int32_t sent = tavik.SetDataWithEtag(
          token, Text(params, "key"), Text(params, "e-tag"), Text(params, "data"),
          Text(params, NyraParameterNames::kCredential), params[NyraParameterNames::kVisibility].asInt(), &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetDataWithEtag(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetDataWithEtag, kInitialized, &GetDataWithEtagWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    Body body;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent =
          tavik.GetDataWithEtag(token, Text(params, "key"), Text(params, "e-tag"), body.bytes, body.size,
                                Text(params, NyraParameterNames::kCredential), &request);
      // Stored as bytes with their size, not as a text as in HandleGetDataWithToken, and again
      // whatever the send gave.
      NyraUtils::CopyBuffer(request, body.bytes, body.size);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::SetData(const std::string& key, const std::string& data, std::int32_t accountType,
                                 std::int32_t forCredentials, const std::string& forUsername, std::int32_t visibility,
                                 bool async, const NyraCallback& callback, void* userData) {
  // The refusals come in a fixed order: client not initialised, bad arguments, client gone,
  // account not logged in. They stand before the queued form, so a caller with a bad argument gets
  // the code at once and no task is made. Empty data is refused here, although the request handler
  // accepts it.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (key.empty() || data.empty() || !Tavik::IsVisibility(visibility) || !CredentialUsable(forCredentials, forUsername))
    return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  // The struct's nested braces follow its base structs from the inside out: account type, then
  // key, then the credential pair, then data and visibility. The pair is queued as the caller gave
  // it; the joined credential is built only on the direct road below.
  if (async) {
    return QueueTask(
        NyraOpCodes::kSetData,
        NyraTaskArgs::ToTask(SetDataArgs{{{{accountType}, key}, forCredentials, forUsername}, data, visibility}),
        nullptr, nullptr, callback, userData);
  }
  const std::string credential = CredentialOf(forCredentials, forUsername);
  return SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
    return tavik.SetData(token, key, data, credential, visibility, origin);
  });
}

std::int32_t Nyra_Tavik::GetDataWithToken(const std::string& key, const std::string& keldToken, std::uint8_t** data,
                                          std::int32_t* dataSize, bool async, const NyraCallback& callback,
                                          void* userData) {
  // No account type is taken, so there is no login to check and no scope to authorise; the token
  // given by the caller decides whose data "me" is.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (key.empty()) return NyraResult::kBadParameter;
  // The task gets the caller's own pointers for the answer, so they must stay valid until the task
  // is done.
  if (async) {
    return QueueTask(NyraOpCodes::kGetDataWithToken, NyraTaskArgs::ToTask(TokenDataArgs{key, keldToken}), data,
                     dataSize, callback, userData);
  }
  // Cleared before anything below can fail, so a failure after this point leaves a null buffer and
  // size 0. The refusals above return earlier and do not touch the outputs.
  if (data) *data = nullptr;
  if (dataSize) *dataSize = 0;
  // The caller's token: nothing is authorised and any account may read.
  if (const std::int32_t started = StartService(); started != 0) return started;
  // SendAuthorized is not used here, so its test for a lost context has to be made by hand.
  // ForgetRefusedToken is not called either, as the token is not the stored one.
  if (client.expired()) return NyraResult::kClientGone;
  const std::shared_ptr<Tavik> tavik = TavikClient();
  if (!tavik) return NyraResult::kClientGone;
  Body body;
  const std::int32_t result =
      tavik->GetDataWithToken(keldToken, key, body.bytes, body.size, NyraParameterNames::kMe, t_origin);
  HandOut(body, data, dataSize);
  return result;
}

std::int32_t Nyra_Tavik::GetData(const std::string& key, std::uint8_t** data, std::int32_t* dataSize,
                                 std::int32_t accountType, std::int32_t forCredentials, const std::string& forUsername,
                                 bool async, const NyraCallback& callback, void* userData) {
  // Uses the same Tavik call as GetDataWithToken, but with the account type's stored token and
  // with a credential that may name another player. This is why it needs the credential check and
  // the login, which the token form does without.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (key.empty() || !CredentialUsable(forCredentials, forUsername)) return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    return QueueTask(NyraOpCodes::kGetData,
                     NyraTaskArgs::ToTask(DataArgs{{{accountType}, key}, forCredentials, forUsername}), data, dataSize,
                     callback, userData);
  }
  if (data) *data = nullptr;
  if (dataSize) *dataSize = 0;
  const std::string credential = CredentialOf(forCredentials, forUsername);
  Body body;
  const std::int32_t result =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetDataWithToken(token, key, body.bytes, body.size, credential, origin);
      });
  // Runs after a failed send too: the caller then gets whatever the client put into the body,
  // which is null and 0 if it put nothing there. A buffer that is handed out belongs to the
  // caller.
  HandOut(body, data, dataSize);
  return result;
}

std::int32_t Nyra_Tavik::DeleteData(const std::string& key, std::int32_t accountType, bool async,
                                    const NyraCallback& callback, void* userData) {
  // Takes no credential, unlike the reads and writes around it: the delete is addressed by the
  // token and the key alone.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (key.empty()) return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    return QueueTask(NyraOpCodes::kDeleteData, NyraTaskArgs::ToTask(KeyArgs{{accountType}, key}), nullptr, nullptr,
                     callback, userData);
  }
  return SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
    return tavik.DeleteData(token, key, origin);
  });
}

std::int32_t Nyra_Tavik::SetDataWithEtag(const std::string& key, const std::string& etag, const std::string& data,
                                         std::int32_t accountType, std::int32_t forCredentials,
                                         const std::string& forUsername, std::int32_t visibility, bool async,
                                         const NyraCallback& callback, void* userData) {
  // Same refusals in the same order as SetData. The e-tag is not tested, so an empty one goes on
  // to Tavik as it is.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (key.empty() || data.empty() || !Tavik::IsVisibility(visibility) || !CredentialUsable(forCredentials, forUsername))
    return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    // One more pair of braces than in SetData: the whole of that call's argument struct comes
    // first, then the e-tag.
    return QueueTask(NyraOpCodes::kSetDataWithEtag,
                     NyraTaskArgs::ToTask(SetEtagDataArgs{
                         {{{{accountType}, key}, forCredentials, forUsername}, data, visibility}, etag}),
                     nullptr, nullptr, callback, userData);
  }
  const std::string credential = CredentialOf(forCredentials, forUsername);
  return SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
    return tavik.SetDataWithEtag(token, key, etag, data, credential, visibility, origin);
  });
}

std::int32_t Nyra_Tavik::GetDataWithEtag(const std::string& key, const std::string& etag, std::uint8_t** data,
                                         std::int32_t* dataSize, std::int32_t accountType, std::int32_t forCredentials,
                                         const std::string& forUsername, bool async, const NyraCallback& callback,
                                         void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  // An empty key is not refused: the read goes to the credential's own path.
  if (!CredentialUsable(forCredentials, forUsername)) return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    return QueueTask(NyraOpCodes::kGetDataWithEtag,
                     NyraTaskArgs::ToTask(EtagDataArgs{{{{accountType}, key}, forCredentials, forUsername}, etag}),
                     data, dataSize, callback, userData);
  }
  // Done only on the direct road; the queued form hands the pointers over without clearing them.
  if (data) *data = nullptr;
  if (dataSize) *dataSize = 0;
  const std::string credential = CredentialOf(forCredentials, forUsername);
  Body body;
  const std::int32_t result =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetDataWithEtag(token, key, etag, body.bytes, body.size, credential, origin);
      });
  HandOut(body, data, dataSize);
  return result;
}

// ---- Op 1007 to 1009: the profile ----

std::int32_t Nyra_Tavik::HandleSetProfile(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetProfile, kInitialized, &SetProfileWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    const std::string selector = Text(params, NyraParameterNames::kSelector);
    // The null test repeats the rule of IsAbsentOr. It is needed because asInt gives 0 for a null
    // value: a missing visibility would turn into 0 and ask for the restricted scope.
    const std::int32_t visibility =
        params.isMember(NyraParameterNames::kVisibility) && !params[NyraParameterNames::kVisibility].isNull()
            ? params[NyraParameterNames::kVisibility].asInt()
            : kNoVisibility;
    std::string object = Text(params, "object");
    // The steps of SendForRequest are written out here because the scope depends on the visibility
    // and the text may change before the send. Their order is the same: start the service,
    // authorise, fetch the client, send, drop a refused stored token.
    if (const std::int32_t started = StartService(); started != 0) return Refuse(request, started);
    double latitude = 0, longitude = 0;
    // The location is added only when the whole profile is stored. With a selector the text is
    // meant for one part of it, which must not receive an extra member.
    if (selector.empty() && DeviceLocation(latitude, longitude)) {
      // Only an object takes the member; any other text goes out as the caller wrote it.
      Json::Value document;
      // If the text is an object it is written anew in compact form, so its spacing may change. If
      // it does not parse, or is an array or a plain value, object keeps the caller's exact
      // characters.
      if (vtwebtools::JsonReader::Parse(document, object) == 0 && document.isObject()) {
        SetLocationMember(document, latitude, longitude);
        object = vtwebtools::JsonWriter::CompactText(document);
      }
    }
    // Visibility 0 asks for both storage scopes; 1, for instance, or a missing visibility (4) asks
    // for the plain one.
    const char* scope = visibility == 0 ? kStorageRestricted : kStorage;
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised = AuthorizeRequest(request, scope, token, fromStore); authorised != 0)
      return authorised;
    const std::shared_ptr<Tavik> tavik = TavikClient();
    if (!tavik) return Refuse(request, NyraResult::kClientGone);
    // Nothing of the answer is attached to the caller's request.
    const std::int32_t sent =
        tavik->SetProfile(token, object, visibility, Text(params, NyraParameterNames::kCredential), selector,
                          Text(params, "operation"), nullptr);
    if (fromStore) ForgetRefusedToken(params[NyraParameterNames::kAccountType].asInt(), sent);
    return Refuse(request, sent);
  });
}

std::int32_t Nyra_Tavik::HandleGetProfile(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetProfile, kInitialized, &GetProfileWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    Body body;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.GetProfile(token, Text(params, NyraParameterNames::kCredential), body.bytes,
                                                 body.size, Text(params, NyraParameterNames::kSelector),
                                                 Text(params, NyraParameterNames::kIncludeFields), &request);
      // The same steps as StoreRecords, which is defined further down in this file. A failed send
      // skips the parse, a failed parse drops what it had read, and SetResponses runs in each case
      // so that earlier records are replaced.
      std::vector<NyraResponse> records;
      std::int32_t result = sent;
      if (result == 0) result = BaseServiceManager::ParseResponse(body.Chars(), body.size, records, kProfileRecord);
      if (result != 0) records.clear();
      request.SetResponses(records);
      return result;
    });
  });
}

std::int32_t Nyra_Tavik::HandleDeleteProfile(NyraRequest& request) {
  // NoParameters accepts whatever the request holds, even parameters that are not an object; the
  // account type is examined only by the authorisation.
  return Handle(request, {NyraOpCodes::kDeleteProfile, kInitialized, &NoParameters}, [&](NyraContext&) {
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.DeleteProfile(token, &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::SetProfile(std::int32_t accountType, Json::Value& value, std::int32_t visibility,
                                    const std::string& credential, const std::string& selector,
                                    const std::string& operation, bool async, const NyraCallback& callback,
                                    void* userData) {
  // Stricter than the request form: the credential must be filled and the visibility must be one
  // Tavik knows, whereas HandleSetProfile allows it to be missing.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  // A store needs the credential's path piece, and a visibility the service knows.
  if (credential.empty() || !Tavik::IsVisibility(visibility)) return NyraResult::kBadParameter;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  // The value is queued as the caller gave it; the device's location is added only on the direct
  // road below.
  if (async) {
    return QueueTask(
        NyraOpCodes::kSetProfile,
        NyraTaskArgs::ToTask(SetProfileArgs{{accountType}, value, visibility, credential, selector, operation}),
        nullptr, nullptr, callback, userData);
  }
  return SendAuthorized(accountType, visibility == 0 ? kStorageRestricted : kStorage,
                        [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
                          // Runs after the authorisation, so a refused call leaves the caller's
                          // value alone. Once here, the location is written into that value
                          // itself, which is passed by reference: the caller sees the added member
                          // afterwards.
                          double latitude = 0, longitude = 0;
                          if (selector.empty() && value.isObject() && DeviceLocation(latitude, longitude))
                            SetLocationMember(value, latitude, longitude);
                          return tavik.SetProfile(token, vtwebtools::JsonWriter::StyledStreamText(value), visibility,
                                                  credential, selector, operation, origin);
                        });
}

std::int32_t Nyra_Tavik::GetProfile(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                    const std::string& credential, const std::string& includeFields,
                                    const std::string& selector, bool async, const NyraCallback& callback,
                                    void* userData) {
  // An empty credential or selector is not refused here, unlike in SetProfile.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    return QueueTask(NyraOpCodes::kGetProfile,
                     NyraTaskArgs::ToTask(GetProfileArgs{{accountType}, selector, includeFields, credential}), nullptr,
                     nullptr, callback, userData, resultList);
  }
  Body body;
  const std::int32_t sent =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetProfile(token, credential, body.bytes, body.size, selector, includeFields, origin);
      });
  // A failed send keeps its own code and adds no record. After a delivered answer the code is that
  // of the parse, so an empty body gives kBadAnswer even when resultList is null.
  if (sent != 0) return sent;
  return AppendWholeDocument(body, kProfileRecord, resultList);
}

std::int32_t Nyra_Tavik::DeleteProfile(std::int32_t accountType, bool async, const NyraCallback& callback,
                                       void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;
  if (async) {
    return QueueTask(NyraOpCodes::kDeleteProfile, NyraTaskArgs::ToTask(NyraTaskArgs::AccountArgs{accountType}), nullptr,
                     nullptr, callback, userData);
  }
  // Needs no more than the token: the profile removed is the one the token stands for.
  return SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
    return tavik.DeleteProfile(token, origin);
  });
}

// ---- Op 1010 to 1020: visibility, queries, matchers and statistics ----

namespace {
// A handler's records: parsed from a successful answer, none otherwise; they replace the caller's
// list. The parse's result becomes the operation's.
std::int32_t StoreRecords(NyraRequest& request, std::int32_t sent, const Body& body, std::int32_t kind) {
  // A fresh local list, so the caller's records are touched once, at the end. With sent 401 the
  // parse is skipped, the request gets an empty list and 401 comes back; with sent 0 and an
  // unreadable body the parse's code comes back instead.
  std::vector<NyraResponse> records;
  std::int32_t result = sent;
  if (result == 0) result = BaseServiceManager::ParseResponse(body.Chars(), body.size, records, kind);
  if (result != 0) records.clear();
  request.SetResponses(records);
  return result;
}
}  // namespace

std::int32_t Nyra_Tavik::HandleSetProfileVisibilityOperation(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetProfileVisibilityOperation, kInitialized, &VisibilityOperationWellFormed},
                [&](NyraContext&) {
                  const Json::Value params = request.State().params;
                  return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
                    // The operation goes before the visibility, and both are texts, so a swap
                    // would compile without a warning.
                    const std::int32_t sent = tavik.SetProfileVisibilityOperation(
                        token, Text(params, "operation"), Text(params, NyraParameterNames::kVisibility), &request);
                    return sent;
                  });
                });
}

std::int32_t Nyra_Tavik::HandleCreateMatcher(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kCreateMatcher, kInitialized, &CreateMatcherWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    // Creating, deleting and listing matchers needs the admin scope; fetching the matches of one,
    // in HandleGetMatches, needs only the plain one.
    return SendForRequest(request, kStorageAdmin, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent =
          tavik.CreateMatcher(token, Text(params, NyraParameterNames::kName), Text(params, "condition"), &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetMatches(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetMatches, kInitialized, &GetMatchesWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    // Copied like the parameters; the client gets a pointer to this copy, which outlives the send
    // because SendForRequest returns only after it.
    const std::map<std::string, std::string> extra = request.State().extraFields;
    Body body;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent =
          tavik.GetMatches(token, Text(params, NyraParameterNames::kName), body.bytes, body.size,
                           static_cast<std::uint32_t>(params[NyraParameterNames::kLimit].asUInt64()),
                           Text(params, NyraParameterNames::kIncludeFields), &extra, &request);
      return StoreRecords(request, sent, body, kProfileRecord);
    });
  });
}

std::int32_t Nyra_Tavik::HandleDeleteMatcher(NyraRequest& request) {
  // An empty name is refused, as it would leave the path of the delete without its last word on
  // which matcher is meant.
  return Handle(request, {NyraOpCodes::kDeleteMatcher, kInitialized, &DeleteMatcherWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return SendForRequest(request, kStorageAdmin, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.DeleteMatcher(token, Text(params, NyraParameterNames::kName), &request);
      return sent;
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetMatchers(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetMatchers, kInitialized, &NoParameters}, [&](NyraContext&) {
    Body body;
    return SendForRequest(request, kStorageAdmin, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.GetMatchers(token, body.bytes, body.size, &request);
      // Matchers are stored under the same record kind as profiles, so a reader tells them apart
      // by the operation and not by the kind.
      return StoreRecords(request, sent, body, kProfileRecord);
    });
  });
}

std::int32_t Nyra_Tavik::HandleSetProfileVisibility(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetProfileVisibility, kInitialized, &SetVisibilityWellFormed},
                [&](NyraContext&) {
                  const Json::Value params = request.State().params;
                  return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
                    // The visibility goes out as the text the request holds. It is not parsed
                    // here, so malformed JSON is not caught before the send.
                    const std::int32_t sent =
                        tavik.SetProfileVisibility(token, Text(params, NyraParameterNames::kVisibility), &request);
                    return sent;
                  });
                });
}

std::int32_t Nyra_Tavik::HandleSetProfileSelectorVisibility(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kSetProfileSelectorVisibility, kInitialized, &SetSelectorVisibilityWellFormed},
                [&](NyraContext&) {
                  const Json::Value params = request.State().params;
                  return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
                    // Selector first, then visibility, both as texts. An empty selector passes the
                    // check, which only asks for the type.
                    const std::int32_t sent =
                        tavik.SetProfileSelectorVisibility(token, Text(params, NyraParameterNames::kSelector),
                                                           Text(params, NyraParameterNames::kVisibility), &request);
                    return sent;
                  });
                });
}

std::int32_t Nyra_Tavik::HandleGetProfileVisibility(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetProfileVisibility, kInitialized, &NoParameters}, [&](NyraContext&) {
    Body body;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent = tavik.GetProfileVisibility(token, body.bytes, body.size, &request);
      // The one handler that stores its answer under kVisibilityRecord, the same kind the public
      // GetProfileVisibility uses.
      return StoreRecords(request, sent, body, kVisibilityRecord);
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetProfiles(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetProfiles, kInitialized, &GetProfilesWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    Body body;
    return SendForRequest(request, kStorage, [&](Tavik& tavik, const std::string& token) {
      // In this call the answer buffer comes before the credentials, while in GetProfile the
      // credential comes first.
      const std::int32_t sent = tavik.GetProfiles(token, body.bytes, body.size, Text(params, "credentials"),
                                                  Text(params, NyraParameterNames::kIncludeFields), &request);
      return StoreRecords(request, sent, body, kProfileRecord);
    });
  });
}

std::int32_t Nyra_Tavik::HandleGetProfilesByLocation(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetProfilesByLocation, kInitialized, &ByLocationWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    Body body;
    // Needs the admin scope, unlike the other profile reads. No coordinates are taken from the
    // request: the search is described by the credential and the profile name.
    return SendForRequest(request, kStorageAdmin, [&](Tavik& tavik, const std::string& token) {
      const std::int32_t sent =
          tavik.GetProfilesByLocation(token, body.bytes, body.size, Text(params, NyraParameterNames::kCredential),
                                      Text(params, "profile_name"), &request);
      return StoreRecords(request, sent, body, kProfileRecord);
    });
  });
}

std::int32_t Nyra_Tavik::HandlePostProfileStats(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kPostProfileStats, kInitialized, &PostStatsWellFormed}, [&](NyraContext&) {
    const Json::Value params = request.State().params;
    return SendForRequest(request, kStorageAdmin, [&](Tavik& tavik, const std::string& token) {
      // Clusters first, then the credential; both were checked to be filled, so neither argument
      // is empty here.
      const std::int32_t sent = tavik.PostProfileStats(token, Text(params, "clusters"),
                                                       Text(params, NyraParameterNames::kCredential), &request);
      return sent;
    });
  });
}

// The opening of the public calls of ops 1011 to 1018: the client's state, the client and the
// account type's login.
#define TAVIK_PUBLIC_OPENING                                             \
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized; \
  const std::shared_ptr<NyraContext> held = client.lock();               \
  if (!held) return NyraResult::kClientGone;                             \
  if (const std::int32_t loggedIn = held->IsAccountLoggedIn(accountType); loggedIn != 0) return loggedIn;

std::int32_t Nyra_Tavik::CreateMatcher(std::int32_t accountType, const std::string& matcherName,
                                       const std::string& condition, bool async, const NyraCallback& callback,
                                       void* userData) {
  // The initialised test is part of the condition so that the codes keep their order: an empty
  // name gives kNotInitialized before the set-up, through the opening below, and kBadParameter
  // after it. The name is thus judged before the client and the login. The opening also declares
  // held, so a function using it must not declare that name again.
  if (NyraContext::IsInitialized() && matcherName.empty()) return NyraResult::kBadParameter;
  TAVIK_PUBLIC_OPENING
  if (async) {
    return QueueTask(NyraOpCodes::kCreateMatcher,
                     NyraTaskArgs::ToTask(CreateMatcherArgs{{{accountType}, matcherName}, condition}), nullptr, nullptr,
                     callback, userData);
  }
  return SendAuthorized(accountType, kStorageAdmin,
                        [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
                          return tavik.CreateMatcher(token, matcherName, condition, origin);
                        });
}

std::int32_t Nyra_Tavik::GetMatches(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                    const std::string& matcherName, const std::string& includeFields,
                                    std::int32_t limit, std::map<std::string, std::string>* extraFields, bool async,
                                    const NyraCallback& callback, void* userData) {
  // The limit is turned into its unsigned form for the direct send, so -1 becomes 4294967295. The
  // queued struct keeps the signed number. An empty matcher name is not refused here, unlike in
  // CreateMatcher and DeleteMatcher.
  TAVIK_PUBLIC_OPENING
  // The limit travels as the unsigned 32-bit number it is.
  const auto unsignedLimit = static_cast<std::uint32_t>(limit);
  if (async) {
    // The list and the extra fields are handed over as pointers, so they must stay valid until the
    // task is done.
    return QueueTask(NyraOpCodes::kGetMatches,
                     NyraTaskArgs::ToTask(MatchesArgs{{{accountType}, matcherName}, includeFields, limit}), nullptr,
                     nullptr, callback, userData, resultList, extraFields);
  }
  Body body;
  const std::int32_t sent =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetMatches(token, matcherName, body.bytes, body.size, unsignedLimit, includeFields, extraFields,
                                origin);
      });
  // The records of what parses; the result is the send's alone.
  if (sent == 0 && resultList) BaseServiceManager::ParseResponse(body.Chars(), body.size, *resultList, kProfileRecord);
  // A 0 means that the send succeeded, not that the list has grown: an answer that does not parse
  // still gives 0. The records are added to the caller's list directly, behind those already
  // there.
  return sent;
}

std::int32_t Nyra_Tavik::DeleteMatcher(std::int32_t accountType, const std::string& matcherName, bool async,
                                       const NyraCallback& callback, void* userData) {
  // The same order of refusals as in CreateMatcher: not initialised first, then the empty name,
  // then the client and the login.
  if (NyraContext::IsInitialized() && matcherName.empty()) return NyraResult::kBadParameter;
  TAVIK_PUBLIC_OPENING
  if (async) {
    return QueueTask(NyraOpCodes::kDeleteMatcher, NyraTaskArgs::ToTask(MatcherArgs{{accountType}, matcherName}),
                     nullptr, nullptr, callback, userData);
  }
  return SendAuthorized(accountType, kStorageAdmin,
                        [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
                          return tavik.DeleteMatcher(token, matcherName, origin);
                        });
}

std::int32_t Nyra_Tavik::GetMatchers(std::int32_t accountType, std::vector<NyraResponse>* resultList, bool async,
                                     const NyraCallback& callback, void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  // The handler's road, on a request of this call's own; the handler's authorisation checks the
  // login.
  NyraRequest request;
  // The account type is the only parameter the handler needs, since it is what the authorisation
  // looks up. The caller's list is set as the place for the records, as the request is local and
  // ends with this call.
  request.State().params[NyraParameterNames::kAccountType] = accountType;
  request.SetOutResponses(resultList);
  if (async) {
    // The two forms differ only in the callbacks set here; both then go through the handler. The
    // request's own callback does nothing, and the caller's is set as the task callback only if
    // there is one, because calling an empty std::function throws.
    request.SetCallback([](NyraRequest&) {}, userData, false);
    if (callback) request.SetTaskCallback(callback);
  }
  return HandleGetMatchers(request);
}

std::int32_t Nyra_Tavik::SetProfileVisibility(std::int32_t accountType, const Json::Value& visibility, bool async,
                                              const NyraCallback& callback, void* userData) {
  TAVIK_PUBLIC_OPENING
  if (async) {
    // The JSON value is queued as it is; it becomes text only on the direct road, after this
    // branch.
    return QueueTask(NyraOpCodes::kSetProfileVisibility,
                     NyraTaskArgs::ToTask(VisibilityArgs{{accountType}, visibility}), nullptr, nullptr, callback,
                     userData);
  }
  // The request form expects this text ready-made, while the public call builds it from the JSON
  // value. Any kind of JSON value is accepted.
  const std::string text = vtwebtools::JsonWriter::StyledStreamText(visibility);
  return SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
    return tavik.SetProfileVisibility(token, text, origin);
  });
}

std::int32_t Nyra_Tavik::SetProfileSelectorVisibility(std::int32_t accountType, const Json::Value& selector,
                                                      const Json::Value& visibility, bool async,
                                                      const NyraCallback& callback, void* userData) {
  TAVIK_PUBLIC_OPENING
  if (async) {
    return QueueTask(NyraOpCodes::kSetProfileSelectorVisibility,
                     NyraTaskArgs::ToTask(SelectorVisibilityArgs{{{accountType}, visibility}, selector}), nullptr,
                     nullptr, callback, userData);
  }
  // Follows the steps of SendAuthorized with two differences: a missing Nyra_Keld gives
  // kNoOperation, and a failed token lookup ends the call with its code. Whoever changes the order
  // or the token handling there has to look at this call too.
  if (const std::int32_t authorised = Authorize(accountType, kStorage); authorised != 0) return authorised;
  // held comes from the opening above and keeps the services, and so this plain pointer, alive
  // until the return.
  Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>();
  if (!auth) return NyraResult::kNoOperation;
  // Without a token nothing is sent: the lookup's code is the result.
  std::string token;
  if (const std::int32_t found = auth->GetAccessToken(accountType, token); found != 0) return found;
  const std::shared_ptr<Tavik> tavik = TavikClient();
  if (!tavik) return NyraResult::kClientGone;
  // The selector goes through SelectorText, so the number 7 and the text "7" name the same part. A
  // selector of another kind, such as an array, is not refused: it is sent as an empty text.
  const std::int32_t sent = tavik->SetProfileSelectorVisibility(
      token, SelectorText(selector), vtwebtools::JsonWriter::StyledStreamText(visibility), t_origin);
  ForgetRefusedToken(accountType, sent);
  return sent;
}

std::int32_t Nyra_Tavik::GetProfileVisibility(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                              bool async, const NyraCallback& callback, void* userData) {
  TAVIK_PUBLIC_OPENING
  if (async) {
    return QueueTask(NyraOpCodes::kGetProfileVisibility, NyraTaskArgs::ToTask(NyraTaskArgs::AccountArgs{accountType}),
                     nullptr, nullptr, callback, userData, resultList);
  }
  Body body;
  const std::int32_t sent =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetProfileVisibility(token, body.bytes, body.size, origin);
      });
  // As in GetProfile, the send's code comes first and the strict parse decides after that. The
  // whole answer becomes one record.
  if (sent != 0) return sent;
  return AppendWholeDocument(body, kVisibilityRecord, resultList);
}

std::int32_t Nyra_Tavik::GetProfiles(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                                     const std::string& credentials, const std::string& includeFields, bool async,
                                     const NyraCallback& callback, void* userData) {
  TAVIK_PUBLIC_OPENING
  if (async) {
    return QueueTask(NyraOpCodes::kGetProfiles,
                     NyraTaskArgs::ToTask(ProfilesArgs{{accountType}, credentials, includeFields}), nullptr, nullptr,
                     callback, userData, resultList);
  }
  Body body;
  const std::int32_t sent =
      SendAuthorized(accountType, kStorage, [&](Tavik& tavik, const std::string& token, const NyraRequest* origin) {
        return tavik.GetProfiles(token, body.bytes, body.size, credentials, includeFields, origin);
      });
  // The rule of GetMatches: the parse adds what it can and its code is not returned. GetProfile
  // differs, as it gives kBadAnswer for an answer it cannot read. With a null list the answer is
  // not parsed at all.
  if (sent == 0 && resultList) BaseServiceManager::ParseResponse(body.Chars(), body.size, *resultList, kProfileRecord);
  return sent;
}

#undef TAVIK_PUBLIC_OPENING
