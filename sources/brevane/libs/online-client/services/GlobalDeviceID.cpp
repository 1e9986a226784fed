#include "online-client/services/GlobalDeviceID.h"

#include <memory>

#include "online-client/core/NyraOpCodes.h"

GlobalDeviceID::GlobalDeviceID(vtwebtools::VtWebTools& httpLayer, const std::string& url,
                               const std::string& clientIdText)
    : BaseServiceManager(httpLayer, "globalDeviceID", clientIdText, 3), cid_(clientIdText) {
  SetBaseUrl(url);
}

GlobalDeviceID::~GlobalDeviceID() = default;

bool GlobalDeviceID::NeedsUrlRefresh() { return false; }

std::string GlobalDeviceID::QueryStart(const std::string& sourceVersion) const {
  std::string query;
  AppendEncodedParam(query, "cid=", cid_);
  AppendEncodedParam(query, "&source=Nyra_", sourceVersion);
  return query;
}

void GlobalDeviceID::AppendIds(std::string& query, const DeviceIds& ids) {
  AppendEncodedParam(query, "&idfv=", ids.idfv);
  AppendEncodedParam(query, "&idfa=", ids.idfa);
  AppendEncodedParam(query, "&aid=", ids.aid);
  AppendEncodedParam(query, "&mac=", ids.mac);
  AppendEncodedParam(query, "&macw32=", ids.macw32);
  AppendEncodedParam(query, "&hdidfv=", ids.hdidfv);
  AppendEncodedParam(query, "&imei=", ids.imei);
  AppendEncodedParam(query, "&phid=", ids.phid);
  AppendEncodedParam(query, "&sn=", ids.sn);
  AppendEncodedParam(query, "&gaid=", ids.gaid);
  AppendEncodedParam(query, "&waid=", ids.waid);
}

std::int32_t GlobalDeviceID::Send(std::int32_t opCode, const char* path, std::string query, const Headers& headers,
                                  const NyraRequest* origin, std::string& answer) {
  const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
  request->opCode = opCode;
  request->method = ServiceRequest::kGet;
  request->path = path;
  request->data = std::move(query);
  for (const auto& [name, value] : headers) request->requestHeaders[name] = value;
  return SendCompleteRequestString(request, answer);
}

std::int32_t GlobalDeviceID::AssignGlobalId(std::string& answer, const std::string& sourceVersion,
                                            const std::string& deviceType, const std::string& deviceVersion,
                                            const std::string& globalDeviceId, const DeviceIds& ids,
                                            const Headers& headers, const NyraRequest* origin) {
  std::string query = QueryStart(sourceVersion);
  AppendEncodedParam(query, "&device_type=", deviceType);
  AppendEncodedParam(query, "&device_version=", deviceVersion);
  AppendEncodedParam(query, "&global_device_id=", globalDeviceId);
  AppendIds(query, ids);
  return Send(NyraOpCodes::kAssignGlobalId, "/assign_global_id/", std::move(query), headers, origin, answer);
}

std::int32_t GlobalDeviceID::UpdateDeviceId(std::string& answer, const std::string& sourceVersion,
                                            const std::string& globalDeviceId, const std::string& deviceType,
                                            const std::string& deviceVersion, const DeviceIds& ids,
                                            const NyraRequest* origin) {
  std::string query = QueryStart(sourceVersion);
  AppendEncodedParam(query, "&global_device_id=", globalDeviceId);
  AppendEncodedParam(query, "&device_type=", deviceType);
  AppendEncodedParam(query, "&device_version=", deviceVersion);
  AppendIds(query, ids);
  return Send(NyraOpCodes::kUpdateDeviceId, "/update_device_id/", std::move(query), {}, origin, answer);
}

std::int32_t GlobalDeviceID::GetDeviceId(std::string& answer, const std::string& sourceVersion,
                                         const std::string& deviceType, const std::string& deviceVersion,
                                         const std::string& globalDeviceId, const std::string& deviceIdType,
                                         const NyraRequest* origin) {
  std::string query = QueryStart(sourceVersion);
  AppendEncodedParam(query, "&device_type=", deviceType);
  AppendEncodedParam(query, "&device_version=", deviceVersion);
  AppendEncodedParam(query, "&global_device_id=", globalDeviceId);
  AppendEncodedParam(query, "&device_id_type=", deviceIdType);
  return Send(NyraOpCodes::kGetDeviceId, "/get_device_id/", std::move(query), {}, origin, answer);
}

std::int32_t GlobalDeviceID::GetGlobalId(std::string& answer, const std::string& sourceVersion,
                                         const std::string& deviceType, const std::string& deviceVersion,
                                         const DeviceIds& ids, const Headers& headers, const NyraRequest* origin) {
  std::string query = QueryStart(sourceVersion);
  AppendEncodedParam(query, "&device_type=", deviceType);
  AppendEncodedParam(query, "&device_version=", deviceVersion);
  AppendIds(query, ids);
  return Send(NyraOpCodes::kGetGlobalId, "/get_global_id/", std::move(query), headers, origin, answer);
}
