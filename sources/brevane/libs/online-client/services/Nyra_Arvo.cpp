#include "online-client/services/Nyra_Arvo.h"

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Arvo.h"

Nyra_Arvo::Nyra_Arvo(std::weak_ptr<Nyra> client_handle) : NyraFrontEnd(std::move(client_handle)) {}

Nyra_Arvo::~Nyra_Arvo() = default;

std::int32_t Nyra_Arvo::StartArvo() {
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return NyraResult::kClientGone;
  vtwebtools::MutexLock create(nyra->serviceCreateLocks[kServiceIndex]);
  if (nyra->GetServiceClient(kServiceIndex)) return 0;
  auto arvo = std::make_shared<Arvo>(kiv::PlatformConfig::Instance().online_datacenter_host);
  nyra->SetServiceClient(kServiceIndex, arvo);
  return nyra->GetServiceClient(kServiceIndex) ? 0 : -1;
}

std::int32_t Nyra_Arvo::HandleGetDataCenters(NyraRequest& request) {
  NyraRequestState& state = request.State();
  const Json::Value& params = state.params;
  const bool object = params.isObject();
  if (!object || !params["client_id"].isString() || (params.isMember("country") && !params["country"].isString())) {
    request.SetParamsValid(false);
    state.error = NyraResult::kBadParameter;
  }
  if (!request.IsParamsValid()) return state.error;
  if (state.async) {
    state.opCode = NyraOpCodes::kGetDataCenters;
    return ThreadManager::GetInstance()->PushRequest(request);
  }
  const std::int32_t started = StartArvo();
  if (started != 0) return started;
  const std::string clientId = params["client_id"].asString();
  const std::string country = params["country"].isString() ? params["country"].asString() : std::string();
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return NyraResult::kClientGone;
  const auto arvo = std::static_pointer_cast<Arvo>(nyra->GetServiceClient(kServiceIndex));
  if (!arvo) return -1;
  std::string answer;
  std::int32_t result = arvo->GetDataCenters(answer, clientId, country, &request);
  std::vector<NyraResponse> records;
  if (result == 0) result = BaseServiceManager::ParseResponse(answer.c_str(), answer.size(), records, kDataCenterTag);
  if (result != 0) records.clear();
  request.SetResponses(records);
  state.error = result;
  return result;
}
