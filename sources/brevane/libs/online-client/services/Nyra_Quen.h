#pragma once
// Front-end of the asset service: assets and their metadata, uploads and coupons, and the local
// cache of downloaded assets. Its client is Quen (made by the lazy start of the service call
// frame). Only the upload, the rule and the coupon creation act for an account (scope
// "asset_upload"); every other operation is anonymous.
// Its operations take the two forms NyraFrontEnd describes.
//
// The cache (op 4510) lives in files only, below the caches folder: the asset's bytes in
// "{file}.data" and, beside them, "{file}_etag.data", the enciphered JSON {"etag", "version"} of
// the e-tag the service gave for those bytes. A later download asks with that e-tag and serves
// the file on a 304. The names come from the request, so a piece of the asset name, the file name
// or the folder path that is "." or "..", or holds ":" or a zero byte, is refused: nothing is
// written outside the caches folder.
//
// Replacing the cache: the new bytes are written to a temporary name and synced, the e-tag file
// goes, the bytes are renamed over the data file, and only then is the new e-tag file written (the
// same way). A process stopped at any point leaves a data file that is whole and matches its e-tag
// file, or one without an e-tag file. A failed write takes both files away, so the next download
// fetches the asset whole. One lock is held for the whole of a download into the cache, so two
// never interleave.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/services/NyraServiceFrontEnd.h"
#include "platform/PlatformFileSystem.h"

class Quen;

class Nyra_Quen : public NyraServiceFrontEnd {
 public:
  // The record kind of the rule and metadata answers.
  static constexpr std::int32_t kRecordKind = 26;
  static constexpr const char* kUploadScope = "asset_upload";

  explicit Nyra_Quen(std::weak_ptr<NyraContext> client);
  ~Nyra_Quen() override;

  // The lazy start of the asset client (see NyraServiceFrontEnd::StartService).
  std::int32_t StartQuen();

  // Request handlers.
  virtual std::int32_t HandleGetAsset(NyraRequest& request);
  virtual std::int32_t HandleGetAssetRange(NyraRequest& request);
  virtual std::int32_t HandleUploadAsset(NyraRequest& request);
  virtual std::int32_t HandleGetAssetHash(NyraRequest& request);
  virtual std::int32_t HandleGetAssetSize(NyraRequest& request);
  virtual std::int32_t HandleCreateCoupons(NyraRequest& request);
  virtual std::int32_t HandleRedeemCoupon(NyraRequest& request);
  virtual std::int32_t HandleGetAssetUrl(NyraRequest& request);
  virtual std::int32_t HandleGetAssetETag(NyraRequest& request);
  virtual std::int32_t HandleDownloadAssetToFile(NyraRequest& request);
  virtual std::int32_t HandleGetCoupon(NyraRequest& request);
  virtual std::int32_t HandleGetAssetRule(NyraRequest& request);

  // The arguments of the queued public calls, one struct per operation (NyraTaskArgs): the public
  // call queues its struct and the operation table's row reads the same struct back. A struct that
  // adds to another's arguments derives from it. The name in the task's parameters that more than
  // one struct, and the request handlers, use:
  static constexpr char kAssetNameKey[] = "asset_name";

