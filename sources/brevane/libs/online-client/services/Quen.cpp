/*
 * Turns calls on assets and coupons into HTTPS requests and sends them through the base class. A
 * call takes a fresh request from NewRequest, fills in path, headers and parameters, then passes
 * it to one of the base's send methods, which differ in what they hand back: a code alone, a byte
 * buffer or a string. The result code is passed on as it comes, except that GetAssetETag turns a
 * 302 into 0. Paths come from AssetPath and CouponPath, so the client id and the encoding of names
 * are settled there.
 */
#include "online-client/services/Quen.h"

#include <memory>

#include "core/PlatformConfig.h"

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"

namespace {

// The answer's "ETag", else its "Etag" (the HTTP layer compares names without regard to case, but
// the service may send either spelling).
std::string AnswerEtag(ServiceRequest& request) {
  // The request is also handled by the worker loop, so its headers are read under its own lock.
  // The returned string is copied before the lock is released.
  std::lock_guard<std::mutex> requestLock(request.requestLock);
  const std::string& upper = request.responseHeaders["ETag"];
  // An empty value counts as a missing header: with "ETag" empty and "Etag" holding "a1" the
  // result is "a1", and with both empty it is an empty string.
  return upper.empty() ? request.responseHeaders["Etag"] : upper;
}

}  // namespace

Quen::Quen(vtwebtools::VtWebTools& httpLayer, const std::string& host, const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "quen", clientIdText, 3) {
  SetBaseUrl(host);
}

// Assets are files of the game's data, not JSON answers: they have a cap of their own.
std::uint64_t Quen::AnswerCap() const { return kiv::PlatformConfig::Instance().online_max_asset_bytes; }

Quen::~Quen() = default;

std::string Quen::AssetPath(const std::string& assetName) const {
  std::string path;
  AppendEncodedParam(path, "/assets/", clientId);
  AppendEncodedParam(path, "/", assetName);
  return path;
}

std::string Quen::CouponPath(const std::string& couponCode) const {
  std::string path;
  AppendEncodedParam(path, "/coupons/", clientId);
  AppendEncodedParam(path, "/", couponCode);
  return path;
}

// Builds the offsets first and adds "bytes=" only if there are some. In HTTP both ends are
// inclusive, so (0, 99) gives "bytes=0-99", the first 100 bytes. (100, -1) and (100, 50) both give
// "bytes=100-", the rest from offset 100. (-1, 500) gives "bytes=-500", which asks for the last
// 500 bytes, not for those up to offset 500.
std::string Quen::RangeHeader(std::int32_t from, std::int32_t to) {
  std::string range;
  if (from >= 0) {
    range = std::to_string(from) + "-";
    if (to >= 0 && to >= from) range += std::to_string(to);
  } else if (to >= 0) {
    range = "-" + std::to_string(to);
  }
  return range.empty() ? range : "bytes=" + range;
}

// Sets what the operations here have in common and leaves path, headers and parameters to the
// caller. No token is added, so an operation that needs one appends it itself, as the first
// parameter.
ServiceRequestPtr Quen::NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin) const {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = method;
  request->urlPrefix = "https://";
  return request;
}

std::int32_t Quen::GetAssetETag(const std::string& assetName, std::string& etag, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetAssetETag, ServiceRequest::kHead, origin);
  request->path = AssetPath(assetName);
  // Both spellings are entered before the send; AnswerEtag looks up the same two afterwards.
  request->responseHeaders["ETag"] = std::string();
  request->responseHeaders["Etag"] = std::string();
  // A redirect is an answer of its own here: its e-tag is the asset's.
  request->followRedirects = false;
  const std::int32_t result = SendCompleteRequest(request);
  // Written whatever the result, so after a failure the caller's old e-tag is gone; without the
  // header it becomes empty.
  etag = AnswerEtag(*request);
  // Only 302 is mapped to success; other codes, other redirects included, reach the caller
  // unchanged.
  return result == 302 ? 0 : result;
}

std::int32_t Quen::GetAsset(const std::string& assetName, std::uint8_t*& data, std::int32_t& size, std::int32_t from,
                            std::int32_t to, const std::string& etag, const NyraRequest* origin,
                            std::string* answerEtag) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetAsset, ServiceRequest::kGet, origin);
  request->path = AssetPath(assetName);
  // The e-tag goes out exactly as given, so quotes that were part of the received value must still
  // be there for the comparison to match.
  if (!etag.empty()) request->requestHeaders["If-None-Match"] = etag;
  if (const std::string range = RangeHeader(from, to); !range.empty()) request->requestHeaders["Range"] = range;
  // The answer's e-tag is asked for only if the caller wants it; the same test guards the read
  // after the send.
  if (answerEtag) {
    request->responseHeaders["ETag"] = std::string();
    request->responseHeaders["Etag"] = std::string();
  }
  const std::int32_t result = SendCompleteRequestData(request, data, size);
  if (answerEtag) *answerEtag = AnswerEtag(*request);
  return result;
}

