#include "online-client/services/Nyra_Dressin.h"

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Dressin.h"

namespace {

std::int32_t QueueTask(std::int32_t opCode, Json::Value params, void* slot1, const NyraCallback& callback,
                       void* userData) {
  auto task = std::make_unique<NyraTask>();
  task->opCode = opCode;
  task->params = std::move(params);
  task->slot1 = slot1;
  task->callback = callback;
  task->userData = userData;
  return ThreadManager::GetInstance()->PushTask(std::move(task));
}

std::int32_t QueueRequest(NyraRequest& request, std::int32_t opCode) {
  request.State().opCode = opCode;
  return ThreadManager::GetInstance()->PushRequest(request);
}

// Marks the request invalid with -22.
void Invalid(NyraRequest& request) {
  request.SetParamsValid(false);
  request.State().error = NyraResult::kBadParameter;
}

// The address as the request's text result (empty after a failure), and the code as its error.
std::int32_t DeliverUrl(NyraRequest& request, std::int32_t result, const std::string& url) {
  request.State().error = result;
  NyraUtils::AssignString(request, result == 0 ? url : std::string());
  return result;
}

// Stores the code as the request's error and returns it.
std::int32_t Fail(NyraRequest& request, std::int32_t code) {
  request.State().error = code;
  return code;
}

}  // namespace

Nyra_Dressin::Nyra_Dressin(std::weak_ptr<Nyra> client_handle) : NyraFrontEnd(std::move(client_handle)) {}

Nyra_Dressin::~Nyra_Dressin() = default;

std::shared_ptr<Dressin> Nyra_Dressin::Locator(Nyra& nyra) {
  // Index 11 only ever holds the locator client.
  return std::static_pointer_cast<Dressin>(nyra.GetServiceClient(kServiceIndex));
}

std::int32_t Nyra_Dressin::GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback,
                                         void* userData) {
  if (!Nyra::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) return QueueTask(NyraOpCodes::kGetServerTime, Json::Value(), seconds, callback, userData);
  return WithLocator([seconds](Dressin& locator) {
    std::int64_t value = seconds ? *seconds : 0;
    const std::int32_t result = locator.GetServerTime(value, nullptr);
    if (seconds) *seconds = value;
    return result;
  });
}

std::int32_t Nyra_Dressin::GetServiceUrl(const std::string& serviceName, std::string* url, bool async,
                                         const NyraCallback& callback, void* userData) {
  if (!Nyra::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    Json::Value params;
    params["serviceName"] = serviceName;
    return QueueTask(NyraOpCodes::kGetServiceUrl, std::move(params), url, callback, userData);
  }
  return WithLocator([&](Dressin& locator) {
    std::string found;
    const std::int32_t result = locator.GetServiceUrl(serviceName, found, nullptr);
    if (result == 0 && url) *url = found;
    return result;
  });
}

std::int32_t Nyra_Dressin::GetServiceUrlFromTable(std::int32_t accountType, const std::string& serviceName,
                                                  std::string* url, bool async, const NyraCallback& callback,
                                                  void* userData) {
  if (!Nyra::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    Json::Value params;
    params["accountType"] = accountType;
    params["serviceName"] = serviceName;
    return QueueTask(NyraOpCodes::kGetServiceUrlFromTable, std::move(params), url, callback, userData);
  }
  return WithLocator([&](Dressin& locator) {
    std::string found;
    const std::int32_t result = locator.GetServiceUrlForCredential(accountType, serviceName, found, nullptr);
    if (result == 0 && url) *url = found;
    return result;
  });
}

std::int32_t Nyra_Dressin::LookupServiceUrl(const std::string& name, std::string& url) {
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return NyraResult::kClientGone;
  const std::shared_ptr<Dressin> locator = Locator(*nyra);
  if (!locator) return -3;
  return locator->FindServiceUrl(name, url);
}

std::int32_t Nyra_Dressin::HandleRefreshServiceUrls(NyraRequest& request) {
  NyraRequestState& state = request.State();
  {
    const std::shared_ptr<Nyra> nyra = client.lock();
    if (!Nyra::IsInitialized() && !(nyra && nyra->initialising.load()))
      return Fail(request, NyraResult::kNotInitialized);
  }
  const Json::Value& params = state.params;
  if (params.isObject() && params.isMember("dataCenter") && !params["dataCenter"].isString()) Invalid(request);
  if (!request.IsParamsValid()) return state.error;
  if (state.async) return QueueRequest(request, NyraOpCodes::kRefreshServiceUrls);
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return Fail(request, NyraResult::kClientGone);
  const std::shared_ptr<Dressin> locator = Locator(*nyra);
  std::string url;
  std::int32_t result = -4;
  if (locator) {
    const std::string dataCenter =
        params.isObject() && params["dataCenter"].isString() ? params["dataCenter"].asString() : std::string();
    result = dataCenter.empty() ? locator->GetServiceUrls(url, &request)
                                : locator->GetDataCenterServiceUrls(dataCenter, url, &request);
  }
  return DeliverUrl(request, result, url);
}

std::int32_t Nyra_Dressin::HandleGetServiceUrl(NyraRequest& request) {
  NyraRequestState& state = request.State();
  if (!Nyra::IsInitialized()) return Fail(request, NyraResult::kNotInitialized);
  const Json::Value& params = state.params;
  const bool has_name = params.isObject() && params["serviceName"].isString();
  if (!has_name) Invalid(request);
  const bool has_account = params.isObject() && params.isMember("accountType");
  if (has_account && !params["accountType"].isInt()) Invalid(request);
  if (!request.IsParamsValid()) return state.error;
  if (state.async) return QueueRequest(request, NyraOpCodes::kGetServiceUrl);
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return Fail(request, NyraResult::kClientGone);
  const std::shared_ptr<Dressin> locator = Locator(*nyra);
  std::string url;
  std::int32_t result = -4;
  if (locator) {
    const std::string name = params["serviceName"].asString();
    result = has_account ? locator->GetServiceUrlForCredential(params["accountType"].asInt(), name, url, &request)
                         : locator->GetServiceUrl(name, url, &request);
  }
  return DeliverUrl(request, result, url);
}

std::int32_t Nyra_Dressin::HandleGetServerTime(NyraRequest& request) {
  NyraRequestState& state = request.State();
  if (!Nyra::IsInitialized()) return Fail(request, NyraResult::kNotInitialized);
  if (state.async) return QueueRequest(request, NyraOpCodes::kGetServerTime);
  const std::shared_ptr<Nyra> nyra = client.lock();
  if (!nyra) return Fail(request, NyraResult::kClientGone);
  const std::shared_ptr<Dressin> locator = Locator(*nyra);
  std::int64_t seconds = 0;
  const std::int32_t result = locator ? locator->GetServerTime(seconds, &request) : -4;
  state.error = result;
  NyraUtils::AssignNumber(request, seconds);
  return result;
}
