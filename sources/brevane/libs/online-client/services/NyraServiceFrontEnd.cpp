#include "online-client/services/NyraServiceFrontEnd.h"

#include <utility>

#include "online-client/core/NyraAuthorization.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Dressin.h"

NyraServiceFrontEnd::NyraServiceFrontEnd(std::weak_ptr<NyraContext> clientHandle, std::int32_t index)
    : NyraFrontEnd(std::move(clientHandle)), serviceIndex(index) {}

NyraServiceFrontEnd::~NyraServiceFrontEnd() = default;

std::shared_ptr<BaseServiceManager> NyraServiceFrontEnd::MakeServiceClient(vtwebtools::VtWebTools&, const std::string&,
                                                                           const std::string&) {
  return nullptr;
}

std::int32_t NyraServiceFrontEnd::StartService() {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  NyraServiceDirectory& services = held->GetServices();
  const char* name = NyraServiceDirectory::ServiceName(serviceIndex);
  // Under the index's creation lock: a second caller finds the client the first one made, and the
  // locator is asked once.
  const bool started = services.CreateServiceClient(
      serviceIndex, [&](vtwebtools::VtWebTools& http) -> std::shared_ptr<BaseServiceManager> {
        Nyra_Dressin* locator = services.Get<Nyra_Dressin>();
        if (!locator || !name) return nullptr;
        std::string host;
        if (locator->GetServiceUrl(name, &host, false, NyraCallback(), nullptr) != 0 || host.empty()) return nullptr;
        return MakeServiceClient(http, host, held->GetClientId());
      });
  return started ? 0 : NyraResult::kNoService;
}

std::shared_ptr<BaseServiceManager> NyraServiceFrontEnd::ServiceClient() {
  const std::shared_ptr<NyraContext> held = client.lock();
  return held ? held->GetServices().GetServiceClient(serviceIndex) : nullptr;
}

std::int32_t NyraServiceFrontEnd::Authorize(std::int32_t accountType, const std::string& scope) {
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  if (const std::int32_t started = StartService(); started != 0) return started;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  NyraAuthorization* auth = held->GetAuthorization();
  if (!auth) return NyraResult::kNoOperation;
  return auth->Authorize(scope, accountType, false, NyraCallback(), nullptr);
}

std::int32_t NyraServiceFrontEnd::AuthorizeRequest(NyraRequest& request, const std::string& scope, std::string& token,
                                                   bool& fromStore, bool tokenOptional) {
  NyraRequestState& state = request.State();
  const auto fail = [&](std::int32_t code) {
    state.error = code;
    return code;
  };
  fromStore = false;
  if (!NyraContext::IsInitialized()) return fail(NyraResult::kNotInitialized);
  token = state.accessToken;
  if (!token.empty()) {
    const std::int32_t started = StartService();
    return started != 0 ? fail(started) : 0;
  }
  const Json::Value& params = state.params;
  if (!params.isObject() || !IsSignedInteger(params[NyraParameterNames::kAccountType])) {
    request.SetParamsValid(false);
    return fail(NyraResult::kBadParameter);
  }
  const std::int32_t accountType = params[NyraParameterNames::kAccountType].asInt();
  state.params["scope"] = scope;
  if (const std::int32_t started = StartService(); started != 0) return fail(started);
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return fail(NyraResult::kClientGone);
  NyraAuthorization* auth = held->GetAuthorization();
  if (!auth) return fail(NyraResult::kNoOperation);
  if (const std::int32_t authorised = auth->HandleAuthorize(request); authorised != 0) return fail(authorised);
  if (const std::int32_t found = auth->GetAccessToken(accountType, token); found != 0) {
    if (!tokenOptional) return fail(found);
    token.clear();
  }
  fromStore = true;
  return 0;
}

void NyraServiceFrontEnd::ForgetRefusedToken(std::int32_t accountType, std::int32_t result) {
  if (result != 401) return;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return;
  if (NyraAuthorization* auth = held->GetAuthorization()) auth->ForgetToken(accountType);
}

std::int32_t NyraServiceFrontEnd::QueueTask(std::int32_t opCode, Json::Value params, void* slot1, void* slot2,
                                            const NyraCallback& callback, void* userData,
                                            std::vector<NyraResponse>* resultList,
                                            std::map<std::string, std::string>* extraFields) {
  auto task = std::make_unique<NyraTask>();
  task->opCode = opCode;
  task->params = std::move(params);
  task->resultList = resultList;
  task->extraFields = extraFields;
  task->slot1 = slot1;
  task->slot2 = slot2;
  task->callback = callback;
  task->userData = userData;
  return ThreadManager::GetInstance()->PushTask(std::move(task));
}
