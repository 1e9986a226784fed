#include "online-client/services/Nyra_Tavik.h"

#include "online-client/core/NyraServiceDirectory.h"

Nyra_Tavik::Nyra_Tavik(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kStorageIndex) {}

Nyra_Tavik::~Nyra_Tavik() = default;

std::int32_t Nyra_Tavik::HandleSetData(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetDataWithToken(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleDeleteData(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleSetDataWithEtag(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetDataWithEtag(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleSetProfile(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetProfile(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleDeleteProfile(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleSetProfileVisibilityOperation(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleCreateMatcher(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetMatches(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleDeleteMatcher(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetMatchers(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleSetProfileVisibility(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleSetProfileSelectorVisibility(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetProfileVisibility(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetProfiles(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetProfilesByLocation(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Tavik::HandleGetProfileClusters(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Tavik::SetData(const std::string&, const std::string&, std::int32_t, std::int32_t, const std::string&,
                                 std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetDataWithToken(const std::string&, const std::string&, std::uint8_t**, std::int32_t*, bool,
                                          const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetData(const std::string&, std::uint8_t**, std::int32_t*, std::int32_t, std::int32_t,
                                 const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::DeleteData(const std::string&, std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::SetDataWithEtag(const std::string&, const std::string&, const std::string&, std::int32_t,
                                         std::int32_t, const std::string&, std::int32_t, bool, const NyraCallback&,
                                         void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetDataWithEtag(const std::string&, const std::string&, std::uint8_t**, std::int32_t*,
                                         std::int32_t, std::int32_t, const std::string&, bool, const NyraCallback&,
                                         void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::SetProfile(std::int32_t, const Json::Value&, std::int32_t, const std::string&,
                                    const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetProfile(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                    const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::DeleteProfile(std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::CreateMatcher(std::int32_t, const std::string&, const std::string&, bool, const NyraCallback&,
                                       void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetMatches(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                    std::int32_t, std::map<std::string, std::string>*, bool, const NyraCallback&,
                                    void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::DeleteMatcher(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetMatchers(std::int32_t, std::vector<NyraResponse>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::SetProfileVisibility(std::int32_t, const Json::Value&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::SetProfileSelectorVisibility(std::int32_t, const Json::Value&, const Json::Value&, bool,
                                                      const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetProfileVisibility(std::int32_t, std::vector<NyraResponse>*, bool, const NyraCallback&,
                                              void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Tavik::GetProfiles(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                     bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
