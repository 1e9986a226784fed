#include "online-client/services/Nyra_Quen.h"

#include "online-client/core/NyraServiceDirectory.h"

Nyra_Quen::Nyra_Quen(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kAssetIndex) {}

Nyra_Quen::~Nyra_Quen() = default;

std::int32_t Nyra_Quen::HandleGetAsset(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetAssetRange(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleUploadAsset(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetAssetMetadata(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetAssetSize(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleCreateCoupons(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleRedeemCoupon(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetAssetUrl(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetAssetETag(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleDownloadAssetToFile(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleGetCoupon(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Quen::HandleUploadAssetWithGeolocation(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Quen::GetAsset(const std::string&, std::uint8_t**, std::int32_t*, std::int32_t, std::int32_t, bool,
                                 const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::UploadAsset(std::int32_t, const std::string&, const std::uint8_t*, std::int32_t, bool, bool,
                                    bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::GetAssetMetadata(const std::string&, std::vector<NyraResponse>*, bool, const NyraCallback&,
                                         void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::GetAssetSize(const std::string&, std::vector<NyraResponse>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::CreateCoupons(std::int32_t, const std::string&, std::string*, std::int32_t, std::int32_t,
                                      std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::RedeemCoupon(const std::string&, std::uint8_t**, std::int32_t*, bool, const NyraCallback&,
                                     void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::GetAssetUrl(const std::string&, std::string*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Quen::GetAssetETag(const std::string&, std::string*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
