/*
 * Builds and sends the requests for stored key-value data, player profiles, their visibility, and
 * named matchers over profiles. The operations get a request with the token already in it from the
 * local NewRequest, set its path, append parameters that start with "&", and then call a send
 * method of the base class. DataPath and ProfilePath build the addresses that carry a credential,
 * while the visibility operations work on one fixed "me" address. Writes return only a code; reads
 * also hand back the answer's bytes. Removals are POSTs to an address ending in "/delete".
 */
#include "online-client/services/Tavik.h"

#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"

namespace {

// Here the token comes last in the signature but first in the parameter text, without "&", so
// whatever is appended later needs a leading "&". The path stays empty until the caller sets it.
ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin,
                             const std::string& token) {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = method;
  request->urlPrefix = "https://";
  BaseServiceManager::AppendEncodedParam(request->data, "access_token=", token);
  return request;
}

// "/data/" credential, "/" key.
std::string DataPath(const std::string& credential, const std::string& key) {
  // Credential and key are encoded one by one, and an empty one is left out with its slash: ("me",
  // "save1") gives "/data/me/save1", while ("me", "") gives "/data/me".
  std::string path;
  BaseServiceManager::AppendEncodedParam(path, "/data/", credential);
  BaseServiceManager::AppendEncodedParam(path, "/", key);
  return path;
}

// Turns the number into its name by indexing the table, with the range check first, since a
// negative number cast to std::size_t would become a huge index. An unknown number gives an empty
// text, so the callers send no visibility parameter instead of reporting an error.
std::string VisibilityText(std::int32_t visibility) {
  return Tavik::IsVisibility(visibility) ? std::string(Tavik::VisibilityNames[static_cast<std::size_t>(visibility)])
                                         : std::string();
}

// "/profiles/" credential, "/myprofile", "/" selector.
std::string ProfilePath(const std::string& credential, const std::string& selector) {
  // The "/myprofile" part is fixed and goes in whatever the arguments are; only the selector after
  // it is optional. ("me", "items") gives "/profiles/me/myprofile/items", and ("me", "") gives
  // "/profiles/me/myprofile".
  std::string path;
  BaseServiceManager::AppendEncodedParam(path, "/profiles/", credential);
  path += "/myprofile";
  BaseServiceManager::AppendEncodedParam(path, "/", selector);
  return path;
}

// The "me" is part of the text, so the operations using this address act on the token's own
// profile and take no credential.
constexpr char kVisibilityPath[] = "/profiles/me/myprofile/visibility";

}  // namespace

// Only the host is stored here; the scheme is set on the request by NewRequest.
Tavik::Tavik(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "tavik", clientIdText, 3) {
  SetBaseUrl(host);
}

Tavik::~Tavik() = default;

// ---- Key-value data ----

std::int32_t Tavik::SetData(const std::string& token, const std::string& key, const std::string& data,
                            const std::string& credential, std::int32_t visibility, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSetData, ServiceRequest::kPost, origin, token);
  request->path = DataPath(credential, key);
  AppendEncodedParam(request->data, "&data=", data);
  // An out-of-range visibility is not refused: the value is still stored, with no visibility named
  // in the request.
  AppendEncodedParam(request->data, "&visibility=", VisibilityText(visibility));
  return SendCompleteRequest(request);
}

std::int32_t Tavik::SetDataWithEtag(const std::string& token, const std::string& key, const std::string& etag,
                                    const std::string& data, const std::string& credential, std::int32_t visibility,
                                    const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSetDataWithEtag, ServiceRequest::kPost, origin, token);
  request->path = DataPath(credential, key);
  AppendEncodedParam(request->data, "&data=", data);
  AppendEncodedParam(request->data, "&visibility=", VisibilityText(visibility));
  // In HTTP, If-Match lets the write go ahead only if the stored value still has this e-tag, which
  // keeps one writer from overwriting another's change. With an empty e-tag the header is left out
  // and the write is unconditional, as in SetData.
  if (!etag.empty()) request->requestHeaders["If-Match"] = etag;
  return SendCompleteRequest(request);
}

