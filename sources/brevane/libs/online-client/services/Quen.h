#pragma once
// The asset service's client: named assets under "/assets/{client id}/{name}" (their e-tag, their
// bytes whole or by range, conditionally on an e-tag, their rule, metadata and address, uploads)
// and coupons under "/coupons/{client id}". Reads of assets and coupons send no access token.
// Every call blocks until the client's worker loop has carried the request out.
#include <cstdint>
#include <string>

#include "online-client/services/BaseServiceManager.h"

class Quen : public BaseServiceManager {
 public:
  Quen(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Quen() override;
  std::uint64_t AnswerCap() const override;

  // "/assets/" id "/" name; each piece left out, its prefix with it, when empty.
  std::string AssetPath(const std::string& assetName) const;
  // The "Range" header's value for the offsets (negative: not given), or "" for none: from-to,
  // from- (to missing or below from), -to (from missing).
  static std::string RangeHeader(std::int32_t from, std::int32_t to);

  // Op 4509: a HEAD of the asset; the answer's "ETag" (else "Etag", else empty). A 302 counts as 0.
  std::int32_t GetAssetETag(const std::string& assetName, std::string& etag, const NyraRequest* origin);
  // Ops 4501 and 4502: a GET of the asset, conditional on the e-tag when one is given, and ranged.
  // The body comes as a new buffer (freed with delete[]; none when empty). answerEtag, when given,
  // receives the answer's "ETag" (else "Etag").
  std::int32_t GetAsset(const std::string& assetName, std::uint8_t*& data, std::int32_t& size, std::int32_t from,
                        std::int32_t to, const std::string& etag, const NyraRequest* origin,
                        std::string* answerEtag = nullptr);
  // Op 4503: a POST of the data; the send's code only.
  std::int32_t UploadAsset(const std::string& token, const std::string& assetName, const std::string& data,
                           bool overrideExisting, bool onlyThisClient, const NyraRequest* origin);
  // Op 4512: a GET of the asset's rule.
  std::int32_t GetAssetRule(const std::string& token, const std::string& assetName, bool overrideIpGeolocation,
                            std::uint8_t*& data, std::int32_t& size, const NyraRequest* origin);
  // Ops 4504 ("hash") and 4505 ("size"): a GET of the asset's metadata field.
  std::int32_t GetAssetMetadata(const std::string& assetName, const std::string& field, std::uint8_t*& data,
                                std::int32_t& size, const NyraRequest* origin);
  // Op 4508: a GET of the asset's address; the answer up to its first zero byte.
  std::int32_t GetAssetUrl(const std::string& assetName, std::string& url, const NyraRequest* origin);
  // Op 4506: a POST creating coupons; each number is left out when 0.
  std::int32_t CreateCoupons(const std::string& token, const std::string& data, std::uint32_t couponLength,
                             std::uint32_t numberOfCoupons, std::uint32_t couponUses, std::string& answer,
                             const NyraRequest* origin);
  // Ops 4507 and 4511: a GET of the coupon, or of its "/info".
  std::int32_t RedeemCoupon(const std::string& couponCode, std::uint8_t*& data, std::int32_t& size,
                            const NyraRequest* origin);
  std::int32_t GetCoupon(const std::string& couponCode, std::uint8_t*& data, std::int32_t& size,
                         const NyraRequest* origin);

 private:
  ServiceRequestPtr NewRequest(std::int32_t opCode, std::int32_t method, const NyraRequest* origin) const;
  std::string CouponPath(const std::string& couponCode) const;
};