  // Ops 4504 (GetAssetHash), 4505 (GetAssetSize), 4508 (GetAssetUrl) and 4509 (GetAssetETag); an
  // answer's text or bytes travel in the task's slots.
  struct AssetArgs {
    std::string assetName;
    static constexpr auto Members() {
      return std::make_tuple(NyraTaskArgs::Field(kAssetNameKey, &AssetArgs::assetName));
    }
  };
  // Op 4501 (GetAsset).
  struct AssetRangeArgs : AssetArgs {
    std::int32_t fromOffset = 0;
    std::int32_t toOffset = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(AssetArgs::Members(), std::make_tuple(Field("fromOffset", &AssetRangeArgs::fromOffset),
                                                                  Field("toOffset", &AssetRangeArgs::toOffset)));
    }
  };
  // Op 4503 (UploadAsset); the bytes travel, copied, in the task's slot 1.
  struct UploadArgs : AssetArgs {
    std::int32_t accountType = 0;
    std::uint32_t dataSize = 0;
    bool overrideExisting = false;
    bool onlyThisClient = false;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::tuple_cat(
          AssetArgs::Members(),
          std::make_tuple(Field(NyraParameterNames::kAccountType, &UploadArgs::accountType),
                          Field("dataSize", &UploadArgs::dataSize), Field("_override", &UploadArgs::overrideExisting),
                          Field("only_this_client", &UploadArgs::onlyThisClient)));
    }
  };
  // Op 4506 (CreateCoupons); the answer travels in the task's slot 1.
  struct CouponsArgs {
    std::int32_t accountType = 0;
    std::string data;
    std::uint32_t couponLength = 0;
    std::uint32_t numberOfCoupons = 0;
    std::uint32_t couponUses = 0;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &CouponsArgs::accountType),
                             Field("data", &CouponsArgs::data), Field("coupon_length", &CouponsArgs::couponLength),
                             Field("number_of_coupons", &CouponsArgs::numberOfCoupons),
                             Field("coupon_uses", &CouponsArgs::couponUses));
    }
  };
  // Op 4507 (RedeemCoupon).
  struct CouponArgs {
    std::string couponCode;
    static constexpr auto Members() {
      return std::make_tuple(NyraTaskArgs::Field("coupon_code", &CouponArgs::couponCode));
    }
  };

  // Public calls. Buffers handed out are allocated with new[]; the caller frees them with delete[].
  // A queued upload keeps its own copy of the bytes.
  virtual std::int32_t GetAsset(const std::string& assetName, std::uint8_t** data, std::int32_t* dataSize,
                                std::int32_t fromOffset, std::int32_t toOffset, bool async,
                                const NyraCallback& callback, void* userData);
  virtual std::int32_t UploadAsset(std::int32_t accountType, const std::string& assetName, const std::uint8_t* bytes,
                                   std::uint32_t dataSize, bool overrideExisting, bool onlyThisClient, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetHash(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                    const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetSize(const std::string& assetName, std::vector<NyraResponse>* resultList, bool async,
                                    const NyraCallback& callback, void* userData);
  virtual std::int32_t CreateCoupons(std::int32_t accountType, const std::string& data, std::string* coupons,
                                     std::uint32_t couponLength, std::uint32_t numberOfCoupons,
                                     std::uint32_t couponUses, bool async, const NyraCallback& callback,
                                     void* userData);
  virtual std::int32_t RedeemCoupon(const std::string& couponCode, std::uint8_t** data, std::int32_t* dataSize,
                                    bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetUrl(const std::string& assetName, std::string* url, bool async,
                                   const NyraCallback& callback, void* userData);
  virtual std::int32_t GetAssetETag(const std::string& assetName, std::string* etag, bool async,
                                    const NyraCallback& callback, void* userData);

  // The e-tag file's bytes for the e-tag: the styled JSON {"etag", "version": "v1"} enciphered
  // whole under the built-in key; empty when the key text is no UUID.
  static std::string EncodeCachedAssetEtag(const std::string& etag);
  // An e-tag file's bytes read: 0 with the e-tag (and the version, when the document has one);
  // kCacheUnreadable when they cannot be deciphered; kCacheInvalid when the text is not a JSON
  // object with a member "etag".
  static std::int32_t DecodeCachedAssetEtag(const std::string& bytes, std::string& etag, std::string& version);
  // Whether the text may name a place in the cache: no piece between slashes or backslashes is "."
  // or "..", and no ":" or zero byte anywhere.
  static bool IsSafeCacheName(const std::string& text);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  std::shared_ptr<Quen> QuenClient();
  // Ops 4501 and 4502 on the request: the byte answer and the result stored.
  std::int32_t Download(NyraRequest& request, const std::string& assetName, std::int32_t from, std::int32_t to,
                        const std::string& etag, std::string* answerEtag);
  // Ops 4504 and 4505: the metadata field's answer as records.
  std::int32_t MetadataRecords(const std::string& assetName, const char* field, std::vector<NyraResponse>& records,
                               const NyraRequest* origin);
  // Op 4509 on a request of its own holding only the asset name.
  std::int32_t QueryEtag(const std::string& assetName, std::string& etag);
  // Op 4510's work under the cache lock.
  std::int32_t DownloadToCache(NyraRequest& request, PlatformFileSystem& files);
  // Replaces the cached bytes and their e-tag (see above): the e-tag of the answer, else asked for.
  void StoreInCache(PlatformFileSystem& files, const PlatformPath& data, const PlatformPath& etagFile,
                    const std::string& content, const std::string& answerEtag, const std::string& assetName);

  std::mutex cacheLock_;
};
