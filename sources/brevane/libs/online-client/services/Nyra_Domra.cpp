#include "online-client/services/Nyra_Domra.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Domra.h"
#include "online-client/services/Nyra_Keld.h"

namespace {

// Texts of a queued call are kept up to their first zero byte.
std::string UpToZero(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

Nyra_Domra::Nyra_Domra(std::weak_ptr<NyraContext> clientHandle)
    : NyraServiceFrontEnd(std::move(clientHandle), NyraServiceDirectory::kConfigIndex) {}

Nyra_Domra::~Nyra_Domra() = default;

std::shared_ptr<BaseServiceManager> Nyra_Domra::MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                  const std::string& clientId) {
  return std::make_shared<Domra>(http, host, clientId);
}

std::shared_ptr<Domra> Nyra_Domra::DomraClient() {
  // The configuration index only ever holds the configuration client.
  return std::static_pointer_cast<Domra>(ServiceClient());
}

std::int32_t Nyra_Domra::StartDomra() {
  // The locator refuses before initialisation: the start's own code for that is -1.
  if (!NyraContext::IsInitialized()) return NyraResult::kNoService;
  return StartService();
}

std::int32_t Nyra_Domra::Authorize(std::int32_t accountType, const std::string& scope) {
  if (const std::int32_t started = StartDomra(); started != 0) return started;
  return NyraServiceFrontEnd::Authorize(accountType, scope);
}

std::int32_t Nyra_Domra::AccountTypeOf(const Json::Value& credential) {
  switch (credential.type()) {
    case Json::intValue:
    case Json::uintValue:
      return NyraUtils::ParameterAsInteger(credential);
    case Json::realValue: {
      const double real = credential.asDouble();
      return real > 0.0 ? NyraUtils::ParameterAsInteger(credential) : 0;
    }
    case Json::booleanValue:
      return credential.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

std::int32_t Nyra_Domra::GetConfig(std::int32_t accountType, const std::string& eTag,
                                   std::vector<NyraResponse>* resultList, const std::string& profileName,
                                   const std::string& clustersSpace, const std::string& selector,
                                   const std::string& now, bool async, const NyraCallback& callback, void* userData) {
  if (async) {
    const ConfigArgs args{accountType,        UpToZero(profileName), UpToZero(clustersSpace),
                          UpToZero(selector), UpToZero(now),         UpToZero(eTag)};
    return QueueTask(NyraOpCodes::kGetConfig, NyraTaskArgs::ToTask(args), nullptr, nullptr, callback, userData,
                     resultList);
  }
  if (const std::int32_t authorised = Authorize(accountType, kScope); authorised != 0) return authorised;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  const std::shared_ptr<Domra> domra = DomraClient();
  if (!domra) return NyraResult::kNoService;
  std::string token;
  // An account type without a token sends none: the service answers for itself.
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  std::string tag = eTag;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  std::int32_t result = domra->GetConfig(bytes, size, tag, token, profileName, clustersSpace, selector, now, nullptr);
  const std::unique_ptr<std::uint8_t[]> body(bytes);
  if (!token.empty()) ForgetRefusedToken(accountType, result);
  if (result == 0) {
    std::vector<NyraResponse> records;
    result = BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body.get()),
                                               static_cast<std::size_t>(size), records, kRecordKind);
    if (resultList) resultList->insert(resultList->end(), records.begin(), records.end());
  }
  return result;
}

std::int32_t Nyra_Domra::HandleGetConfig(NyraRequest& request) {
  NyraRequestState& state = request.State();
  if (state.async) {
    state.opCode = NyraOpCodes::kGetConfig;
    return ThreadManager::GetInstance()->PushRequest(request);
  }
  const auto finish = [&](std::int32_t result, const std::vector<NyraResponse>& records) {
    request.SetResponses(records);
    state.error = result;
    return result;
  };
  if (const std::int32_t started = StartDomra(); started != 0) {
    state.error = started;
    return started;
  }
  const Json::Value params = state.params.isObject() ? state.params : Json::Value(Json::objectValue);
  const std::string etag = NyraUtils::ParameterAsText(params["etag"]);
  const std::string profileName = NyraUtils::ParameterAsText(params["profile_name"]);
  const std::string clustersSpace = NyraUtils::ParameterAsText(params["clusters_space"]);
  const std::string selector = NyraUtils::ParameterAsText(params[NyraParameterNames::kSelector]);
  const std::string now = NyraUtils::ParameterAsText(params["now"]);
  const std::int32_t accountType = AccountTypeOf(params[NyraParameterNames::kCredential]);
  if (const std::int32_t authorised = Authorize(accountType, kScope); authorised != 0) {
    state.error = authorised;
    return authorised;
  }
  std::vector<NyraResponse> records;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return finish(NyraResult::kClientGone, records);
  const std::shared_ptr<Domra> domra = DomraClient();
  if (!domra) return finish(NyraResult::kNoService, records);
  std::string token;
  if (Nyra_Keld* auth = held->GetServices().Get<Nyra_Keld>()) auth->GetAccessToken(accountType, token);
  std::string tag = etag;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  std::int32_t result = domra->GetConfig(bytes, size, tag, token, profileName, clustersSpace, selector, now, &request);
  const std::unique_ptr<std::uint8_t[]> body(bytes);
  if (!token.empty()) ForgetRefusedToken(accountType, result);
  if (result == 0) {
    state.etag = tag;
    result = BaseServiceManager::ParseResponse(reinterpret_cast<const char*>(body.get()),
                                               static_cast<std::size_t>(size), records, kRecordKind);
    if (result != 0) records.clear();
  }
  return finish(result, records);
}

std::string Nyra_Domra::GetLastEtag() {
  const std::shared_ptr<Domra> domra = DomraClient();
  return domra ? domra->GetLastEtag() : std::string();
}