std::int32_t Tavik::GetDataWithToken(const std::string& token, const std::string& key, std::uint8_t*& data,
                                     std::int32_t& size, const std::string& credential, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetDataWithToken, ServiceRequest::kGet, origin, token);
  // An empty credential is not replaced by "me": its part of the path is simply missing, so the
  // caller has to name whose data it wants.
  request->path = DataPath(credential, key);
  // A stored value may be a whole cloud save: its own cap, above the JSON answers'.
  request->maxAnswerBytes = kiv::PlatformConfig::Instance().online_max_save_object_bytes;
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::GetDataWithEtag(const std::string& token, const std::string& key, const std::string& etag,
                                    std::uint8_t*& data, std::int32_t& size, const std::string& credential,
                                    const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetDataWithEtag, ServiceRequest::kGet, origin, token);
  request->path = DataPath(credential, key);
  // The reverse of the write's If-Match: the value is wanted only if its e-tag differs from this
  // one. HTTP answers 304 without a body when it is unchanged, so the caller has to look at the
  // code and not just at the size.
  if (!etag.empty()) request->requestHeaders["If-None-Match"] = etag;
  // The same cap as in GetDataWithToken, since both read the same stored values; a change to one
  // belongs in the other too.
  request->maxAnswerBytes = kiv::PlatformConfig::Instance().online_max_save_object_bytes;
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::DeleteData(const std::string& token, const std::string& key, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteData, ServiceRequest::kPost, origin, token);
  // The credential is fixed to kMe and cannot be chosen by the caller, unlike in the reads and
  // writes. The ending is added after the encoded key, so its slash stays a real path separator.
  request->path = DataPath(NyraParameterNames::kMe, key) + "/delete";
  return SendCompleteRequest(request);
}

// ---- The profile ----

std::int32_t Tavik::SetProfile(const std::string& token, const std::string& object, std::int32_t visibility,
                               const std::string& credential, const std::string& selector, const std::string& operation,
                               const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kSetProfile, ServiceRequest::kPost, origin, token);
  request->path = ProfilePath(credential, selector);
  // The visibility comes as a number here and goes through VisibilityText, while the visibility
  // operations further down take it as text. An unknown number leaves the parameter out, and so do
  // an empty object or operation with theirs.
  AppendEncodedParam(request->data, "&visibility=", VisibilityText(visibility));
  AppendEncodedParam(request->data, "&object=", object);
  AppendEncodedParam(request->data, "&operation=", operation);
  return SendCompleteRequest(request);
}

std::int32_t Tavik::GetProfile(const std::string& token, const std::string& credential, std::uint8_t*& data,
                               std::int32_t& size, const std::string& selector, const std::string& includeFields,
                               const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetProfile, ServiceRequest::kGet, origin, token);
  // An empty selector asks for the whole profile, a given one for the part under that name. The
  // include_fields parameter is sent only when it is not empty.
  request->path = ProfilePath(credential, selector);
  AppendEncodedParam(request->data, "&include_fields=", includeFields);
  return SendCompleteRequestData(request, data, size);
}

// The path is fixed, so the token alone decides whose profile is deleted.
std::int32_t Tavik::DeleteProfile(const std::string& token, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteProfile, ServiceRequest::kPost, origin, token);
  request->path = "/profiles/me/myprofile/delete";
  return SendCompleteRequest(request);
}

// ---- Visibility, queries, matchers and statistics ----

std::int32_t Tavik::SetProfileVisibilityOperation(const std::string& token, const std::string& operation,
                                                  const std::string& visibility, const NyraRequest* origin) {
  // Uses the same address and method as SetProfileVisibility; the requests differ in their op code
  // and in the operation parameter. With an empty operation that parameter drops out and the two
  // send the same text.
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kSetProfileVisibilityOperation, ServiceRequest::kPost, origin, token);
  request->path = kVisibilityPath;
  AppendEncodedParam(request->data, "&operation=", operation);
  AppendEncodedParam(request->data, "&visibility=", visibility);
  return SendCompleteRequest(request);
}

std::int32_t Tavik::SetProfileVisibility(const std::string& token, const std::string& visibility,
                                         const NyraRequest* origin) {
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kSetProfileVisibility, ServiceRequest::kPost, origin, token);
  request->path = kVisibilityPath;
  // The visibility text is sent as the caller gave it, without a check against the known names. An
  // empty one leaves the parameter out.
  AppendEncodedParam(request->data, "&visibility=", visibility);
  return SendCompleteRequest(request);
}

std::int32_t Tavik::SetProfileSelectorVisibility(const std::string& token, const std::string& selector,
                                                 const std::string& visibility, const NyraRequest* origin) {
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kSetProfileSelectorVisibility, ServiceRequest::kPost, origin, token);
  request->path = kVisibilityPath;
  // Only this operation narrows the shared address to one selector: "items" gives
  // "/profiles/me/myprofile/visibility/items". An empty selector would address the whole profile's
  // visibility instead.
  AppendEncodedParam(request->path, "/", selector);
  AppendEncodedParam(request->data, "&visibility=", visibility);
  return SendCompleteRequest(request);
}

