#include "online-client/services/Nyra_Dressin.h"

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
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

// The address as the request's text result (empty after a failure), and the code as its error.
std::int32_t DeliverUrl(NyraRequest& request, std::int32_t result, const std::string& url) {
  request.State().error = result;
  NyraUtils::AssignString(request, result == 0 ? url : std::string());
  return result;
}

// The parameters of the configuration answer's refresh: "dataCenter", when present, is a text.
bool RefreshParamsWellFormed(const Json::Value& params) {
  return !(params.isObject() && params.isMember(NyraParameterNames::kDataCenter) &&
           !params[NyraParameterNames::kDataCenter].isString());
}

// The parameters of an address lookup: "serviceName" a text; "accountType", when present, an integer.
bool LookupParamsWellFormed(const Json::Value& params) {
  if (!params.isObject() || !params[NyraParameterNames::kServiceName].isString()) return false;
  return !params.isMember(NyraParameterNames::kAccountType) || params[NyraParameterNames::kAccountType].isInt();
}

}  // namespace

Nyra_Dressin::Nyra_Dressin(std::weak_ptr<NyraContext> clientHandle) : NyraFrontEnd(std::move(clientHandle)) {}

Nyra_Dressin::~Nyra_Dressin() = default;

std::shared_ptr<Dressin> Nyra_Dressin::Locator(NyraContext& client) {
  // The locator's index only ever holds the locator client.
  return std::static_pointer_cast<Dressin>(client.GetServices().GetServiceClient(NyraServiceDirectory::kLocatorIndex));
}

std::int32_t Nyra_Dressin::GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback,
                                         void* userData) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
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
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    Json::Value params;
    params[NyraParameterNames::kServiceName] = serviceName;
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
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (async) {
    Json::Value params;
    params[NyraParameterNames::kAccountType] = accountType;
    params[NyraParameterNames::kServiceName] = serviceName;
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
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Dressin> locator = Locator(*held);
  if (!locator) return NyraResult::kNoServiceAddress;
  return locator->FindServiceUrl(name, url);
}

std::int32_t Nyra_Dressin::HandleRefreshServiceUrls(NyraRequest& request) {
  // Also while the client initialises: the initialisation itself refreshes through here.
  return Handle(request, {NyraOpCodes::kRefreshServiceUrls, kInitializedOrStarting, &RefreshParamsWellFormed},
                [&](NyraContext& held) {
                  const std::shared_ptr<Dressin> locator = Locator(held);
                  std::string url;
                  std::int32_t result = NyraResult::kNoLocator;
                  if (locator) {
                    const Json::Value& params = request.State().params;
                    const std::string dataCenter =
                        params.isObject() && params[NyraParameterNames::kDataCenter].isString()
                            ? params[NyraParameterNames::kDataCenter].asString()
                            : std::string();
                    result = dataCenter.empty() ? locator->GetServiceUrls(url, &request)
                                                : locator->GetDataCenterServiceUrls(dataCenter, url, &request);
                  }
                  return DeliverUrl(request, result, url);
                });
}

std::int32_t Nyra_Dressin::HandleGetServiceUrl(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetServiceUrl, kInitialized, &LookupParamsWellFormed}, [&](NyraContext& held) {
    const std::shared_ptr<Dressin> locator = Locator(held);
    std::string url;
    std::int32_t result = NyraResult::kNoLocator;
    if (locator) {
      const Json::Value& params = request.State().params;
      const std::string name = params[NyraParameterNames::kServiceName].asString();
      result = params.isMember(NyraParameterNames::kAccountType)
                   ? locator->GetServiceUrlForCredential(params[NyraParameterNames::kAccountType].asInt(), name, url,
                                                         &request)
                   : locator->GetServiceUrl(name, url, &request);
    }
    return DeliverUrl(request, result, url);
  });
}

std::int32_t Nyra_Dressin::HandleGetServerTime(NyraRequest& request) {
  return Handle(request, {NyraOpCodes::kGetServerTime, kInitialized}, [&](NyraContext& held) {
    const std::shared_ptr<Dressin> locator = Locator(held);
    std::int64_t seconds = 0;
    const std::int32_t result = locator ? locator->GetServerTime(seconds, &request) : NyraResult::kNoLocator;
    request.State().error = result;
    NyraUtils::AssignNumber(request, seconds);
    return result;
  });
}