std::int32_t Quen::UploadAsset(const std::string& token, const std::string& assetName, const std::string& data,
                               bool overrideExisting, bool onlyThisClient, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kUploadAsset, ServiceRequest::kPost, origin);
  request->path = AssetPath(assetName);
  // The token opens the parameter text without "&", and what follows brings its own "&", so it has
  // to be appended first.
  AppendEncodedParam(request->data, "access_token=", token);
  AppendEncodedParam(request->data, "&data=", data);
  // The two flags are sent only when true; a false flag is left out rather than sent as false.
  if (overrideExisting) AppendEncodedParam(request->data, "&override=", NyraParameterNames::kTrue);
  if (onlyThisClient) AppendEncodedParam(request->data, "&only_this_client=", NyraParameterNames::kTrue);
  return SendCompleteRequest(request);
}

std::int32_t Quen::GetAssetRule(const std::string& token, const std::string& assetName, bool overrideIpGeolocation,
                                std::uint8_t*& data, std::int32_t& size, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetAssetRule, ServiceRequest::kGet, origin);
  request->path = AssetPath(assetName) + "/rule";
  AppendEncodedParam(request->data, "access_token=", token);
  if (overrideIpGeolocation) AppendEncodedParam(request->data, "&override_ip_geolocation=", NyraParameterNames::kTrue);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Quen::GetAssetMetadata(const std::string& assetName, const std::string& field, std::uint8_t*& data,
                                    std::int32_t& size, const NyraRequest* origin) {
  // Only the op code depends on this test: a field other than "hash" is reported as the size
  // operation, while the path still carries the field as given.
  const std::int32_t op = field == "hash" ? NyraOpCodes::kGetAssetHash : NyraOpCodes::kGetAssetSize;
  const ServiceRequestPtr request = NewRequest(op, ServiceRequest::kGet, origin);
  request->path = AssetPath(assetName);
  AppendEncodedParam(request->path, "/metadata/", field);
  return SendCompleteRequestData(request, data, size);
}

std::int32_t Quen::GetAssetUrl(const std::string& assetName, std::string& url, const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetAssetUrl, ServiceRequest::kGet, origin);
  request->path = AssetPath(assetName) + "/url";
  return SendCompleteRequestString(request, url);
}

std::int32_t Quen::CreateCoupons(const std::string& token, const std::string& data, std::uint32_t couponLength,
                                 std::uint32_t numberOfCoupons, std::uint32_t couponUses, std::string& answer,
                                 const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kCreateCoupons, ServiceRequest::kPost, origin);
  AppendEncodedParam(request->path, "/coupons/", clientId);
  AppendEncodedParam(request->data, "access_token=", token);
  AppendEncodedParam(request->data, "&data=", data);
  // The order here differs from the signature, where the length comes before the number. All three
  // are of the same type, so the compiler would not notice a swap.
  AppendEncodedUIntParam(request->data, "&num=", numberOfCoupons, false);
  AppendEncodedUIntParam(request->data, "&length=", couponLength, false);
  AppendEncodedUIntParam(request->data, "&uses=", couponUses, false);
  return SendCompleteRequestString(request, answer);
}

std::int32_t Quen::RedeemCoupon(const std::string& couponCode, std::uint8_t*& data, std::int32_t& size,
                                const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kRedeemCoupon, ServiceRequest::kGet, origin);
  request->path = CouponPath(couponCode);
  return SendCompleteRequestData(request, data, size);
}

// Differs from RedeemCoupon in the op code and the "/info" ending. The ending must stay, since
// without it the address is the one that redeems the coupon.
std::int32_t Quen::GetCoupon(const std::string& couponCode, std::uint8_t*& data, std::int32_t& size,
                             const NyraRequest* origin) {
  const ServiceRequestPtr request = NewRequest(NyraOpCodes::kGetCoupon, ServiceRequest::kGet, origin);
  request->path = CouponPath(couponCode) + "/info";
  return SendCompleteRequestData(request, data, size);
}
