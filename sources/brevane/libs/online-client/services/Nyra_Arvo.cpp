#include "online-client/services/Nyra_Arvo.h"

#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Arvo.h"

namespace {

// "client_id" a text; "country", when present, a text.
bool ParamsWellFormed(const Json::Value& params) {
  return params.isObject() && params[NyraParameterNames::kClientId].isString() &&
         (!params.isMember(NyraParameterNames::kCountry) || params[NyraParameterNames::kCountry].isString());
}

}  // namespace

Nyra_Arvo::Nyra_Arvo(std::weak_ptr<NyraContext> clientHandle) : NyraFrontEnd(std::move(clientHandle)) {}

Nyra_Arvo::~Nyra_Arvo() = default;

std::int32_t Nyra_Arvo::StartArvo() {
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const bool made =
      held->GetServices().CreateServiceClient(NyraServiceDirectory::kDataCenterIndex, [](vtwebtools::VtWebTools& http) {
        return std::make_shared<Arvo>(http, kiv::PlatformConfig::Instance().onlineDatacenterHost);
      });
  return made ? 0 : NyraResult::kNoService;
}

std::int32_t Nyra_Arvo::HandleGetDataCenters(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetDataCenters, kAnyState, &ParamsWellFormed}, [&](NyraContext& held) {
    const std::int32_t started = StartArvo();
    if (started != 0) return started;
    NyraRequestState& state = request.State();
    const Json::Value& params = state.params;
    const std::string clientId = params[NyraParameterNames::kClientId].asString();
    const std::string country = params[NyraParameterNames::kCountry].isString()
                                    ? params[NyraParameterNames::kCountry].asString()
                                    : std::string();
    const auto arvo =
        std::static_pointer_cast<Arvo>(held.GetServices().GetServiceClient(NyraServiceDirectory::kDataCenterIndex));
    if (!arvo) return std::int32_t{NyraResult::kNoService};
    std::string answer;
    std::int32_t result = arvo->GetDataCenters(answer, clientId, country, &request);
    std::vector<NyraResponse> records;
    if (result == 0) result = BaseServiceManager::ParseResponse(answer.c_str(), answer.size(), records, kDataCenterTag);
    if (result != 0) records.clear();
    request.SetResponses(records);
    state.error = result;
    return result;
  });
}
