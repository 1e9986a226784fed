#include "online-client/services/Nyra_GlobalDeviceID.h"

#include <algorithm>
#include <utility>

#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/GlobalDeviceID.h"

namespace {

constexpr char kHttps[] = "https://";

// The parameters each operation requires; the device's identifiers are optional.
constexpr const char* kOptionalIds[] = {
    NyraParameterNames::kIdfv,   NyraParameterNames::kIdfa,   NyraParameterNames::kAid,  NyraParameterNames::kMac,
    NyraParameterNames::kMacw32, NyraParameterNames::kHdidfv, NyraParameterNames::kImei, NyraParameterNames::kPhid,
    NyraParameterNames::kSn,     NyraParameterNames::kGaid,   NyraParameterNames::kWaid};

bool IsText(const Json::Value& params, const char* name) { return params.isMember(name) && params[name].isString(); }
bool IsAbsentOrText(const Json::Value& params, const char* name) {
  return !params.isMember(name) || params[name].isString();
}
bool Base(const Json::Value& params) {
  return params.isObject() && IsText(params, NyraParameterNames::kSourceVersion) &&
         IsText(params, NyraParameterNames::kDeviceType) && IsText(params, NyraParameterNames::kDeviceVersion);
}
bool IdsWellFormed(const Json::Value& params) {
  return std::all_of(std::begin(kOptionalIds), std::end(kOptionalIds),
                     [&](const char* name) { return IsAbsentOrText(params, name); });
}
bool AssignWellFormed(const Json::Value& params) {
  return Base(params) && IsAbsentOrText(params, NyraParameterNames::kGlobalDeviceId) && IdsWellFormed(params);
}
bool UpdateWellFormed(const Json::Value& params) {
  return Base(params) && IsText(params, NyraParameterNames::kGlobalDeviceId) && IdsWellFormed(params);
}
bool GetDeviceWellFormed(const Json::Value& params) {
  return Base(params) && IsText(params, NyraParameterNames::kGlobalDeviceId) &&
         IsText(params, NyraParameterNames::kDeviceIdType);
}
bool GetGlobalWellFormed(const Json::Value& params) { return Base(params) && IdsWellFormed(params); }

std::string Text(const Json::Value& params, const char* name) {
  return params.isMember(name) && params[name].isString() ? params[name].asString() : std::string();
}

GlobalDeviceID::DeviceIds IdsOf(const Json::Value& params) {
  GlobalDeviceID::DeviceIds ids;
  ids.idfv = Text(params, NyraParameterNames::kIdfv);
  ids.idfa = Text(params, NyraParameterNames::kIdfa);
  ids.aid = Text(params, NyraParameterNames::kAid);
  ids.mac = Text(params, NyraParameterNames::kMac);
  ids.macw32 = Text(params, NyraParameterNames::kMacw32);
  ids.hdidfv = Text(params, NyraParameterNames::kHdidfv);
  ids.imei = Text(params, NyraParameterNames::kImei);
  ids.phid = Text(params, NyraParameterNames::kPhid);
  ids.sn = Text(params, NyraParameterNames::kSn);
  ids.gaid = Text(params, NyraParameterNames::kGaid);
  ids.waid = Text(params, NyraParameterNames::kWaid);
  return ids;
}

const GlobalDeviceID::Headers kJsonHeaders = {{NyraParameterNames::kXVTMimetype, NyraParameterNames::kJson}};

}  // namespace

Nyra_GlobalDeviceID::Nyra_GlobalDeviceID(std::weak_ptr<NyraContext> clientHandle)
    : NyraFrontEnd(std::move(clientHandle)) {}

Nyra_GlobalDeviceID::~Nyra_GlobalDeviceID() = default;

std::int32_t Nyra_GlobalDeviceID::StartGlobalDeviceID(const std::string& clientIdText) {
  vtwebtools::MutexLock guard(lock);
  clientId = clientIdText;
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return NyraResult::kClientGone;
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  // The locator's index only ever holds the locator client.
  const std::shared_ptr<Dressin> locator =
      std::static_pointer_cast<Dressin>(held->GetServices().GetServiceClient(NyraServiceDirectory::kLocatorIndex));
  if (!locator) return NyraResult::kClientGone;
  std::string url;
  if (const std::int32_t found = locator->FindServiceUrl("ndid", url); found != 0) return found;
  // The device's identifiers travel in the query: only over HTTPS. The transfer library would
  // take an address without a scheme for plain HTTP.
  if (url.find("://") == std::string::npos) {
    url = kHttps + url;
  } else if (url.compare(0, sizeof kHttps - 1, kHttps) != 0) {
    return NyraResult::kNoServiceAddress;
  }
  if (url.size() <= sizeof kHttps - 1) return NyraResult::kNoServiceAddress;
  vtwebtools::VtWebTools* http = NyraContext::InitializeHttp();
  if (!http) return NyraResult::kClientGone;
  if (serviceClient) replaced_.push_back(serviceClient);
  serviceClient = std::make_shared<GlobalDeviceID>(*http, url, clientId);
  started = true;
  return 0;
}

std::shared_ptr<GlobalDeviceID> Nyra_GlobalDeviceID::CurrentClient() {
  vtwebtools::MutexLock guard(lock);
  // This front-end only ever holds global device id clients.
  return std::static_pointer_cast<GlobalDeviceID>(serviceClient);
}

