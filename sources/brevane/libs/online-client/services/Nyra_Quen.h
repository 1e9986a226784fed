#pragma once
// Front-end of the asset service: assets and their metadata, uploads and coupons.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Nyra_Quen : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Quen(std::weak_ptr<NyraContext> client);
  ~Nyra_Quen() override;

  // Request handlers.
  virtual std::int32_t HandleGetAsset(NyraRequest& request);
  virtual std::int32_t HandleGetAssetRange(NyraRequest& request);
  virtual std::int32_t HandleUploadAsset(NyraRequest& request);
  virtual std::int32_t HandleGetAssetMetadata(NyraRequest& request);
  virtual std::int32_t HandleGetAssetSize(NyraRequest& request);
  virtual std::int32_t HandleCreateCoupons(NyraRequest& request);
  virtual std::int32_t HandleRedeemCoupon(NyraRequest& request);
  virtual std::int32_t HandleGetAssetUrl(NyraRequest& request);
  virtual std::int32_t HandleGetAssetETag(NyraRequest& request);
  virtual std::int32_t HandleDownloadAssetToFile(NyraRequest& request);
  virtual std::int32_t HandleGetCoupon(NyraRequest& request);
  virtual std::int32_t HandleUploadAssetWithGeolocation(NyraRequest& request);

  // Public calls.
  virtual std::int32_t GetAsset(const std::string& assetName, std::uint8_t** data, std::int32_t* dataSize,
                                std::int32_t fromOffset, std::int32_t toOffset, bool async,
                                const NyraCallback& callback, void* userData);
  virtual std::int32_t UploadAsset(std::int32_t accountType, const std::string& assetName, const std::uint8_t* bytes,
                                   std::int32_t dataSize, bool overrideExisting, bool onlyThisClient, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetMetadata(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                        const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetSize(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                    const NyraCallback& callback, void* userData);
  virtual std::int32_t CreateCoupons(std::int32_t accountType, const std::string& data, std::string* coupons,
                                     std::int32_t couponLength, std::int32_t numberOfCoupons, std::int32_t couponUses,
                                     bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t RedeemCoupon(const std::string& couponCode, std::uint8_t** data, std::int32_t* dataSize,
                                    bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetUrl(const std::string& assetName, std::string* url, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetETag(const std::string& assetName, std::string* etag, bool async,
                                    const NyraCallback& callback, void* userData);
};