std::int32_t Tavik::GetProfileVisibility(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                         const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetProfileVisibility, ServiceRequest::kGet, origin, token);
  request->path = kVisibilityPath;
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::GetProfiles(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                const std::string& credentials, const std::string& includeFields,
                                const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetProfiles, ServiceRequest::kGet, origin, token);
  request->path = "/profiles";
  // The credentials travel as one parameter and are encoded as a whole, so separators inside the
  // text are encoded along with the names.
  AppendEncodedParam(request->data, "&credentials=", credentials);
  AppendEncodedParam(request->data, "&include_fields=", includeFields);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::CreateMatcher(const std::string& token, const std::string& name, const std::string& condition,
                                  const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kCreateMatcher, ServiceRequest::kPost, origin, token);
  // Prefix and name are added together or not at all, so the name must not be empty; the two
  // matcher operations below that take a name build their paths the same way.
  AppendEncodedParam(request->path, "/profiles/matchers/", name);
  AppendEncodedParam(request->data, "&condition=", condition);
  return SendCompleteRequest(request);
}

// Appends to text that already holds the token, since the items start with "&". Limit 10, no
// include_fields and the extra field level="3" give "&limit=10&level=3". A limit of 0 is left out.
void Tavik::AppendMatchesParams(std::string& text, std::uint32_t limit, const std::string& includeFields,
                                const std::map<std::string, std::string>* extraFields) {
  AppendEncodedUIntParam(text, "&limit=", limit, false);
  AppendEncodedParam(text, "&include_fields=", includeFields);
  // Null means no extra fields. The map is only read during the call and stays the caller's.
  if (!extraFields) return;
  for (const auto& [name, value] : *extraFields) {
    // Name and value go through the encoder separately, so that the "&" and "=" between them stay
    // real separators while such signs inside a name or value are encoded.
    AppendEncodedParam(text, "&", name);
    AppendEncodedParam(text, "=", value);
  }
}

std::int32_t Tavik::GetMatches(const std::string& token, const std::string& name, std::uint8_t*& data,
                               std::int32_t& size, std::uint32_t limit, const std::string& includeFields,
                               const std::map<std::string, std::string>* extraFields, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetMatches, ServiceRequest::kGet, origin, token);
  AppendEncodedParam(request->path, "/profiles/matchers/", name);
  // The ending must follow the name, so matcher "near" is read through
  // "/profiles/matchers/near/matches".
  request->path += "/matches";
  AppendMatchesParams(request->data, limit, includeFields, extraFields);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::DeleteMatcher(const std::string& token, const std::string& name, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kDeleteMatcher, ServiceRequest::kPost, origin, token);
  AppendEncodedParam(request->path, "/profiles/matchers/", name);
  // This ending is all that sets the address apart from the one CreateMatcher posts to.
  request->path += "/delete";
  return SendCompleteRequest(request);
}

// Lists the matchers through the bare collection address; with no name in the path there is
// nothing to encode.
std::int32_t Tavik::GetMatchers(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetMatchers, ServiceRequest::kGet, origin, token);
  request->path = "/profiles/matchers";
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::GetProfilesByLocation(const std::string& token, std::uint8_t*& data, std::int32_t& size,
                                          const std::string& credential, const std::string& profileName,
                                          const NyraRequest* origin) {
  const ServiceRequestPtr request =
      NewRequest(NyraOpCodes::kGetProfilesByLocation, ServiceRequest::kGet, origin, token);
  // The credential is part of the path, while the profile name goes into the parameters and is
  // left out when empty.
  AppendEncodedParam(request->path, "/profiles/location/", credential);
  AppendEncodedParam(request->data, "&profile_name=", profileName);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Tavik::PostProfileStats(const std::string& token, const std::string& clusters,
                                     const std::string& credential, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kPostProfileStats, ServiceRequest::kPost, origin, token);
  request->path = "/profiles";
  // Built in steps because the parts are optional: credential "me" and clusters "wins" give
  // "/profiles/me/stats/wins", and an empty credential gives "/profiles/stats/wins". The clusters
  // are in the path, so although this is a POST its parameters hold nothing but the token.
  AppendEncodedParam(request->path, "/", credential);
  AppendEncodedParam(request->path, "/stats/", clusters);
  return SendCompleteRequest(request);
}