void Nyra_GlobalDeviceID::UpdateServiceClients() {
  vtwebtools::MutexLock guard(lock);
  if (serviceClient) serviceClient->Update();
  for (auto it = replaced_.begin(); it != replaced_.end();) {
    if (const std::shared_ptr<BaseServiceManager> inUse = it->lock()) {
      inUse->Update();
      ++it;
    } else {
      it = replaced_.erase(it);
    }
  }
}

std::vector<std::shared_ptr<BaseServiceManager>> Nyra_GlobalDeviceID::TakeServiceClients() {
  std::vector<std::shared_ptr<BaseServiceManager>> taken;
  vtwebtools::MutexLock guard(lock);
  if (serviceClient) taken.push_back(std::move(serviceClient));
  serviceClient.reset();
  for (const std::weak_ptr<BaseServiceManager>& replaced : replaced_) {
    if (std::shared_ptr<BaseServiceManager> inUse = replaced.lock()) taken.push_back(std::move(inUse));
  }
  replaced_.clear();
  started = false;
  return taken;
}

std::int32_t Nyra_GlobalDeviceID::ParseDeviceIdResponse(const NyraResponse& record, std::string& id) {
  id.clear();
  const Json::Value& value = record.value;
  if (!value.isObject() || !value.isMember(NyraParameterNames::kNdid) || !value[NyraParameterNames::kNdid].isString())
    return NyraResult::kNoResult;
  id = value[NyraParameterNames::kNdid].asString();
  return 0;
}

std::int32_t Nyra_GlobalDeviceID::ReadGlobalIdAnswer(const std::string& answer, std::string& id) {
  id.clear();
  std::vector<NyraResponse> records;
  if (const std::int32_t parsed =
          BaseServiceManager::ParseResponse(answer.c_str(), answer.size(), records, kRecordKind);
      parsed != 0)
    return parsed;
  if (records.empty()) return NyraResult::kNoRecord;
  return ParseDeviceIdResponse(records.front(), id);
}

template <typename Work>
std::int32_t Nyra_GlobalDeviceID::Run(NyraRequest& request, std::int32_t opCode, bool (*wellFormed)(const Json::Value&),
                                      Work&& work) {
  // Before initialisation the request is left as it is.
  if (!NyraContext::IsInitialized()) return NyraResult::kNotInitialized;
  return Handle(request, {opCode, kAnyState, wellFormed}, [&](NyraContext&) {
    NyraRequestState& state = request.State();
    const std::shared_ptr<GlobalDeviceID> service = CurrentClient();
    if (!service) {
      state.error = NyraResult::kNoClient;
      return std::int32_t{NyraResult::kNoClient};
    }
    std::string text;
    const std::int32_t result = work(*service, state.params, text);
    state.error = result;
    NyraUtils::AssignString(request, text);
    return result;
  });
}

std::int32_t Nyra_GlobalDeviceID::HandleAssignGlobalId(NyraRequest& request) {
  return Run(request, NyraOpCodes::kAssignGlobalId, &AssignWellFormed,
             [&](GlobalDeviceID& service, const Json::Value& params, std::string& text) {
               std::string answer;
               std::int32_t result = service.AssignGlobalId(
                   answer, Text(params, NyraParameterNames::kSourceVersion),
                   Text(params, NyraParameterNames::kDeviceType), Text(params, NyraParameterNames::kDeviceVersion),
                   Text(params, NyraParameterNames::kGlobalDeviceId), IdsOf(params), kJsonHeaders, &request);
               if (result == 0) result = ReadGlobalIdAnswer(answer, text);
               return result;
             });
}

std::int32_t Nyra_GlobalDeviceID::HandleUpdateDeviceId(NyraRequest& request) {
  return Run(request, NyraOpCodes::kUpdateDeviceId, &UpdateWellFormed,
             [&](GlobalDeviceID& service, const Json::Value& params, std::string& text) {
               return service.UpdateDeviceId(text, Text(params, NyraParameterNames::kSourceVersion),
                                             Text(params, NyraParameterNames::kGlobalDeviceId),
                                             Text(params, NyraParameterNames::kDeviceType),
                                             Text(params, NyraParameterNames::kDeviceVersion), IdsOf(params), &request);
             });
}

std::int32_t Nyra_GlobalDeviceID::HandleGetDeviceId(NyraRequest& request) {
  return Run(request, NyraOpCodes::kGetDeviceId, &GetDeviceWellFormed,
             [&](GlobalDeviceID& service, const Json::Value& params, std::string& text) {
               return service.GetDeviceId(text, Text(params, NyraParameterNames::kSourceVersion),
                                          Text(params, NyraParameterNames::kDeviceType),
                                          Text(params, NyraParameterNames::kDeviceVersion),
                                          Text(params, NyraParameterNames::kGlobalDeviceId),
                                          Text(params, NyraParameterNames::kDeviceIdType), &request);
             });
}

std::int32_t Nyra_GlobalDeviceID::HandleGetGlobalId(NyraRequest& request) {
  return Run(request, NyraOpCodes::kGetGlobalId, &GetGlobalWellFormed,
             [&](GlobalDeviceID& service, const Json::Value& params, std::string& text) {
               std::string answer;
               std::int32_t result = service.GetGlobalId(answer, Text(params, NyraParameterNames::kSourceVersion),
                                                         Text(params, NyraParameterNames::kDeviceType),
                                                         Text(params, NyraParameterNames::kDeviceVersion),
                                                         IdsOf(params), kJsonHeaders, &request);
               if (result == 0) result = ReadGlobalIdAnswer(answer, text);
               return result;
             });
}
